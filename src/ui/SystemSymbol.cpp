/*
 * Turns a symbol name into a one-colour pixmap. The glyph table gives a theme icon name and a
 * drawing routine for a name; the theme's icon is preferred as the mask, and the drawing stands in
 * when that comes back null. The mask is then tinted and put in Qt's pixmap cache, where a
 * repeated request ends while the entry lives. Painting into a box goes the same way, at the
 * resolution of the painter's device.
 */
#include "ui/SystemSymbol.h"

#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"
#include "ui/ThemeIcons.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace {

QImage paintedMask(const QString& systemName, int devicePixels)
{
    QImage image(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Glyphs are drawn in grid units, so a 48 pixel image gets a scale of 48 / 24 = 2.
    p.scale(devicePixels / SymbolPaths::grid, devicePixels / SymbolPaths::grid);
    const auto it = SymbolGlyphs::table().constFind(systemName);
    (it != SymbolGlyphs::table().constEnd() ? it->draw : SymbolGlyphs::unknown)(p);
    return image;
}

// Only an exact match: Qt's lookup would otherwise fall back from "media-eject-symbolic"
// to the full-colour "media-eject", whose silhouette loses its inner details.
QImage themeMask(const QString& themeName, int devicePixels)
{
    const QIcon icon = ThemeIcons::exact(themeName);
    if (icon.isNull())
        return {};
    return icon.pixmap(devicePixels, devicePixels).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

} // namespace

namespace SystemSymbol {

QString themeIconName(const QString& systemName)
{
    const auto it = SymbolGlyphs::table().constFind(systemName);
    return it == SymbolGlyphs::table().constEnd() || !it->themeName ? QString() : QString::fromLatin1(it->themeName);
}

bool hasPaintedGlyph(const QString& systemName)
{
    return SymbolGlyphs::table().contains(systemName);
}

QPixmap pixmap(const QString& systemName, int logicalSize, const QColor& color, qreal devicePixelRatio)
{
    const int devicePixels = std::max(1, static_cast<int>(std::lround(logicalSize * devicePixelRatio)));
    // The theme name is part of the key because the mask depends on it. Until the theme may be
    // asked, a placeholder takes its place, so glyphs painted early are not served once theme
    // icons become available.
    const QString key = QStringLiteral("brindleaf-symbol:%1:%2:%3:%4")
                            .arg(systemName, ThemeIcons::isReady() ? QIcon::themeName() : QStringLiteral("(not yet)"))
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
        // Keeps the mask's alpha and replaces its colour; a translucent colour thins the result
        // further.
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
    // Rounded to whole logical units: a box of 20 by 16.4 gets a symbol of 16 in its middle.
    const int logical = std::max(1, static_cast<int>(std::lround(side)));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = pixmap(systemName, logical, color, ratio);
    const QRectF target(box.center().x() - logical / 2.0, box.center().y() - logical / 2.0, logical, logical);
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}

} // namespace SystemSymbol
