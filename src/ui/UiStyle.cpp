#include "ui/UiStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace UiStyle {

namespace {

// The family list of a design, at the application font's size.
QFont designFont(Design design)
{
    QFont f = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    if (design == Design::rounded) {
        // Only the rounded families that are installed: asking for a missing one makes the
        // font system substitute what its rules pick for that name (a large CJK font for
        // "M PLUS Rounded 1c"), which is loaded just to draw Latin text.
        // Looked up in the list of installed families itself: hasFamily() first asks the
        // font system what the name stands for, one substitution run per name.
        static const QStringList installed = [] {
            const QStringList families = QFontDatabase::families();
            QStringList found;
            for (const QString& family : {QStringLiteral("Nunito"), QStringLiteral("Varela Round"),
                                          QStringLiteral("M PLUS Rounded 1c")})
                if (families.contains(family, Qt::CaseInsensitive))
                    found.append(family);
            return found;
        }();
        if (!installed.isEmpty()) {
            QStringList families = installed;
            families.append(f.families().isEmpty() ? QStringList{f.family()} : f.families());
            f.setFamilies(families);
        }
    }
    return f;
}

} // namespace

QFont font(double size, QFont::Weight weight, Design design)
{
    QFont f = designFont(design);
    // Points at the screen's own logical resolution give exactly `size` pixels, also for
    // the half sizes a whole-pixel size cannot express.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(weight);
    return f;
}

void prepareFontFallbacks()
{
    for (Design design : {Design::standard, Design::rounded, Design::monospaced}) {
        // The metrics ask for the script-neutral fallbacks, the advance for those of Latin text.
        const QFontMetricsF metrics(designFont(design));
        metrics.height();
        metrics.horizontalAdvance(QStringLiteral("Ag"));
    }
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor primaryAt(double opacity, const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor color(UiTint tint, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (tint) {
    case UiTint::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x28, 0xA7, 0x45);
    case UiTint::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xF0, 0x8A, 0x00);
    case UiTint::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE5, 0x34, 0x2A);
    case UiTint::gray:
        return dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x8E, 0x8E, 0x93);
    case UiTint::blue:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case UiTint::secondary:
        return primaryAt(dark ? 0.58 : 0.55, palette);
    case UiTint::primary:
        return primaryAt(0.88, palette);
    case UiTint::white:
        break;
    }
    return Qt::white;
}

QColor color(UiTint tint, const QPalette& palette, double opacity)
{
    QColor c = color(tint, palette);
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QColor controlBackground(const QPalette& palette)
{
    return isDark(palette) ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
}

QColor windowBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor focusRing(const QPalette& palette)
{
    QColor c = color(UiTint::blue, palette);
    c.setAlphaF(0.7f);
    return c;
}

} // namespace UiStyle
