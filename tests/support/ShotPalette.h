/*
 * Builds a palette from the Fusion style's standard one, overrides a few roles with dark or light
 * shades and sets it for the whole application.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

// The light or dark shade a desktop theme gives, for pictures of the surfaces in both.
inline void useShotPalette(bool dark)
{
    // create() hands over ownership, so the style is freed on return; the palette is a copy and
    // outlives it.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Roles not set below keep Fusion's colours.
    QPalette palette = fusion->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
        palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF2));
        palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        palette.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF2));
        palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x36));
        palette.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF2));
    } else {
        palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
        palette.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    }
    QApplication::setPalette(palette);
}
