/*
 * Keeps the monitor's stored records consistent and derives from them what the surfaces show. The
 * scan and demo lists are edited in place by id, while the shown list is built as a fresh copy on
 * each call, so a list fetched before an update does not reflect it.
 */
#include "monitor/VolumeCatalogue.h"

#include <algorithm>

void VolumeCatalogue::keepNTFSDevicesMountedAt(const QSet<QString>& mountedPaths)
{
    for (auto it = m_customNTFSBSDByMountPath.begin(); it != m_customNTFSBSDByMountPath.end();) {
        if (mountedPaths.contains(it.key()))
            ++it;
        else
            it = m_customNTFSBSDByMountPath.erase(it);
    }
}

bool VolumeCatalogue::update(const QString& id, const std::function<void(DiskVolume&)>& mutation)
{
    const auto matches = [&id](const DiskVolume& v) { return v.id() == id; };
    for (QList<DiskVolume>* list : {&m_demoVolumes, &m_physicalVolumes}) {
        if (auto found = std::find_if(list->begin(), list->end(), matches); found != list->end()) {
            // The mutation works on the stored record itself, so it must not replace either list
            // while it runs.
            mutation(*found);
            return true;
        }
    }
    return false;
}

// Two passes keep the scan order within each group: a scan of internal A, external B and external
// C with demo D gives B, C, D, A.
QList<DiskVolume> VolumeCatalogue::shownVolumes(bool includeDemo) const
{
    QList<DiskVolume> list;
    list.reserve(m_physicalVolumes.size() + (includeDemo ? m_demoVolumes.size() : 0));
    for (const auto& volume : m_physicalVolumes)
        if (volume.isExternal)
            list.append(volume);
    if (includeDemo)
        list.append(m_demoVolumes);
    for (const auto& volume : m_physicalVolumes)
        if (!volume.isExternal)
            list.append(volume);
    return list;
}

std::optional<QString> VolumeCatalogue::selectionFor(const QList<DiskVolume>& shown, const std::optional<QString>& current)
{
    if (current && std::any_of(shown.cbegin(), shown.cend(), [&](const DiskVolume& v) { return v.id() == *current; }))
        return current;
    const auto firstExternal =
        std::find_if(shown.cbegin(), shown.cend(), [](const DiskVolume& v) { return v.isExternal; });
    if (firstExternal != shown.cend())
        return firstExternal->id();
    if (!shown.isEmpty())
        return shown.first().id();
    return std::nullopt;
}
