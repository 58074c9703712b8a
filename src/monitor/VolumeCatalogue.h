#pragma once

#include "core/model/DiskVolume.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The monitor's stored records, without any of its signals: the scan list, the demo set and
// the NTFS engine's mount paths with their kernel device names. The list every surface
// shows and the selection are computed from it by plain functions, so the rules can be
// tested as tables. Used on the GUI thread only.
class VolumeCatalogue {
public:
    // The result of the last scan, in scan order.
    const QList<DiskVolume>& physicalVolumes() const { return m_physicalVolumes; }
    void setPhysicalVolumes(QList<DiskVolume> volumes) { m_physicalVolumes = std::move(volumes); }
    // The demo drives, set once at start.
    const QList<DiskVolume>& demoVolumes() const { return m_demoVolumes; }
    void setDemoVolumes(QList<DiskVolume> volumes) { m_demoVolumes = std::move(volumes); }

    // Mount path of an NTFS volume -> its kernel device name. Written by the scan and by
    // read/write mounts; an entry leaves with a successful eject, the stale-mount clean-up,
    // or when its path is no longer mounted.
    const QHash<QString, QString>& customNTFSBSDByMountPath() const { return m_customNTFSBSDByMountPath; }
    void recordNTFSDevice(const QString& mountPath, const QString& bsdName) { m_customNTFSBSDByMountPath.insert(mountPath, bsdName); }
    void forgetNTFSDevice(const QString& mountPath) { m_customNTFSBSDByMountPath.remove(mountPath); }
    // Drops the entries whose path is not among `mountedPaths`.
    void keepNTFSDevicesMountedAt(const QSet<QString>& mountedPaths);

    // The first record with that id, the demo set before the scan list, gets the mutation.
    // False when no record has that id.
    bool update(const QString& id, const std::function<void(DiskVolume&)>& mutation);

    // The list every surface shows: the scan's external entries (shares among them), the
    // demo set while it is on, then the scan's internal entries, each in scan order.
    QList<DiskVolume> shownVolumes(bool includeDemo) const;

    // The selection after the shown list changed: the current one while the list still has
    // it, else the first external entry, else the first entry, else nothing.
    static std::optional<QString> selectionFor(const QList<DiskVolume>& shown, const std::optional<QString>& current);

private:
    QList<DiskVolume> m_physicalVolumes;
    QList<DiskVolume> m_demoVolumes;
    QHash<QString, QString> m_customNTFSBSDByMountPath;
};
