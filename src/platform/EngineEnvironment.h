#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

#include <optional>

namespace platform {

// What this machine offers the NTFS engine: the folders its executables may live in, the
// file-system layers it could run over, and who the application runs as.
class EngineEnvironment {
public:
    virtual ~EngineEnvironment() = default;

    // The application's own resource folder (<application folder>/../share/brindleaf), when
    // it exists.
    virtual std::optional<QString> resourceFolder() const = 0;
    // A regular file (links followed) that this process may execute.
    virtual bool isExecutableFile(const QString& path) const = 0;
    // The user-space file-system layer: the FUSE device exists.
    virtual bool hasFuseDevice() const = 0;
    // The kernel's own NTFS driver (ntfs3) is loaded, built in, or installed as a module.
    virtual bool hasKernelNTFSDriver() const = 0;
    // The folder the user's volumes are mounted under: /media/<user>.
    virtual QString volumesFolder() const = 0;
    // The application process's real user and group ids.
    virtual unsigned realUserId() const = 0;
    virtual unsigned realGroupId() const = 0;

    static std::shared_ptr<EngineEnvironment> shared() { return PlatformSlot<EngineEnvironment>::get(); }
    static void install(std::shared_ptr<EngineEnvironment> e)
    {
        PlatformSlot<EngineEnvironment>::install(std::move(e));
    }
};

} // namespace platform
