/*
 * Checks where the popup goes: centred on the icon, 4 px away from it and from the screen edges,
 * and flipped above it when there is no room below.
 */
#include "menubar/popup/PopupPlacement.h"

#include <QList>

#include <gtest/gtest.h>

TEST(PopupPlacement, UnderTheIconAtThePointerAndAlwaysOnScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(340, 400);
    struct Case {
        const char* what;
        QRect icon;
        QPoint pointer;
        QRect expected;
    };
    // The first icon's centre is at 1012, and less half the width that gives 842. In the bottom
    // panel the top is 1056 - 4 - 400 = 652.
    const QList<Case> cases = {
        {"centred under an icon in a top panel", QRect(1000, 0, 24, 24), {}, QRect(842, 28, 340, 400)},
        {"clamped at the right edge", QRect(1890, 0, 24, 24), {}, QRect(1576, 28, 340, 400)},
        {"above an icon in a bottom panel", QRect(1000, 1056, 24, 24), {}, QRect(842, 652, 340, 400)},
        {"no geometry: at the pointer", QRect(), QPoint(300, 200), QRect(130, 205, 340, 400)},
        {"no geometry: pointer in a corner", QRect(), QPoint(1919, 1079), QRect(1576, 675, 340, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupPlacement::frame(c.icon, c.pointer, size, screen), c.expected) << c.what;
}

TEST(PopupPlacement, NeverTallerThanTheScreen)
{
    const QRect screen(0, 30, 1280, 770);
    EXPECT_EQ(PopupPlacement::height(500, screen), 500);
    // 770 less a 4 px margin at top and bottom leaves 762.
    EXPECT_EQ(PopupPlacement::height(5000, screen), 762);
    const QRect frame = PopupPlacement::frame(QRect(600, 0, 24, 24), {}, QSize(340, 762), screen);
    EXPECT_TRUE(screen.contains(frame)) << frame.top() << " " << frame.bottom();
}
