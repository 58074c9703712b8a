#pragma once

#include "services/sleepguard/SleepGuardMonitor.h"

#include <QSet>
#include <QStringList>

#include <QCoroTimer>

#include <chrono>
#include <functional>

// The disk monitor as the sleep guard sees it, with a log of what it was asked:
// "eject <id> clean" / "eject <id> keep", "remount <id>", "refresh". A successful eject
// drops the volume from the list; a failing one leaves it mounted and listed.
class RecordingSleepGuardMonitor final : public SleepGuardMonitor {
public:
    explicit RecordingSleepGuardMonitor(QList<DiskVolume> volumes = {}) : listed(std::move(volumes)) {}

    bool isAlive() const override { return alive; }
    QList<DiskVolume> ejectableVolumes() const override
    {
        QList<DiskVolume> result;
        for (const DiskVolume& volume : listed)
            if (volume.isExternal || volume.isNetworkShare)
                result.append(volume);
        return result;
    }
    QList<DiskVolume> volumes() const override { return listed; }

    QCoro::Task<> ejectVolume(DiskVolume volume, bool cleanGhostFirst) override
    {
        log.append(QStringLiteral("eject %1 %2").arg(volume.id(), cleanGhostFirst ? QStringLiteral("clean")
                                                                                   : QStringLiteral("keep")));
        if (onEject)
            onEject(volume);
        if (ejectDuration.count() > 0) {
            auto pause = QCoro::sleepFor(ejectDuration);
            co_await std::move(pause);
        }
        if (!failingEjects.contains(volume.id()))
            listed.removeIf([&](const DiskVolume& v) { return v.id() == volume.id(); });
    }

    QCoro::Task<> remountVolume(DiskVolume volume) override
    {
        log.append(QStringLiteral("remount ") + volume.id());
        for (DiskVolume& v : listed)
            if (v.id() == volume.id()) {
                v.mountState = VolumeMountState::mountedReadWrite;
                v.mountPoint = QStringLiteral("/media/user/") + v.name;
            }
        co_return;
    }

    void refreshPhysicalVolumes() override { log.append(QStringLiteral("refresh")); }

    QList<DiskVolume> listed;
    bool alive = true;
    QStringList log;
    QSet<QString> failingEjects;
    std::chrono::milliseconds ejectDuration{0};
    // Runs when an eject starts, before it completes.
    std::function<void(const DiskVolume&)> onEject;
};
