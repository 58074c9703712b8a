/*
 * Runs LinuxDeviceEjector with UDisks2 turned off against a fake mount table and command runner,
 * and compares the commands it issues, their time limits and its answer, which only a failed
 * umount makes false.
 */
#include "ReadWriteEjectFixture.h"

#include "platform/linux/LinuxDeviceEjector.h"

namespace {

class EjectDesktopFallbackTest : public ReadWriteEjectFixture {};

} // namespace

// Where no UDisks2 daemon runs, the desktop's unmount-and-eject is umount, then the disk
// utility's eject of the device the volume lived on.
TEST_F(EjectDesktopFallbackTest, UnmountsThenLetsGoOfTheDevice)
{
    // `failing` holds the beginnings of the commands that fail. In `commands` the number in
    // brackets is the time limit in milliseconds, so 4 s for umount and 5 s for the eject.
    const struct {
        const char* label;
        QString source;
        QStringList failing;
        QStringList commands;
        bool answer;
    } cases[] = {
        {"a drive", "/dev/loop3", {}, {"/tools/umount /media/alice/CAM [4000]", "/tools/diskutil eject /dev/loop3 [5000]"}, true},
        {"a busy drive stays, device and all", "/dev/loop3", {"/tools/umount"}, {"/tools/umount /media/alice/CAM [4000]"}, false},
        {"a device that cannot be powered off: the volume is off the system all the same", "/dev/loop3",
         {"/tools/diskutil eject"}, {"/tools/umount /media/alice/CAM [4000]", "/tools/diskutil eject /dev/loop3 [5000]"}, true},
        {"a share has no device to let go of", "//nas/photos", {}, {"/tools/umount /media/alice/CAM [4000]"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The source of this entry decides whether an eject follows: /dev/loop3 is handed to
        // diskutil, //nas/photos is not.
        mountTable->setEntries({{.id = 7, .source = c.source, .mountPoint = QStringLiteral("/media/alice/CAM"),
                                 .fileSystemType = QStringLiteral("fuseblk")}});
        failCommands(c.failing);
        // The runner keeps its requests across the cases, so only those after this point belong to
        // the current one.
        const qsizetype before = runner->requests().size();

        const bool answer = platform::LinuxDeviceEjector(platform::LinuxDeviceEjector::UDisksUse::never)
                                .unmountAndEjectDevice(QStringLiteral("/media/alice/CAM"));

        QStringList commands;
        for (const auto& r : runner->requests().mid(before))
            commands.append((QStringList{r.program} + r.arguments).join(' ')
                            + QStringLiteral(" [%1]").arg(r.timeout.value_or(std::chrono::milliseconds(0)).count()));
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(answer, c.answer);
    }
}
