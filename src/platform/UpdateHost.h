#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QUrl>

namespace platform {

// What the self-updater needs of the machine it runs on: where the running application
// folder is, whether it may be replaced in place, a private folder for downloads and the
// install script, opening a web page or a file, and ending the process.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    // A folder only this user can enter (mode 0700), created when missing; empty when no
    // such folder can be made (another owner, a link in its place, a file system that
    // refuses). Never the shared temporary folder itself.
    virtual QString privateTemporaryFolder() = 0;
    // The application folder ("<...>/Brindleaf.app") the running executable lives in
    // ("<folder>/bin/<executable>"); empty when the executable lives anywhere else.
    virtual QString runningApplicationFolder() const = 0;
    // The path lies where the system mounts drives or images (/media, /run/media, /mnt).
    virtual bool isInVolumesFolder(const QString& path) const = 0;
    // This user may create and remove entries in the folder.
    virtual bool isWritableFolder(const QString& path) const = 0;
    // Hands a web page to the browser or a file to the desktop's handler. Returns at once.
    virtual void openUrl(const QUrl& url) = 0;
    virtual qint64 processId() const = 0;
    // Ends the process with the status (the updater hands over to its install script).
    virtual void exitProcess(int status) = 0;

    static std::shared_ptr<UpdateHost> shared() { return PlatformSlot<UpdateHost>::get(); }
    static void install(std::shared_ptr<UpdateHost> h) { PlatformSlot<UpdateHost>::install(std::move(h)); }
};

} // namespace platform
