#pragma once

#include "platform/UpdateHost.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace platform {

// An update host with a chosen private folder and application folder that records the
// pages and files it was asked to open and the exit it was asked for, without exiting.
class FakeUpdateHost final : public UpdateHost {
public:
    QString privateTemporaryFolder() override { return temporaryFolder; }
    QString runningApplicationFolder() const override { return applicationFolder; }
    bool isInVolumesFolder(const QString& path) const override
    {
        return path.startsWith(QStringLiteral("/media/")) || path.startsWith(QStringLiteral("/mnt/"))
            || path.startsWith(QStringLiteral("/run/media/"));
    }
    bool isWritableFolder(const QString& path) const override { return !readOnlyFolders.contains(path); }
    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    qint64 processId() const override { return pid; }
    void exitProcess(int status) override { exitStatus = status; }

    QString temporaryFolder;
    QString applicationFolder;
    QStringList readOnlyFolders;
    qint64 pid = 4242;
    QList<QUrl> openedUrls;
    std::optional<int> exitStatus;
};

} // namespace platform
