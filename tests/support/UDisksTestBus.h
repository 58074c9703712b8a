#pragma once

#include "support/LoopVolume.h"

#include "platform/MountTable.h"
#include "platform/UDisksClient.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A real UDisks2, with real polkit and udev, on a private system bus inside a private mount
// and network namespace (udisks-test-bus.sh does the work). It is started at the first test
// of a test program that asks for it and stopped when the program ends. Inside, the user
// allowedUser may do whatever UDisks2 offers (a polkit rule says so, as a desktop's rules do
// for its active user) and otherUser nothing. What the daemons mount exists only inside the
// namespace, and udev there handles only the loop devices of this stack's own images.
class UDisksTestBus {
public:
    static constexpr const char* allowedUser = "bftest";
    static constexpr const char* otherUser = "bfother";

    // The stack of this test program, or nullptr with the reason in *whyNot; *pieceMissing
    // tells a machine without a piece the stack needs (root, a package) from a stack that
    // failed to start.
    static UDisksTestBus* shared(QString* whyNot, bool* pieceMissing = nullptr);

    ~UDisksTestBus();
    UDisksTestBus(const UDisksTestBus&) = delete;
    UDisksTestBus& operator=(const UDisksTestBus&) = delete;

    QString busAddress() const;
    const QString& stateFolder() const { return m_state; }
    qint64 namespacePid() const { return m_namespacePid; }

    // Runs a program inside the namespace as user (one of the two above, or "root"), with
    // the private bus as its system bus. Output and errors come back together.
    ToolRun runAs(const QString& user, const QString& program, const QStringList& arguments,
                  int timeoutMs = 120000) const;

    // The namespace's mount table.
    QList<platform::MountEntry> mounts() const;
    std::optional<platform::MountEntry> mountAt(const QString& mountPoint) const;
    QStringList mountPointsOf(const QString& devicePath) const;

    // The daemon's view of a block device, asked over the private bus.
    std::optional<platform::UDisksBlock> block(const QString& kernelName) const;

    // The loop device (if any) that holds one of this stack's images.
    std::optional<QString> loopDeviceOf(const QString& imagePath) const;

private:
    UDisksTestBus() = default;
    struct StartFailure {
        QString reason;
        bool pieceMissing = false;
    };
    std::optional<StartFailure> start();
    void stop();

    QString m_state;
    qint64 m_namespacePid = 0;
    std::shared_ptr<platform::UDisksClient> m_client;
};

// A file-system image in the stack's image folder on a loop device that the daemon knows.
// Whatever is left of it (mounts in the namespace, the loop device, the image) goes with the
// object, also after a failed test.
class UDisksTestVolume {
public:
    static std::unique_ptr<UDisksTestVolume> create(UDisksTestBus& bus, LoopVolume::Kind kind, const QString& label,
                                                    QString* error, int sizeMiB = 64);
    ~UDisksTestVolume();

    const QString& devicePath() const { return m_devicePath; } // "/dev/loop3"
    QString kernelName() const { return m_devicePath.section(QLatin1Char('/'), -1); }
    const QString& imagePath() const { return m_imagePath; }
    // The image still sits on a loop device.
    bool isAttached() const { return m_bus.loopDeviceOf(m_imagePath).has_value(); }

private:
    explicit UDisksTestVolume(UDisksTestBus& bus) : m_bus(bus) {}
    UDisksTestBus& m_bus;
    QString m_imagePath;
    QString m_devicePath;
};

// Gives the test the stack as `name`; skips the test with the reason where a piece is
// missing here, and fails it where the stack did not start although everything is there.
#define UDISKS_TEST_BUS_OR_SKIP(name)                                                          \
    QString name##WhyNot;                                                                      \
    bool name##PieceMissing = false;                                                           \
    UDisksTestBus* const name = UDisksTestBus::shared(&name##WhyNot, &name##PieceMissing);     \
    if (!name && name##PieceMissing)                                                           \
        GTEST_SKIP() << "needs a private UDisks2: " << name##WhyNot.toStdString();             \
    if (!name)                                                                                 \
    FAIL() << "the private UDisks2 did not start: " << name##WhyNot.toStdString()
