#include "app/AppIcon.h"

#include <QFile>

#include <gtest/gtest.h>

// The window icon comes from the pictures compiled into the program, read with Qt's own PNG
// reader and no format detection: every size is there, square and not blank.
TEST(AppIconTest, EveryCompiledSizeIsReadAsAPicture)
{
    const QList<QImage> pictures = applicationIconPictures();
    if (!QFile::exists(QStringLiteral(":/brindleaf/icon-16.png")))
        GTEST_SKIP() << "built without rsvg-convert: no icon pictures compiled in";
    QList<int> sides;
    for (const QImage& picture : pictures) {
        EXPECT_EQ(picture.width(), picture.height());
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << picture.width();
        sides.append(picture.width());
    }
    EXPECT_EQ(sides, (QList<int>{16, 22, 24, 32, 48, 64}));
    EXPECT_EQ(applicationIcon(pictures).availableSizes().size(), pictures.size());
}
