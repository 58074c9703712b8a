#pragma once

#include "support/LoopVolume.h"
#include "support/WaitUntil.h"
#include "support/PlatformFixture.h"

#include "monitor/DiskMonitorService.h"
#include "menubar/notch/NotchHUDController.h"
#include "platform/MountTable.h"
#include "platform/VolumePaths.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/RecordingWorkspace.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/permission/PermissionService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <list>

// The disk monitor over the real system: real images on loop devices mounted with their
// FUSE drivers, the real tools (umount, brindleaf-diskutil, sudo, lsof, ntfs-3g), the real
// mount events. Only what would ask a person is replaced: the administrator runner's
// password alert (root's sudo needs no password, it is never shown), the fingerprint
// reader and the keychain, so nothing pops up and nothing is stored; the file manager
// window is only recorded. The notch panel records what it was asked to show instead of
// putting it on screen.
class ReadWriteEjectRealFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        if (LoopVolume::unavailableReason())
            return;
        ASSERT_TRUE(work.isValid());
        suffix = QString::number(QCoreApplication::applicationPid() % 100000);
        createdVolumesFolder = !QFileInfo::exists(platform::volumesFolder());

        passwordPrompt = std::make_shared<platform::ScriptedPasswordPrompt>(
            QList<std::optional<QString>>(20, QStringLiteral("not-needed-by-root")));
        platform::PasswordPrompt::install(passwordPrompt);
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        platform::PrivilegedCommandLog::install(std::make_shared<platform::InMemoryPrivilegedCommandLog>());
        workspace = std::make_shared<platform::RecordingWorkspace>();
        platform::Workspace::install(workspace);
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PermissionService::resetSharedForTesting();

        NotchHUDController::resetSharedForTesting(std::make_shared<NeverScheduler>());
        QObject::connect(&NotchHUDController::shared(), &NotchHUDController::contentChanged, [this] {
            if (const auto& content = NotchHUDController::shared().content())
                hudContents.append(*content);
        });
    }

    void TearDown() override
    {
        monitor.reset();
        for (auto& holder : holders) {
            holder.kill();
            holder.waitForFinished(5000);
        }
        holders.clear();
        for (auto& volume : volumes)
            volume.reset(); // unmounts every mount of its device and detaches it
        for (const QString& path : foldersToRemove)
            QDir().rmdir(path);
        if (createdVolumesFolder)
            QDir().rmdir(platform::volumesFolder());
        NotchHUDController::resetSharedForTesting();
        PermissionService::resetSharedForTesting();
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PlatformFixture::TearDown();
    }

    LoopVolume* makeVolume(LoopVolume::Kind kind, const QString& label)
    {
        QString error;
        auto volume = LoopVolume::create(kind, label, 64, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        volumes.push_back(std::move(volume));
        return volumes.back().get();
    }

    QString mountAt(LoopVolume* volume, const QString& folderName, bool readOnly = false)
    {
        const QString path = work.path() + QLatin1Char('/') + folderName;
        QString error;
        EXPECT_TRUE(volume->mount(path, readOnly, &error)) << error.toStdString();
        return path;
    }

    void startMonitor()
    {
        monitor = std::make_unique<DiskMonitorService>();
        monitor->setAnnouncer(NotchHUDController::announcerResolver());
        QObject::connect(monitor.get(), &DiskMonitorService::statusToastKindChanged, monitor.get(), [this] {
            if (monitor->statusToast())
                toasts.append(*monitor->statusToast());
        });
    }

    std::optional<DiskVolume> listedAt(const QString& path) const
    {
        for (const auto& volume : monitor->volumes())
            if (volume.mountPoint == path)
                return volume;
        return std::nullopt;
    }

    // Waits for the operation, then lets queued toasts and mount events arrive.
    template <typename T>
    static void finish(QCoro::Task<T>&& task)
    {
        QCoro::waitFor(std::move(task));
        waitUntil([] { return false; }, 300);
    }

    // The device's mounts as the kernel lists them: mount point and whether it is read-only.
    static QList<std::pair<QString, bool>> mountsOf(const LoopVolume& volume)
    {
        QList<std::pair<QString, bool>> mounts;
        for (const auto& entry : platform::MountTable::shared()->entries())
            if (entry.source == volume.devicePath())
                mounts.append({entry.mountPoint, entry.readOnly});
        return mounts;
    }

    static bool writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // "sleep 1000" with its working directory on the volume, as a shell left open there.
    QProcess& holdWorkingDirectory(const QString& path)
    {
        auto& process = holders.emplace_back();
        process.setWorkingDirectory(path);
        process.start(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("1000")});
        EXPECT_TRUE(process.waitForStarted(5000));
        return process;
    }

    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/brindleaf-eject-XXXXXX")};
    QString suffix;
    bool createdVolumesFolder = false;
    std::shared_ptr<platform::ScriptedPasswordPrompt> passwordPrompt;
    std::shared_ptr<platform::RecordingWorkspace> workspace;
    std::unique_ptr<DiskMonitorService> monitor;
    QStringList toasts;
    QList<NotchHUDContent> hudContents;
    QStringList foldersToRemove;
    std::vector<std::unique_ptr<LoopVolume>> volumes;
    std::list<QProcess> holders; // ended first, before the volumes go

private:
    class NeverScheduler final : public Scheduler {
    public:
        std::shared_ptr<Pending> schedule(std::chrono::milliseconds, std::function<void()>) override
        {
            return std::make_shared<Never>();
        }

    private:
        struct Never final : Pending {
            void cancel() override {}
        };
    };
};
