#include "support/FirstExposure.h"
#include "support/WaitUntil.h"
#include "unit/console/ConsoleTestVolumes.h"

#include "console/sidebar/SidebarRowWidget.h"
#include "console/sidebar/SidebarView.h"
#include "ui/FirstPicture.h"
#include "ui/TintedButton.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

SidebarModel manyDrives(int drives, int shares)
{
    SidebarInputs inputs{.language = AppLanguage::english};
    for (int i = 0; i < drives; ++i)
        inputs.externalVolumes.append(consoleDrive(QStringLiteral("Drive %1").arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 0; i < shares; ++i)
        inputs.networkVolumes.append(consoleShare(QStringLiteral("share%1").arg(i)));
    inputs.selectedVolumeID = inputs.externalVolumes.first().id();
    return sidebarModel(inputs);
}

int builtRows(const SidebarView& view, const SidebarModel& model)
{
    int built = 0;
    for (const SidebarSectionModel& section : model.sections)
        for (const SidebarRowModel& row : section.rows)
            built += view.row(row.volumeID) ? 1 : 0;
    return built;
}

} // namespace

// A list filled for the first time while on screen builds the rows it shows at once and the
// rest (here the end of the drives and the whole shares section) once the first picture is
// drawn. That first picture is the one that stays, the scroll bar's size included, and then
// every row is there, in Tab order.
TEST(SidebarView, AListFilledOnScreenBuildsTheRowsBelowAfterTheFirstPicture)
{
    FirstPicture::resetForTesting();
    const SidebarModel model = manyDrives(30, 4);
    SidebarView view;
    view.resize(260, 500);
    FirstExposure first(view);

    view.show();
    view.setModel(model);
    const int total = 34;
    ASSERT_LT(builtRows(view, model), total) << "the case needs rows below the list's height";
    ASSERT_GT(builtRows(view, model), 0);

    ASSERT_TRUE(waitUntil([&] { return first.picture.has_value() && builtRows(view, model) == total; }));
    QApplication::processEvents();
    const QImage settled = first.now();
    EXPECT_TRUE(*first.picture == settled) << "the first picture differs from the settled one";

    // Tab walks every row in the list's order, then reaches the eject-all button.
    QList<QWidget*> expected;
    for (const SidebarSectionModel& section : model.sections)
        for (const SidebarRowModel& row : section.rows)
            expected.append(view.row(row.volumeID));
    expected.append(view.ejectAllButton());
    QWidget* widget = expected.first();
    for (int i = 1; i < expected.size(); ++i) {
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        ASSERT_EQ(widget, expected[i]) << "stop " << i;
    }
    for (QWidget* row : expected)
        EXPECT_TRUE(row->isVisible());

    // The end of the list, built after the first picture, scrolled to.
    QScrollBar* bar = view.findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(first.now().save(folder.filePath(QStringLiteral("sidebar-long-list-end.png"))));
}

// Filled before it is shown, or once it is on screen, the list builds every row at once.
TEST(SidebarView, OtherFillsBuildEveryRowAtOnce)
{
    FirstPicture::resetForTesting();
    const SidebarModel model = manyDrives(30, 4);
    {
        SidebarView hidden;
        hidden.resize(260, 500);
        hidden.setModel(model);
        EXPECT_EQ(builtRows(hidden, model), 34) << "filled before shown";
    }
    SidebarView view;
    view.resize(260, 500);
    view.show();
    view.setModel(manyDrives(1, 0));
    view.setModel(model);
    EXPECT_EQ(builtRows(view, model), 34) << "refilled on screen";
}
