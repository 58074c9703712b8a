/*
 * Renders the console window for a table of volume sets and saves a picture of each.
 * detailStates() builds the table anew for each language, because the toasts are translated texts.
 * The test makes a new window for each shade and language, takes the empty state first, then feeds
 * the table's rows through the same monitor one after another. Each row therefore sets selection,
 * busy mark and toast, even when it has none, so that nothing stays from the row before.
 */
#include "ConsoleWindowFixture.h"

#include "console/detail/HeroCardView.h"
#include "console/detail/VolumeDetailView.h"
#include "console/shell/ToastLine.h"
#include "console/sidebar/SidebarView.h"
#include "monitor/DriveToolTexts.h"
#include "monitor/ReadWriteTexts.h"
#include "ui/ElidedLabel.h"
#include "ui/TintedButton.h"

namespace {

// Works on its own copy and returns it. The size follows the count: 12 files give 1,440,000 bytes.
DiskVolume withGhosts(DiskVolume v, qint64 count)
{
    v.ghostFilesCount = count;
    v.ghostFilesBytes = count * 120'000;
    return v;
}

// One row of the table. selected is an index into volumes, and fields a row leaves out mean the
// first volume, no toast and not busy.
struct DetailState {
    const char* name;
    QList<DiskVolume> volumes;
    int selected = 0;
    std::optional<QString> toast; // the product's own text, in the picture's language
    ToastKind toastKind = ToastKind::success;
    bool busy = false;
};

QList<DetailState> detailStates(AppLanguage language)
{
    const ReadWriteTexts texts(language);
    DiskVolume dirty = consoleDrive(QStringLiteral("WD Passport"), VolumeMountState::dirtyLocked);
    dirty.hasDirtyBit = true;
    DiskVolume held = withGhosts(consoleDrive(QStringLiteral("Camera Card"), VolumeMountState::mountedReadWrite, FileSystemFormat::exfat), 12);
    // The long path is there to overfill its line; the label check below looks only at the
    // sidebar.
    held.blockingProcess = BlockingProcessInfo{
        .pid = 48213,
        .appName = QStringLiteral("vlc"),
        .openFilePath = QStringLiteral("/media/user/Camera Card/DCIM/100CANON/very/long/folder/name/clip-0001-final-export.mp4")};
    DiskVolume readOnly = withGhosts(consoleDrive(QStringLiteral("Samsung T7 Shield"), VolumeMountState::mountedReadOnly), 86);
    readOnly.speedTestResult = SpeedTestResult{.readMBps = 912.4, .writeMBps = 0};
    DiskVolume share = consoleShare(QStringLiteral("Team Projects"));
    DiskVolume unmounted = consoleDrive(QStringLiteral("Archive 2019"), VolumeMountState::unmounted, FileSystemFormat::exfat);
    DiskVolume rw = withGhosts(consoleDrive(QStringLiteral("Backup"), VolumeMountState::mountedReadWrite), 3);
    rw.speedTestResult = SpeedTestResult{.readMBps = 431, .writeMBps = 388};
    return {
        {"readonly-ntfs", {readOnly, rw, share}, 0, texts.remountedToast(rw.name), ToastKind::success},
        {"readwrite", {rw, readOnly, unmounted}, 0},
        {"dirty", {dirty, rw, share}, 0, texts.repairIncompleteLabel(), ToastKind::error},
        {"blocked-busy", {held, rw, share}, 0, texts.repairingToast(), ToastKind::progress, true},
        {"unmounted", {unmounted, rw, share}, 0, drive_tool_texts::deepCleanReadOnly(language), ToastKind::warning},
        {"share", {rw, readOnly, share}, 2},
    };
}

} // namespace

class ConsoleShotsTest : public ConsoleWindowFixture {};

// The console in every state a person meets, in both languages and both shades, written
// to <build>/ui-shots/console-*.png; each checked for texts that would be cut off.
TEST_F(ConsoleShotsTest, EmptyStateAndEveryDetailState)
{
    // Two shades by two languages make four rounds of seven pictures, one empty and six detail
    // states, so 28 in all.
    for (const bool dark : {false, true}) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::zhHant}) {
            const QString suffix = QStringLiteral("%1-%2").arg(language == AppLanguage::english ? "en" : "zh", dark ? "dark" : "light");
            useDarkPalette(dark);
            // The window goes before the monitor it shows. Starting both afresh also brings back
            // the empty state after a round that ended with volumes.
            window.reset();
            monitor.reset();
            settle();
            openWindow(language);
            ASSERT_TRUE(window->view()->showsEmptyState());
            saveShot(QStringLiteral("empty-") + suffix);

            for (const DetailState& state : detailStates(language)) {
                SCOPED_TRACE(state.name);
                showVolumes(state.volumes);
                // The id is read back from the monitor, so selected counts in the monitor's order:
                // for "share", 2 is the third volume.
                const QString id = monitor->volumes().at(state.selected).id();
                monitor->setSelectedVolumeID(id);
                // nullopt clears the mark again; without it "unmounted" would still look busy
                // after "blocked-busy".
                monitor->setIsBusyVolumeID(state.busy ? std::optional(id) : std::nullopt);
                monitor->setStatusToastKind(state.toastKind);
                monitor->setStatusToast(state.toast);
                settleWindow();
                ASSERT_FALSE(window->view()->showsEmptyState());
                // Saved before the text checks, so a failed check still leaves its picture to look
                // at. A name comes out as "dirty-en-light".
                saveShot(QString::fromLatin1(state.name) + QLatin1Char('-') + suffix);

                // Names, buttons and titles stand in full; only paths may be shortened.
                for (TintedButton* button : window->findChildren<TintedButton*>()) {
                    if (button->isVisible() && !button->text().isEmpty()) {
                        // A button narrower than its size hint has no room for its whole text.
                        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                    }
                }
                for (ElidedLabel* label : window->view()->sidebar()->findChildren<ElidedLabel*>()) {
                    if (label->isVisible()) {
                        EXPECT_FALSE(label->isElided()) << label->text().toStdString();
                    }
                }
            }
        }
    }
}
