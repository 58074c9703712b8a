#pragma once

#include "platform/MountedVolumeList.h"

#include <QString>

#include <memory>

// What the tests of this process made: the images of their loop devices and the folders
// they mounted them on. A monitor run by a test sees only these, so its eject-all, its
// sleep road and its stale-mount clean-up can never reach another program's drive, however
// many volumes the machine has mounted beside the test.
namespace test_volumes {

void rememberImage(const QString& imagePath);
void forgetImage(const QString& imagePath);
void rememberMountPoint(const QString& mountPoint);
void forgetMountPoint(const QString& mountPoint);

// A volume of the machine a test looks at without acting on it (the system's root, to show
// that nothing reaches it): listed while the object lives.
class ScopedLookAt {
public:
    explicit ScopedLookAt(QString mountPoint);
    ~ScopedLookAt();
    ScopedLookAt(const ScopedLookAt&) = delete;
    ScopedLookAt& operator=(const ScopedLookAt&) = delete;

private:
    QString m_mountPoint;
};

// The mount belongs to a test of this process: its device is a loop device backed by one
// of the remembered images, or its path is a remembered mount point.
bool isTestVolume(const platform::VolumeMount& mount);

// The machine's volume list, confined to the tests' own volumes. Installed for every test
// program before any test runs; everything but the listing is the system's own answer.
std::shared_ptr<platform::MountedVolumeList> confinedSystemVolumeList();

} // namespace test_volumes
