#include "ui/SystemSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

// Every symbol the volumes, the notch card, the popup and the console name draws a
// recognisable glyph in the colour asked for, whether or not the desktop's icon theme has it.
TEST(SystemSymbolTest, EveryNamedSymbolDrawsInItsColour)
{
    const char* names[] = {
        // the volume model's icons
        "externaldrive.connected.to.line.below.fill", "internaldrive.fill", "sdcard.fill", "externaldrive.fill",
        // the card's symbols and pills
        "xmark", "checkmark.circle.fill", "exclamationmark.triangle.fill", "eject", "eject.fill", "eject.circle.fill",
        "trash", "wrench.and.screwdriver.fill", "lock.open.fill", "folder.fill",
        // the popup
        "arrow.clockwise", "chevron.down", "chevron.right", "exclamationmark.lock.fill", "externaldrive", "gearshape",
        "moon.zzz", "network",
        // the console window and its sheets
        "arrow.clockwise.circle.fill", "arrow.down.circle.fill", "arrow.right", "arrow.triangle.2.circlepath",
        "bolt.shield.fill", "checkmark.seal.fill", "checkmark.shield.fill", "checkmark.square.fill", "chevron.left",
        "ellipsis.circle", "folder.badge.gearshape", "gearshape.fill", "hand.draw.fill", "info.circle.fill",
        "largecircle.fill.circle", "leaf.fill", "lock.fill", "lock.open.display", "magnifyingglass.circle", "pencil",
        "pencil.and.outline", "sparkles", "trash.fill", "xmark.app.fill", "xmark.circle.fill", "xmark.octagon.fill",
    };
    const QColor colour(0xFF, 0x3B, 0x30);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(symbol));
        const QString themeName = SystemSymbol::themeIconName(symbol);
        EXPECT_TRUE(themeName.isEmpty() || themeName.endsWith(QLatin1String("-symbolic"))) << themeName.toStdString();

        const QImage image = SystemSymbol::pixmap(symbol, 24, colour, 2).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48));
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 255)
                    continue;
                ++covered;
                EXPECT_EQ(pixel.rgb(), colour.rgb()) << "at " << x << "," << y;
            }
        }
        // Neither empty nor a filled square.
        EXPECT_GT(covered, 48 * 48 / 20);
        EXPECT_LT(covered, 48 * 48 * 3 / 4);
    }
    EXPECT_FALSE(SystemSymbol::hasPaintedGlyph(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SystemSymbol::themeIconName(QStringLiteral("no.such.symbol")).isEmpty());
}

// A name without a glyph still draws something a person notices (not a small dot): it covers
// more than a dot of radius 4 would.
TEST(SystemSymbolTest, UnknownNameDrawsMoreThanADot)
{
    const QImage image = SystemSymbol::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::black, 2).toImage();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    EXPECT_GT(covered, 260); // a dot of radius 4 on the 24-grid covers about 200 of 48 × 48
    // Its outline reaches near the left edge, which a centred dot never does.
    int nearEdge = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 3; x < 9; ++x)
            nearEdge += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    EXPECT_GT(nearEdge, 20);
}
