/*
 * Turns a palette, a pixel size or a rectangle into the fonts, colours and outline the card is
 * drawn with. The functions keep no state, and the colour functions take the palette from the
 * caller, so a changed desktop theme shows when they are called again. isDark picks the shade for
 * tint and foreground, and foreground gets its colour through primaryAt.
 */
#include "menubar/notch/NotchStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace NotchStyle {

QFont font(double pixelSize, QFont::Weight weight, bool rounded)
{
    QFont f = QApplication::font();
    if (rounded) {
        // The rounded faces stand before the system families, so a machine without them falls back
        // to its usual font.
        QStringList families{QStringLiteral("Nunito"), QStringLiteral("Varela Round"),
                             QStringLiteral("M PLUS Rounded 1c")};
        families.append(f.families().isEmpty() ? QStringList{f.family()} : f.families());
        f.setFamilies(families);
    }
    // Points at the screen's own logical resolution give exactly `pixelSize` pixels, also
    // for the half sizes a whole-pixel size cannot express.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // 12.5 pixels at 96 dpi become 9.375 points, which Qt turns back into 12.5 pixels. A dpi of
    // zero or less would break the division, so 96 takes its place.
    f.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(weight);
    return f;
}

bool isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor tint(HUDTint value, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (value) {
    case HUDTint::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
    case HUDTint::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
    case HUDTint::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
    case HUDTint::gray:
        return dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x8E, 0x8E, 0x93);
    case HUDTint::blue:
        break;
    }
    return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

QColor primaryAt(double opacity, const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    // This replaces the alpha of the palette colour and does not multiply it.
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor foreground(Foreground level, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (level) {
    case Foreground::primary:
        return primaryAt(0.88, palette);
    case Foreground::secondary:
        return primaryAt(dark ? 0.58 : 0.52, palette);
    case Foreground::tertiary:
        break;
    }
    return primaryAt(dark ? 0.32 : 0.30, palette);
}

QColor windowBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor cardFill(const QPalette& palette, bool translucent)
{
    QColor c = palette.color(QPalette::Window);
    if (translucent)
        c.setAlphaF(0.98f);
    return c;
}

// Runs clockwise from the top left. The corners need a rectangle at least 44 wide (22 + 22) and 28
// high (6 + 22) to fit without overlapping.
QPainterPath cardShape(const QRectF& r)
{
    constexpr qreal top = 6;
    constexpr qreal bottom = 22;
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    // Each arc's box is twice the radius wide. Angles count counterclockwise from three o'clock,
    // so 90 with a sweep of -90 goes from the top of the circle to its right side.
    path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace NotchStyle
