/*
 * Runs the console's sheets past a screen reader's view and a keyboard's, once for each language.
 * Each test puts the monitor or the shared settings into the state a sheet is to show, presents
 * the sheet and passes it to check(), which walks the accessibility tree first and then moves the
 * real focus with Tab and arrow keys. The monitor and AppSettings::shared() outlive a sheet, so
 * the loops end the wizard, the rename or the settings display before the next language begins.
 */
#include "SheetsFixture.h"

#include "support/AccessibilityWalk.h"

#include "console/onboarding/OnboardingPermissionView.h"
#include "console/sheets/FormatVolumeWizardView.h"
#include "console/sheets/RenameVolumeSheetView.h"
#include "console/sheets/SettingsSheetView.h"
#include "console/sheets/SupportServices.h"
#include "platform/fake/FakeFullDiskAccessGate.h"
#include "services/permission/PermissionService.h"
#include "ui/SegmentedPicker.h"

#include <QAccessibleInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>

namespace {

// The widgets a keyboard user must be able to reach: every visible, enabled control that
// takes focus by Tab.
QList<QWidget*> tabStops(QWidget& root)
{
    QList<QWidget*> stops;
    // isVisible() is false while any ancestor is hidden, so controls on hidden pages drop out and
    // the sheet must be shown before this is called. The mask keeps Qt::StrongFocus (11 & 1 = 1)
    // and leaves out Qt::ClickFocus (2 & 1 = 0).
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops.append(widget);
    return stops;
}

// A screen reader finds a role and a name on every control, and Tab reaches each one.
class SheetAccessibilityTest : public SheetsFixture {
protected:
    // The ASSERT macros return from this method alone, so a caller goes on to its next state after
    // a failure here.
    void check(QWidget& root, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        // Runs the events posted by the state change just before the call, so visibility and names
        // are read from the updated sheet.
        QCoreApplication::processEvents();
        QStringList unnamed;
        int interactive = 0;
        collectUnnamed(QAccessible::queryAccessibleInterface(&root), unnamed, interactive);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(',').toStdString();

        const QList<QWidget*> stops = tabStops(root);
        // Allows one Tab stop more than the walk counted: with 6 stops, 5 interactive objects pass
        // and 4 fail. The sizes are signed, so an empty list gives -1 and not a huge number.
        EXPECT_GE(interactive, stops.size() - 1);
        for (QWidget* stop : stops) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
            ASSERT_TRUE(face);
            EXPECT_TRUE(isInteractiveRole(face->role()))
                << stop->metaObject()->className() << " has role " << face->role();
            EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << stop->metaObject()->className();
        }

        // first() needs an element, and a sheet without Tab stops is a failure in itself.
        ASSERT_FALSE(stops.isEmpty());
        stops.first()->setFocus();
        QSet<QWidget*> reached;
        // Tab goes round without an end, so the presses are bounded: 5 stops allow 19, enough for
        // more than three rounds. The set absorbs the repeats.
        for (int i = 0; i < 3 * stops.size() + 4; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            // Recorded before the key press, so the stop that was given focus by hand counts as
            // well.
            reached.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (QWidget* stop : stops) {
            // A segmented picker is one Tab stop; the arrow keys move between its segments.
            if (auto* picker = qobject_cast<SegmentedPicker*>(stop->parentWidget())) {
                // Focus on any one segment is enough here; the loop below tests the movement
                // between segments.
                bool entered = false;
                for (int i = 0; i < picker->count(); ++i)
                    entered = entered || reached.contains(picker->segment(i));
                EXPECT_TRUE(entered) << "Tab never enters the picker of " << picker->segment(0)->text().toStdString();
                continue;
            }
            EXPECT_TRUE(reached.contains(stop))
                << "Tab never reaches " << stop->metaObject()->className() << " "
                << QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).toStdString();
        }
        for (auto* picker : root.findChildren<SegmentedPicker*>()) {
            if (!picker->isVisible())
                continue;
            QSet<QWidget*> segments;
            picker->segment(0)->setFocus();
            // Focus is noted before each press. With 3 segments the set gets the first one and
            // those after two moves; where the third press lands is not recorded. A key that does
            // nothing leaves the set at size 1.
            for (int i = 0; i < picker->count(); ++i) {
                segments.insert(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            }
            EXPECT_EQ(segments.size(), picker->count()) << "the arrow keys reach every segment";
        }
    }

    static QString in(AppLanguage language) { return language == AppLanguage::english ? " (en)" : " (zh)"; }
};

TEST_F(SheetAccessibilityTest, FormatWizardBothSteps)
{
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        monitor->beginFormatWizard(demo("demo-ntfs-t7"));
        FormatVolumeWizardView wizard(*monitor, AppSettings::shared());
        present(wizard);
        check(wizard, "step 1" + in(language));
        monitor->setShowAdvancedFormatOptions(true);
        // The same wizard is checked again without being rebuilt, so it has to follow the
        // monitor's changes while it is open.
        check(wizard, "step 1 with the advanced formats" + in(language));
        monitor->proceedToFormatStep2();
        // Puts step 2 into its failed state without running a format, so the failure text is part
        // of the walk.
        monitor->setFormatFailureMessage(QStringLiteral("failed"));
        check(wizard, "step 2" + in(language));
        monitor->setFormattingVolume(std::nullopt);
    }
}

TEST_F(SheetAccessibilityTest, RenameSheet)
{
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        monitor->beginRename(demo("demo-ntfs-t7"));
        RenameVolumeSheetView sheet(*monitor, AppSettings::shared());
        present(sheet);
        check(sheet, "rename" + in(language));
        monitor->setRenamingVolume(std::nullopt);
    }
}

TEST_F(SheetAccessibilityTest, SettingsSheetEveryTab)
{
    // The installed services are global and would reach later tests, so the last line of this test
    // installs an answer of false again.
    SupportServices::install({.isSupportedDistribution = [] { return true; }});
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        AppSettings::shared().setIsShowingSettings(true);
        SettingsSheetView sheet(AppSettings::shared(), *monitor);
        present(sheet);
        for (int tab = 0; tab < 3; ++tab) {
            // Switches tabs through the settings and not by a click; check() then processes events
            // before it looks at the new tab.
            AppSettings::shared().setSelectedSettingsTab(tab);
            check(sheet, QStringLiteral("settings tab %1").arg(tab) + in(language));
        }
        AppSettings::shared().setIsShowingSettings(false);
    }
    SupportServices::install({.isSupportedDistribution = [] { return false; }});
}

TEST_F(SheetAccessibilityTest, OnboardingPage)
{
    // The gate goes in before the shared service is reset, so the service the pages get starts out
    // under this gate. The end of the test goes the other way: service first, then gate.
    platform::FullDiskAccessGate::install(std::make_shared<platform::FakeFullDiskAccessGate>(std::nullopt));
    PermissionService::resetSharedForTesting();
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        OnboardingPermissionView page(PermissionService::shared(), AppSettings::shared());
        page.resize(780, 500);
        present(page);
        check(page, "onboarding" + in(language));
    }
    PermissionService::resetSharedForTesting();
    platform::FullDiskAccessGate::install(nullptr);
}

} // namespace
