/*
 * Keeps a process-wide record of the images and folders the tests use and filters the system's
 * volume list by it. Tests add and remove entries through the remember and forget calls or a
 * ScopedLookAt; ConfinedVolumeList passes each listed mount to isTestVolume() and drops those it
 * rejects. The record is consulted on every listing and nothing is cached here, so an image or
 * folder has to be remembered before the listing that should show it. One mutex guards all the
 * sets.
 */
#include "support/TestVolumeConfinement.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace test_volumes {

namespace {

struct Registry {
    QMutex mutex;
    QSet<QString> images;
    QSet<QString> mountPoints;
    QSet<QString> lookedAt;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The image a loop device is attached to, as the loop driver names it; empty for any
// other device or a detached loop device.
QString backingImageOf(const QString& source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return {};
    // Links are resolved first, so a link to /dev/loop3 gives the name loop3 and
    // /sys/block/loop3/loop/backing_file is read. A node that does not exist has no canonical
    // path, and its name is then taken from source as it stands.
    const QString device = QFileInfo(source).canonicalFilePath();
    const QString name = (device.isEmpty() ? source : device).section(QLatin1Char('/'), -1);
    if (!name.startsWith(QLatin1String("loop")))
        return {};
    QFile backing(QStringLiteral("/sys/block/") + name + QStringLiteral("/loop/backing_file"));
    if (!backing.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(backing.readAll()).trimmed();
}

class ConfinedVolumeList final : public platform::MountedVolumeList {
public:
    explicit ConfinedVolumeList(std::shared_ptr<platform::MountedVolumeList> system) : m_system(std::move(system)) {}

    std::optional<QList<platform::VolumeMount>> mountedVolumes() const override
    {
        return confined(m_system->mountedVolumes());
    }
    QList<QString> allMountPoints() const override { return m_system->allMountPoints(); }
    std::optional<QList<platform::VolumeMount>> childFolders(const QString& folder) const override
    {
        return confined(m_system->childFolders(folder));
    }
    std::optional<platform::VolumeListing> volumeListing(const QString& childrenOf) const override
    {
        auto listing = m_system->volumeListing(childrenOf);
        if (!listing)
            return listing;
        // Dereferencing holds because confined() returns a list whenever it is given one, even if
        // nothing is left in it.
        listing->volumes = *confined(listing->volumes);
        listing->children = confined(listing->children);
        return listing;
    }
    std::optional<platform::VolumeResourceValues> resourceValues(const platform::VolumeMount& mount) const override
    {
        return m_system->resourceValues(mount);
    }
    bool isWritableByUser(const QString& path) const override { return m_system->isWritableByUser(path); }
    std::optional<QString> volumeUUID(const QString& path) const override { return m_system->volumeUUID(path); }
    bool isDevicePresent(const QString& kernelName) const override { return m_system->isDevicePresent(kernelName); }

private:
    // No answer stays no answer, while a list without a single test volume becomes an empty list,
    // so callers can tell the two apart.
    static std::optional<QList<platform::VolumeMount>> confined(std::optional<QList<platform::VolumeMount>> mounts)
    {
        if (!mounts)
            return mounts;
        QList<platform::VolumeMount> ours;
        for (const auto& mount : *mounts)
            if (isTestVolume(mount))
                ours.append(mount);
        return ours;
    }

    std::shared_ptr<platform::MountedVolumeList> m_system;
};

} // namespace

void rememberImage(const QString& imagePath)
{
    QMutexLocker lock(&registry().mutex);
    registry().images.insert(imagePath);
}

void forgetImage(const QString& imagePath)
{
    QMutexLocker lock(&registry().mutex);
    registry().images.remove(imagePath);
}

void rememberMountPoint(const QString& mountPoint)
{
    QMutexLocker lock(&registry().mutex);
    registry().mountPoints.insert(mountPoint);
}

void forgetMountPoint(const QString& mountPoint)
{
    QMutexLocker lock(&registry().mutex);
    registry().mountPoints.remove(mountPoint);
}

ScopedLookAt::ScopedLookAt(QString mountPoint) : m_mountPoint(std::move(mountPoint))
{
    QMutexLocker lock(&registry().mutex);
    registry().lookedAt.insert(m_mountPoint);
}

ScopedLookAt::~ScopedLookAt()
{
    QMutexLocker lock(&registry().mutex);
    registry().lookedAt.remove(m_mountPoint);
}

bool isTestVolume(const platform::VolumeMount& mount)
{
    {
        // The inner block gives the lock back before the next one is taken: a QMutex is not
        // recursive, so still holding it would deadlock below.
        QMutexLocker lock(&registry().mutex);
        if (registry().lookedAt.contains(mount.path))
            return true;
    }
    // A device decides where there is one; only a mount that names none (fusefat) is known
    // by the folder the test mounted it on.
    if (mount.source.startsWith(QLatin1String("/dev/"))) {
        // The sysfs read happens before the lock, so other threads do not wait for it. A real disk
        // such as /dev/sda1 gives an empty image and is rejected even if its mount point is
        // remembered.
        const QString image = backingImageOf(mount.source);
        QMutexLocker lock(&registry().mutex);
        return !image.isEmpty() && registry().images.contains(image);
    }
    QMutexLocker lock(&registry().mutex);
    return registry().mountPoints.contains(mount.path);
}

std::shared_ptr<platform::MountedVolumeList> confinedSystemVolumeList()
{
    return std::make_shared<ConfinedVolumeList>(platform::makeSystemImplementation<platform::MountedVolumeList>());
}

} // namespace test_volumes
