/*
 * Plays the system's view of mounted volumes from lists a test fills in. Queries copy their answer
 * out under the mutex. resourceValues and isWritableByUser first wait while their path is marked
 * as hung, which lets a test check that callers cope with a stuck volume; releaseHungVolumes lets
 * all of them go on. The other queries never wait for a hung path.
 */
#pragma once

#include "platform/MountedVolumeList.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A volume list set by the test. A volume can be made to hang in its blocking calls (as a
// dead network share does) until the test releases it.
class FakeMountedVolumeList final : public MountedVolumeList {
public:
    struct Volume {
        VolumeMount mount;
        std::optional<VolumeResourceValues> values; // nothing: the values cannot be read
        bool writableByUser = true;
        std::optional<QString> uuid;
    };

    ~FakeMountedVolumeList() override { releaseHungVolumes(); }

    std::optional<QList<VolumeMount>> mountedVolumes() const override
    {
        std::lock_guard lock(m_mutex);
        // An unreadable table affects this query only; allMountPoints() goes on listing the
        // volumes.
        if (!m_tableReadable)
            return std::nullopt;
        QList<VolumeMount> mounts;
        for (const auto& volume : m_volumes)
            mounts.append(volume.mount);
        return mounts;
    }

    QList<QString> allMountPoints() const override
    {
        std::lock_guard lock(m_mutex);
        // Hidden points come first and appear here only, so a test can have a mount point that
        // mountedVolumes() leaves out.
        QList<QString> points = m_hiddenMountPoints;
        for (const auto& volume : m_volumes)
            points.append(volume.mount.path);
        return points;
    }

    std::optional<QList<VolumeMount>> childFolders(const QString& folder) const override
    {
        std::lock_guard lock(m_mutex);
        // A folder never set gives nothing, while one set with an empty list gives an empty list.
        if (!m_children.contains(folder))
            return std::nullopt;
        return m_children.value(folder);
    }

    std::optional<VolumeResourceValues> resourceValues(const VolumeMount& mount) const override
    {
        // The wait must come before this method takes the lock: waitWhileHung locks the same
        // mutex, which is not recursive.
        waitWhileHung(mount.path);
        std::lock_guard lock(m_mutex);
        // Counted after the wait, so a call that is still hanging does not show in resourceCalls()
        // yet.
        ++m_resourceCalls;
        // A listed volume wins over child values for the same path, even when its own values are
        // nothing.
        if (const Volume* volume = find(mount.path))
            return volume->values;
        if (auto it = m_childValues.find(mount.path); it != m_childValues.end())
            return *it;
        return std::nullopt;
    }

    bool isWritableByUser(const QString& path) const override
    {
        waitWhileHung(path);
        std::lock_guard lock(m_mutex);
        const Volume* volume = find(path);
        // A path that is not a listed volume counts as not writable.
        return volume && volume->writableByUser;
    }

    std::optional<QString> volumeUUID(const QString& path) const override
    {
        std::lock_guard lock(m_mutex);
        const Volume* volume = find(path);
        return volume ? volume->uuid : std::nullopt;
    }

    bool isDevicePresent(const QString& kernelName) const override
    {
        std::lock_guard lock(m_mutex);
        // Once set, this set alone decides; an empty one means that no device is present, whatever
        // the volumes say.
        if (m_presentDevices)
            return m_presentDevices->contains(kernelName);
        // Until the test says otherwise, the device of every listed volume or folder is there.
        const QString node = QStringLiteral("/dev/") + kernelName;
        // The whole source must match: a volume on "/dev/sdb1" makes "sdb1" present but not "sdb".
        if (std::any_of(m_volumes.cbegin(), m_volumes.cend(), [&node](const Volume& v) { return v.mount.source == node; }))
            return true;
        for (const auto& children : m_children)
            if (std::any_of(children.cbegin(), children.cend(), [&node](const VolumeMount& c) { return c.source == node; }))
                return true;
        return false;
    }

    // ---- set by the test ----
    void setVolumes(QList<Volume> volumes)
    {
        std::lock_guard lock(m_mutex);
        m_volumes = std::move(volumes);
    }
    void setTableReadable(bool readable)
    {
        std::lock_guard lock(m_mutex);
        m_tableReadable = readable;
    }
    void setHiddenMountPoints(QList<QString> points)
    {
        std::lock_guard lock(m_mutex);
        m_hiddenMountPoints = std::move(points);
    }
    void setChildFolders(const QString& folder, QList<VolumeMount> children,
                         QHash<QString, VolumeResourceValues> values = {})
    {
        std::lock_guard lock(m_mutex);
        m_children.insert(folder, std::move(children));
        // The folder's list is replaced, but the values are merged into one table shared by all
        // folders. Values from earlier calls stay unless the same path is given again.
        m_childValues.insert(values);
    }
    void setPresentDevices(QSet<QString> names)
    {
        std::lock_guard lock(m_mutex);
        m_presentDevices = std::move(names);
    }
    void hang(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        // The path need not belong to a listed volume; calls already past their wait are not held
        // back.
        m_hung.insert(path);
    }
    void releaseHungVolumes()
    {
        {
            // The set is cleared under the lock, so a waiter cannot miss the change between
            // testing its condition and going to sleep. Notifying after the unlock spares woken
            // threads from blocking on a mutex still held here.
            std::lock_guard lock(m_mutex);
            m_hung.clear();
        }
        m_released.notify_all();
    }
    int resourceCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_resourceCalls;
    }

private:
    // The caller must hold m_mutex and keep it while using the pointer, since setVolumes replaces
    // the list it points into. With duplicate paths the first volume wins.
    const Volume* find(const QString& path) const
    {
        for (const auto& volume : m_volumes)
            if (volume.mount.path == path)
                return &volume;
        return nullptr;
    }
    void waitWhileHung(const QString& path) const
    {
        std::unique_lock lock(m_mutex);
        // Waiting gives up the mutex, so the test can still call hang, the setters and
        // releaseHungVolumes. The condition is tested again after each wake-up, which also covers
        // spurious ones.
        m_released.wait(lock, [&] { return !m_hung.contains(path); });
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    mutable int m_resourceCalls = 0;
    bool m_tableReadable = true;
    QList<Volume> m_volumes;
    QList<QString> m_hiddenMountPoints;
    QHash<QString, QList<VolumeMount>> m_children;
    QHash<QString, VolumeResourceValues> m_childValues;
    std::optional<QSet<QString>> m_presentDevices; // nothing: the listed volumes' devices
    QSet<QString> m_hung;
};

} // namespace platform
