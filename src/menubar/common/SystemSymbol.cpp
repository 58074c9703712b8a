/*
 * Turns a symbol name into a single-colour pixmap. pixmap() asks the cache, then tries the icon
 * theme's symbolic icon and otherwise paints a glyph of its own; either one serves as a mask,
 * whose alpha is kept while its colour is replaced. symbolTable() links a name to both its theme
 * icon and its drawing function, so a new symbol needs an entry there. paint() wraps pixmap() for
 * a caller with a painter and a box.
 */
#include "menubar/common/SystemSymbol.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace {

// Glyphs are drawn in white on a 24 × 24 grid; cut-outs clear what is below them. The
// finished mask is then coloured as a whole.
constexpr qreal grid = 24;

void fill(QPainter& p, const QPainterPath& path)
{
    p.fillPath(path, Qt::white);
}

void stroke(QPainter& p, const QPainterPath& path, qreal width)
{
    p.strokePath(path, QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Rounds the corners by stroking the outline with a round-joined pen. Half of the pen lies outside
// the path, so the shape also grows: a cornerWidth of 2.6 adds 1.3 grid units on every side.
void fillRounded(QPainter& p, const QPainterPath& path, qreal cornerWidth)
{
    fill(p, path);
    stroke(p, path, cornerWidth);
}

// Makes whatever draw covers transparent, so the colour it paints with has no effect. It can cut
// only what is already painted, so the body must come first; restore() brings the normal mode back
// for later strokes.
template <typename Draw>
void clearing(QPainter& p, Draw draw)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw();
    p.restore();
}

QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// Needs at least one point, since the first is read unconditionally. With closed set, the last
// point is joined back to the first.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(QRectF rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void xmark(QPainter& p)
{
    stroke(p, line({4.5, 4.5}, {19.5, 19.5}), 3.6);
    stroke(p, line({19.5, 4.5}, {4.5, 19.5}), 3.6);
}

void checkmarkCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] { stroke(p, polyline({{7.4, 12.4}, {10.6, 15.6}, {16.6, 8.8}}), 2.4); });
}

void exclamationTriangleFill(QPainter& p)
{
    fillRounded(p, polyline({{12, 3.2}, {21.8, 20.3}, {2.2, 20.3}}, true), 2.6);
    clearing(p, [&] {
        stroke(p, line({12, 9}, {12, 13.8}), 2.4);
        fill(p, circle({12, 17.2}, 1.4));
    });
}

void externalDriveFill(QPainter& p)
{
    fill(p, roundedRect({2, 6.5, 20, 11}, 3));
    clearing(p, [&] {
        fill(p, circle({17.5, 12}, 1.3));
        stroke(p, line({5.5, 12}, {10.5, 12}), 1.5);
    });
}

void internalDriveFill(QPainter& p)
{
    fill(p, roundedRect({2, 5, 20, 14}, 2.2));
    clearing(p, [&] {
        stroke(p, line({2, 14.3}, {22, 14.3}), 1.2);
        fill(p, circle({18, 16.8}, 1));
    });
}

void networkDriveFill(QPainter& p)
{
    fill(p, roundedRect({3, 2.5, 18, 10}, 2.8));
    clearing(p, [&] { fill(p, circle({17, 7.5}, 1.2)); });
    stroke(p, line({12, 12.5}, {12, 18}), 2);
    stroke(p, line({2.5, 20.5}, {21.5, 20.5}), 2);
    fill(p, circle({12, 20.5}, 2.4));
}

void sdcardFill(QPainter& p)
{
    fillRounded(p, polyline({{8.5, 2.5}, {18.2, 2.5}, {18.2, 21.5}, {5.8, 21.5}, {5.8, 5.2}}, true), 1.5);
    clearing(p, [&] {
        for (qreal x : {9.5, 12.2, 14.9})
            p.fillRect(QRectF(x - 0.8, 4.6, 1.6, 4), Qt::black);
    });
}

QPainterPath ejectTriangle(qreal left, qreal top, qreal right, qreal bottom)
{
    return polyline({{left, bottom}, {(left + right) / 2, top}, {right, bottom}}, true);
}

void eject(QPainter& p)
{
    stroke(p, ejectTriangle(5, 5, 19, 13.5), 1.9);
    stroke(p, roundedRect({5, 16.5, 14, 2.6}, 1), 1.9);
}

void ejectFill(QPainter& p)
{
    fillRounded(p, ejectTriangle(4.8, 4.6, 19.2, 13.6), 1.6);
    fillRounded(p, roundedRect({4.8, 16, 14.4, 3.4}, 1.2), 0.5);
}

void ejectCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] {
        fillRounded(p, ejectTriangle(6.8, 6.2, 17.2, 12.8), 1.2);
        p.fillRect(QRectF(6.8, 14.6, 10.4, 2.8), Qt::black);
    });
}

void trash(QPainter& p)
{
    stroke(p, line({3.5, 6.5}, {20.5, 6.5}), 1.8);
    stroke(p, polyline({{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}}), 1.6);
    stroke(p, polyline({{5.6, 6.5}, {6.8, 20.5}, {17.2, 20.5}, {18.4, 6.5}}), 1.8);
    stroke(p, line({10, 10}, {10.3, 17}), 1.4);
    stroke(p, line({14, 10}, {13.7, 17}), 1.4);
}

void wrenchAndScrewdriverFill(QPainter& p)
{
    // Screwdriver from the lower right, wrench from the lower left.
    stroke(p, line({18.8, 18.8}, {15.2, 15.2}), 4.2);
    stroke(p, line({15.2, 15.2}, {6.2, 6.2}), 1.8);
    stroke(p, line({6.2, 6.2}, {4.6, 4.6}), 1.1);
    stroke(p, line({4.8, 19.2}, {12.6, 11.4}), 3);
    fill(p, circle({15.4, 8.6}, 4.4));
    // The hole's centre lies about 2.8 from the head's centre, and with its radius of 2.3 it
    // reaches past the head's 4.4, so it opens the rim towards the upper right.
    clearing(p, [&] { fill(p, circle({17.4, 6.6}, 2.3)); });
}

void lockOpenFill(QPainter& p)
{
    QPainterPath shackle({13.6, 11});
    shackle.lineTo(13.6, 7);
    // Starts at 180 degrees, which is the point (13.6, 7) just reached, and sweeps clockwise over
    // the top to (20.8, 7). A positive sweep would run through the bottom instead.
    shackle.arcTo(QRectF(13.6, 3.4, 7.2, 7.2), 180, -180);
    // This leg ends at 9, above the body's top edge at 11 and to the right of its side at 16.6, so
    // the shackle reads as open.
    shackle.lineTo(20.8, 9);
    stroke(p, shackle, 2.2);
    fill(p, roundedRect({3.4, 11, 13.2, 10.5}, 2.2));
    clearing(p, [&] {
        fill(p, circle({10, 15.2}, 1.5));
        p.fillRect(QRectF(9.4, 15.2, 1.2, 3.2), Qt::black);
    });
}

void folderFill(QPainter& p)
{
    fill(p, roundedRect({2, 4.5, 8.5, 5}, 1.5));
    fill(p, roundedRect({2, 7, 20, 13}, 2));
}

void dot(QPainter& p)
{
    fill(p, circle({12, 12}, 4));
}

struct SymbolInfo {
    const char* themeName;
    void (*draw)(QPainter&);
};

// Keys are matched exactly. The three eject symbols share one theme icon, so they look alike
// wherever the theme has it and differ only when painted here.
const QHash<QString, SymbolInfo>& symbolTable()
{
    static const QHash<QString, SymbolInfo> table{
        {QStringLiteral("xmark"), {"window-close-symbolic", xmark}},
        {QStringLiteral("checkmark.circle.fill"), {"emblem-ok-symbolic", checkmarkCircleFill}},
        {QStringLiteral("exclamationmark.triangle.fill"), {"dialog-warning-symbolic", exclamationTriangleFill}},
        {QStringLiteral("externaldrive.fill"), {"drive-harddisk-usb-symbolic", externalDriveFill}},
        {QStringLiteral("externaldrive.connected.to.line.below.fill"), {"network-server-symbolic", networkDriveFill}},
        {QStringLiteral("internaldrive.fill"), {"drive-harddisk-symbolic", internalDriveFill}},
        {QStringLiteral("sdcard.fill"), {"media-flash-symbolic", sdcardFill}},
        {QStringLiteral("eject"), {"media-eject-symbolic", eject}},
        {QStringLiteral("eject.fill"), {"media-eject-symbolic", ejectFill}},
        {QStringLiteral("eject.circle.fill"), {"media-eject-symbolic", ejectCircleFill}},
        {QStringLiteral("trash"), {"user-trash-symbolic", trash}},
        {QStringLiteral("wrench.and.screwdriver.fill"), {"applications-engineering-symbolic", wrenchAndScrewdriverFill}},
        {QStringLiteral("lock.open.fill"), {"changes-allow-symbolic", lockOpenFill}},
        {QStringLiteral("folder.fill"), {"folder-symbolic", folderFill}},
    };
    return table;
}

QImage paintedMask(const QString& systemName, int devicePixels)
{
    QImage image(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before the glyph goes on.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid to the image: 36 pixels give a factor of 1.5. grid is a qreal, so the
    // division keeps its fraction.
    p.scale(devicePixels / grid, devicePixels / grid);
    // A name the table lacks is drawn as the plain dot, so the mask is not left blank.
    const auto it = symbolTable().constFind(systemName);
    (it != symbolTable().constEnd() ? it->draw : dot)(p);
    return image;
}

// Only an exact match: Qt's lookup would otherwise fall back from "media-eject-symbolic"
// to the full-colour "media-eject", whose silhouette loses its inner details.
QImage themeMask(const QString& themeName, int devicePixels)
{
    // A null image tells pixmap() to paint the glyph itself; an unknown symbol arrives here with
    // an empty name and takes that path.
    if (themeName.isEmpty() || !QIcon::hasThemeIcon(themeName))
        return {};
    return QIcon::fromTheme(themeName).pixmap(devicePixels, devicePixels).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace SystemSymbol {

QString themeIconName(const QString& systemName)
{
    const auto it = symbolTable().constFind(systemName);
    return it == symbolTable().constEnd() ? QString() : QString::fromLatin1(it->themeName);
}

bool hasPaintedGlyph(const QString& systemName)
{
    return symbolTable().contains(systemName);
}

QPixmap pixmap(const QString& systemName, int logicalSize, const QColor& color, qreal devicePixelRatio)
{
    // Rounds to whole pixels and keeps at least one, since a QImage of size 0 is null: 18 at a
    // ratio of 1.25 is 22.5 and becomes 23.
    const int devicePixels = std::max(1, static_cast<int>(std::lround(logicalSize * devicePixelRatio)));
    // The theme name is part of the key so that a switch of icon theme does not bring back pixmaps
    // of the old one; the colour goes in with its alpha.
    const QString key = QStringLiteral("brindleaf-symbol:%1:%2:%3:%4")
                            .arg(systemName, QIcon::themeName())
                            .arg(devicePixels)
                            .arg(color.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage mask = themeMask(themeIconName(systemName), devicePixels);
    if (mask.isNull())
        mask = paintedMask(systemName, devicePixels);
    else if (mask.size() != QSize(devicePixels, devicePixels))
        mask = mask.scaled(devicePixels, devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&mask);
        // SourceIn keeps the mask's alpha and takes the colour from the fill, so half-covered edge
        // pixels stay half covered. The inner scope ends the painter before the image is read.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(mask.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(mask);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QString& systemName, const QRectF& box, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    const int logical = std::max(1, static_cast<int>(std::lround(side)));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = pixmap(systemName, logical, color, ratio);
    // Centred in the box: a box 30 wide and 24 high gives a 24-unit square set in 3 units from the
    // left.
    const QRectF target(box.center().x() - logical / 2.0, box.center().y() - logical / 2.0, logical, logical);
    // The source rectangle is in the pixmap's own pixels, so the whole symbol fills the target
    // whatever its pixel ratio.
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}

} // namespace SystemSymbol
