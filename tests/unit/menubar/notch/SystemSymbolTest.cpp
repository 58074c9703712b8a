#include "menubar/common/SystemSymbol.h"

#include <QImage>

#include <gtest/gtest.h>

// Every symbol the volumes and the notch card name draws a recognisable glyph in the colour
// asked for, whether or not the desktop's icon theme has it.
TEST(SystemSymbolTest, EveryNamedSymbolDrawsInItsColour)
{
    const char* names[] = {
        // the volume model's icons
        "externaldrive.connected.to.line.below.fill", "internaldrive.fill", "sdcard.fill", "externaldrive.fill",
        // the card's symbols and pills
        "xmark", "checkmark.circle.fill", "exclamationmark.triangle.fill", "eject", "eject.fill", "eject.circle.fill",
        "trash", "wrench.and.screwdriver.fill", "lock.open.fill", "folder.fill",
    };
    const QColor colour(0xFF, 0x3B, 0x30);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(symbol));
        EXPECT_TRUE(SystemSymbol::themeIconName(symbol).endsWith(QLatin1String("-symbolic")));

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
