#pragma once

#include "support/LoopVolume.h"

#include "platform/MountTable.h"
#include "platform/ToolTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Real loop volumes and the real disk utility, mounting under this user's volumes folder.
// Whatever a test leaves there (mounts, loop devices, empty mount folders) is taken away
// afterwards, also when the test failed half-way.
class RealVolumeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        volumesFolderExisted = QFileInfo(volumesFolder()).isDir();
        foldersBefore = entriesOfVolumesFolder();
    }

    void TearDown() override
    {
        volumes.clear(); // unmounts everything on them and detaches them
        // Only the empty folders of this test's own volumes go: rmdir never removes anything
        // inside a folder, and other programs may be mounting in the same place.
        for (const auto& name : entriesOfVolumesFolder())
            if (!foldersBefore.contains(name) && name.startsWith(QLatin1String(kLabelPrefix)))
                QDir(volumesFolder()).rmdir(name);
        if (!volumesFolderExisted)
            QDir().rmdir(volumesFolder());
    }

    static QString volumesFolder() { return QStringLiteral("/media/root"); }
    // Every volume label of these tests begins so.
    static constexpr const char* kLabelPrefix = "BLF ";

    LoopVolume* makeVolume(LoopVolume::Kind kind, const QString& label)
    {
        QString error;
        auto volume = LoopVolume::create(kind, label, 32, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        if (!volume)
            return nullptr;
        volumes.push_back(std::move(volume));
        return volumes.back().get();
    }

    // Runs brindleaf-diskutil as the application would.
    static ToolRun diskutil(const QStringList& arguments)
    {
        return runTool(platform::ToolTable::shared()->diskutil, arguments);
    }

    static std::optional<platform::MountEntry> mountAt(const QString& path)
    {
        return platform::MountTable::shared()->entryAt(path);
    }

    // Keeps the folder open, as a shell sitting in it would, until the object goes away.
    struct Holder {
        int fd = -1;
        explicit Holder(const QString& path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY)) {}
        ~Holder() { release(); }
        void release()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    };

    std::vector<std::unique_ptr<LoopVolume>> volumes;

private:
    QSet<QString> entriesOfVolumesFolder() const
    {
        const auto names = QDir(volumesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return QSet<QString>(names.begin(), names.end());
    }

    bool volumesFolderExisted = false;
    QSet<QString> foldersBefore;
};
