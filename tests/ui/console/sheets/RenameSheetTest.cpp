/*
 * Drives the rename sheet by keyboard and mouse and checks the monitor behind it. open() has the
 * monitor begin a rename, which presets the input text with the drive's name, and then builds the
 * sheet. The tests cover a full rename that runs once however often it is asked for, the naming
 * rules that disable Save, and closing without a rename.
 */
#include "SheetsFixture.h"

#include "console/sheets/RenameVolumeSheetView.h"
#include "ui/TintedButton.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class RenameSheetTest : public SheetsFixture {
protected:
    RenameVolumeSheetView& open(const QString& id = QStringLiteral("demo-exfat-busy"))
    {
        monitor->beginRename(demo(id));
        EXPECT_TRUE(monitor->renamingVolume());
        sheet = std::make_unique<RenameVolumeSheetView>(*monitor, AppSettings::shared());
        present(*sheet);
        return *sheet;
    }

    // Replaces the whole name. Empty text needs the Delete key, because typing no characters would
    // leave the old name in the field.
    void type(const QString& text)
    {
        sheet->nameField()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(sheet->nameField(), Qt::Key_Delete);
        else
            QTest::keyClicks(sheet->nameField(), text);
    }

    std::unique_ptr<RenameVolumeSheetView> sheet;
};

TEST_F(RenameSheetTest, ReturnPressesSaveNotTheFocusedCancelAndOnlyOneRenameRuns)
{
    auto& s = open();
    EXPECT_EQ(s.nameField()->text(), "SanDisk Extreme Pro SD");
    EXPECT_TRUE(s.nameField()->hasFocus());
    type("Trip 2026");
    EXPECT_EQ(monitor->renameInputText(), "Trip 2026");
    QStringList busy;
    QObject::connect(monitor.get(), &DiskMonitorService::isBusyVolumeIDChanged,
                     [&] { busy.append(monitor->isBusyVolumeID().value_or("<none>")); });

    s.cancelButton()->setFocus();
    pressKey(s, Qt::Key_Return); // the default action, not the focused Cancel
    EXPECT_EQ(busy, QStringList({"demo-exfat-busy"}));
    EXPECT_TRUE(monitor->renamingVolume()) << "the sheet stays while the rename runs";
    EXPECT_FALSE(s.saveButton()->isEnabled());
    // A second press, by Return or by a click that got through, starts nothing.
    pressKey(s, Qt::Key_Return);
    // The emitted signal gets past the disabled button, so the refusal has to come from the code
    // behind it.
    Q_EMIT s.saveButton()->clicked();
    EXPECT_EQ(busy, QStringList({"demo-exfat-busy"}));

    ASSERT_TRUE(waitUntil([&] { return !monitor->renamingVolume(); }, 5000));
    EXPECT_FALSE(s.isVisible()) << "the monitor closes the sheet after the attempt";
    EXPECT_EQ(demo("demo-exfat-busy").name, "Trip 2026");
    EXPECT_EQ(busy, QStringList({"demo-exfat-busy", "<none>"}));
}

TEST_F(RenameSheetTest, ANameTheDriveRefusesIsExplainedAndCannotBeSaved)
{
    auto& s = open(); // exFAT: at most 11 characters
    struct Case {
        QString text;
        bool saveEnabled;
        QString rule;
    };
    // An empty rule means that the label stays hidden. The first name has 19 characters, over the
    // limit of 11; blanks alone disable Save without an explanation; "  PHOTOS  " is accepted with
    // its outer spaces.
    const Case cases[] = {
        {"Holiday Photos 2026", false, "exFAT names can be at most 11 characters long"},
        {"   ", false, ""},
        {"  PHOTOS  ", true, ""},
        {"-x", false, "A name cannot begin with \"-\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        type(c.text);
        EXPECT_EQ(s.saveButton()->isEnabled(), c.saveEnabled);
        EXPECT_EQ(s.ruleLabel()->isVisible(), !c.rule.isEmpty());
        if (!c.rule.isEmpty()) {
            EXPECT_EQ(s.ruleLabel()->text(), c.rule);
        }
        if (!c.saveEnabled) {
            // Return reaches Save by another way than a click, so the disabled state is tested for
            // it separately.
            pressKey(s, Qt::Key_Return);
            EXPECT_FALSE(monitor->isBusyVolumeID()) << "Return does nothing while Save is disabled";
        }
    }
}

TEST_F(RenameSheetTest, EscapeAndCancelCloseWithoutRenaming)
{
    auto& s = open();
    type("Other");
    pressKey(s, Qt::Key_Escape);
    EXPECT_FALSE(monitor->renamingVolume());
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(monitor->renameInputText(), "Other") << "the typed text stays until the next rename presets it";
    EXPECT_EQ(demo("demo-exfat-busy").name, "SanDisk Extreme Pro SD");

    auto& again = open();
    // Beginning the next rename has replaced the leftover "Other" with the drive's own name.
    EXPECT_EQ(again.nameField()->text(), "SanDisk Extreme Pro SD");
    QTest::mouseClick(again.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(monitor->renamingVolume());
    EXPECT_FALSE(monitor->isBusyVolumeID());
}

} // namespace
