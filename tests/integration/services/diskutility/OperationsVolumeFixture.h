#pragma once

#include "platform/MountTable.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "platform/linux/BlockDeviceInfo.h"
#include "services/diskutility/DiskUtilityService.h"
#include "support/LoopVolume.h"
#include "support/PlatformFixture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

// Real volumes on loop devices, changed through the real disk utility (brindleaf-diskutil,
// built beside this test program). Every volume and every mount folder the disk utility made
// under the volumes folder is gone again when the test ends, also after a failure. The
// administrator runner answers with a scripted password (root's sudo needs none), so no
// alert, fingerprint reader or keychain is touched.
class OperationsVolumeFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        prompt = std::make_shared<platform::ScriptedPasswordPrompt>(
            QList<std::optional<QString>>{QStringLiteral("unused"), QStringLiteral("unused"), QStringLiteral("unused")});
        platform::PasswordPrompt::install(prompt);
        platform::PrivilegedCommandLog::install(std::make_shared<platform::InMemoryPrivilegedCommandLog>());
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        suffix = QString::number(::getpid() % 10000);
    }

    void TearDown() override
    {
        for (auto& volume : volumes)
            releaseMounts(*volume);
        volumes.clear();
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PlatformFixture::TearDown();
    }

    static QString diskutil() { return platform::ToolTable::shared()->diskutil; }

    // A new volume, mounted by the disk utility in the volumes folder as the system would.
    LoopVolume* makeMountedVolume(LoopVolume::Kind kind, const QString& label)
    {
        QString error;
        auto volume = LoopVolume::create(kind, label, 64, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        if (!volume)
            return nullptr;
        volumes.push_back(std::move(volume));
        LoopVolume* made = volumes.back().get();
        const ToolRun mounted = runTool(diskutil(), {QStringLiteral("mount"), made->devicePath()});
        EXPECT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        rememberMounts(*made);
        return made;
    }

    // The record the monitor would list for the volume.
    DiskVolume recordOf(const LoopVolume& volume, FileSystemFormat fileSystem, const QString& name)
    {
        rememberMounts(volume);
        const QStringList points = volume.currentMountPoints();
        return DiskVolume({.id = QStringLiteral("phys-") + volume.kernelName() + QLatin1Char('-') + name,
                           .bsdName = volume.kernelName(),
                           .name = name,
                           .fileSystem = fileSystem,
                           .mountPoint = points.isEmpty() ? std::nullopt : std::optional(points.first()),
                           .totalBytes = 64 * 1024 * 1024,
                           .isExternal = true,
                           .mountState = VolumeMountState::mountedReadWrite});
    }

    // What the device now carries, read from the device itself.
    static std::optional<QString> labelOf(const LoopVolume& volume)
    {
        const auto info = platform::blockDeviceInfo(volume.devicePath());
        return info ? info->label : std::nullopt;
    }
    static std::optional<QString> typeOf(const LoopVolume& volume)
    {
        const auto info = platform::blockDeviceInfo(volume.devicePath());
        return info ? info->type : std::nullopt;
    }

    void rememberMounts(const LoopVolume& volume)
    {
        for (const QString& point : volume.currentMountPoints())
            if (!mountFolders.contains(point))
                mountFolders.append(point);
    }

    // Unmounts what is still mounted from the volume and removes the empty folders the disk
    // utility made for it.
    void releaseMounts(LoopVolume& volume)
    {
        rememberMounts(volume);
        volume.unmountAll();
        for (const QString& folder : std::as_const(mountFolders))
            if (platform::isInVolumesFolder(folder) && !platform::MountTable::shared()->entryAt(folder))
                QDir().rmdir(folder);
    }

    static ServiceResult<QString> rename(const DiskVolume& volume, const QString& name)
    {
        return QCoro::waitFor(DiskUtilityService::shared().renameVolume(volume, name));
    }
    static ServiceResult<QString> format(const DiskVolume& volume, FileSystemFormat target, const QString& name)
    {
        return QCoro::waitFor(DiskUtilityService::shared().formatExternalVolume(volume, target, name));
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        QFile back(path);
        return back.open(QIODevice::ReadOnly) && back.readAll() == bytes;
    }

    QString suffix; // keeps the labels of concurrent test runs apart
    std::shared_ptr<platform::ScriptedPasswordPrompt> prompt;
    std::vector<std::unique_ptr<LoopVolume>> volumes;
    QStringList mountFolders;
};
