#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Where a platform that guards users' private files behind a privacy permission keeps
// files only a permitted application can open.
struct ProtectedFileLocations {
    QStringList files;  // tried in this order
    QString directory;  // listed when none of the files exists

    // The browser bookmarks and tabs, messages and mail index under home, then the
    // system-wide permission database under systemRoot ("" for the real root).
    static ProtectedFileLocations underHome(const QString& home, const QString& systemRoot = {});
};

// The operating system's "Full Disk Access" privacy permission.
class FullDiskAccessGate {
public:
    virtual ~FullDiskAccessGate() = default;

    // The files that tell whether the permission is held; nothing on a platform without
    // such a permission, where every application counts as permitted.
    virtual std::optional<ProtectedFileLocations> protectedFileLocations() const = 0;
    // Shows the system settings page where the user grants the permission, if any.
    virtual void openSettingsPane() = 0;
    // Shows the application's own file in the file manager, so it can be dragged into
    // the settings page's list.
    virtual void revealApplication() = 0;
    // The application's own file or folder (the application folder where it runs from
    // one), as a drag into the settings page's list would carry it.
    virtual QString applicationLocation() const = 0;

    static std::shared_ptr<FullDiskAccessGate> shared() { return PlatformSlot<FullDiskAccessGate>::get(); }
    static void install(std::shared_ptr<FullDiskAccessGate> g) { PlatformSlot<FullDiskAccessGate>::install(std::move(g)); }
};

} // namespace platform
