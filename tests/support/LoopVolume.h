#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A real file-system image attached to a loop device, for tests that need what a user's
// drive gives: a kernel block device, a real mount table entry and a FUSE driver. Every
// mount and the loop device are undone when the object goes away, also after a failed test.
class LoopVolume {
public:
    enum class Kind { ntfs, exfat, fat32 };

    // Why real devices cannot be used here (not root, no loop control, no FUSE, a tool
    // missing), or nothing when they can.
    static std::optional<QString> unavailableReason();

    // Makes an image of sizeMiB with the given label and attaches it. nullptr (with the
    // reason in *error) when any step fails.
    static std::unique_ptr<LoopVolume> create(Kind kind, const QString& label, int sizeMiB = 64,
                                              QString* error = nullptr);
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    Kind kind() const { return m_kind; }
    const QString& imagePath() const { return m_imagePath; }
    QString devicePath() const { return m_devicePath; }    // "/dev/loop3"
    QString kernelName() const;                           // "loop3"
    bool isAttached() const { return !m_devicePath.isEmpty(); }

    // Mounts with the file system's FUSE driver (these kernels have none of their own) at
    // mountPoint, created when missing. Returns false with the driver's words in *error.
    bool mount(const QString& mountPoint, bool readOnly = false, QString* error = nullptr);
    // Unmounts every mount of this device that is still in the mount table.
    void unmountAll();
    // Detaches the loop device (unmounting first); attach() brings the same image back,
    // usually under another loop name.
    void detach();
    bool attach(QString* error = nullptr);

    // The mount points of this device as the kernel's mount table lists them now.
    QStringList currentMountPoints() const;

    // From now on the volume stands for another program's drive: a monitor run by a test
    // no longer sees it (see TestVolumeConfinement.h). It is still cleaned up at the end.
    void behaveAsAnotherProgramsVolume();

private:
    LoopVolume() = default;
    bool stillOwnsDevice() const;

    Kind m_kind = Kind::exfat;
    QString m_imagePath;
    QString m_devicePath;
    QStringList m_createdMountPoints;
    bool m_isAnotherProgramsVolume = false;
};

// Skips the current test, with its reason, where real devices cannot be used.
#define SKIP_WITHOUT_REAL_DEVICES()                                                    \
    do {                                                                               \
        if (auto reason = LoopVolume::unavailableReason())                             \
            GTEST_SKIP() << "needs real loop devices: " << reason->toStdString();      \
    } while (false)

// Runs a tool for a test's own set-up (argument vector, no shell); output captured.
struct ToolRun {
    int exitStatus = -1;
    QString output;
};
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);
