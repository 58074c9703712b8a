#include "console/sidebar/SidebarRowWidget.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The row drawn alone on a plain background, its children (icon, dot) included.
QImage drawn(const SidebarRowModel& model, int width)
{
    SidebarRowWidget row;
    row.setModel(model);
    row.resize(width, row.sizeHint().height());
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    row.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The columns from..to (exclusive) that hold a drawn pixel.
bool anyInkIn(const QImage& image, int from, int to)
{
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

int lastInkedColumn(const QImage& image)
{
    for (int x = image.width() - 1; x >= 0; --x)
        if (anyInkIn(image, x, x + 1))
            return x;
    return -1;
}

SidebarRowModel rowNamed(const QString& name, const QString& freeText)
{
    return {.volumeID = QStringLiteral("v"), .name = name, .fileSystemText = QStringLiteral("NTFS"), .freeText = freeText};
}

} // namespace

// Names and free-space lines of any length stay out of the room kept for the warning badge
// (the last 30 pixels), in both languages; a short one is drawn whole, not elided to nothing.
TEST(SidebarRowDrawing, TextEndsBeforeTheBadgeRoom)
{
    const struct {
        const char* what;
        QString name;
        QString freeText;
    } cases[] = {
        {"short English", QStringLiteral("Backup"), QStringLiteral("16 GB")},
        {"long English", QStringLiteral("An Extraordinarily Long Volume Name For A Sidebar Row"), QStringLiteral("1.9 TB available of 2 TB")},
        {"long Chinese", QStringLiteral("這是一個名稱非常非常長的外接磁碟機用來測試"), QStringLiteral("可用 1.9 TB，共 2 TB")},
    };
    constexpr int width = 220;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = drawn(rowNamed(c.name, c.freeText), width);
        EXPECT_FALSE(anyInkIn(image, width - 30, width));
        EXPECT_TRUE(anyInkIn(image, 50, 60)); // the text starts after the icon
    }

    // The long name is elided close to the end of its room; the short one ends well before.
    const int longEnd = lastInkedColumn(drawn(rowNamed(cases[1].name, cases[1].freeText), width));
    const int shortEnd = lastInkedColumn(drawn(rowNamed(cases[0].name, cases[0].freeText), width));
    EXPECT_GT(longEnd, width - 30 - 15);
    EXPECT_LT(shortEnd, longEnd - 40);
}

// A taller line (a Chinese name) moves the free-space line down instead of overlapping it.
TEST(SidebarRowDrawing, ATallerNamePushesTheSecondLineDown)
{
    const auto lastInkedRow = [](const QImage& image) {
        for (int y = image.height() - 1; y >= 0; --y)
            for (int x = 50; x < image.width() - 30; ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return y;
        return -1;
    };
    const QImage latin = drawn(rowNamed(QStringLiteral("Backup"), QStringLiteral("16 GB")), 220);
    const QImage chinese = drawn(rowNamed(QStringLiteral("備份磁碟"), QStringLiteral("16 GB")), 220);
    EXPECT_GT(lastInkedRow(chinese), lastInkedRow(latin));
    EXPECT_LT(lastInkedRow(chinese), chinese.height() - 2); // still inside the row
}
