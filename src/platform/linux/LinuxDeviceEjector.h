#pragma once

#include "platform/DeviceEjector.h"

#include <chrono>
#include <optional>

namespace platform {

// Unmount-and-eject on Linux. Where the UDisks2 daemon runs it does the work, as it does
// for the desktop's file manager (no password for the user's own removable drives): the
// file system is unmounted, then the loop device is detached or the drive powered off.
// Without it the tools do the same: umount, then the disk utility's eject of the device.
class LinuxDeviceEjector final : public DeviceEjector {
public:
    enum class UDisksUse { whenRunning, never };

    explicit LinuxDeviceEjector(UDisksUse udisks = UDisksUse::whenRunning) : m_udisks(udisks) {}

    bool unmountAndEjectDevice(const QString& mountPath) override;

    static constexpr std::chrono::milliseconds unmountTimeout{4000};
    static constexpr std::chrono::milliseconds ejectTimeout{5000};

private:
    // Nothing when UDisks2 is not there or does not know the device: the tools take over.
    static std::optional<bool> ejectThroughUDisks(const QString& deviceNode);
    static bool ejectWithTools(const QString& mountPath, const QString& deviceNode);

    UDisksUse m_udisks;
};

} // namespace platform
