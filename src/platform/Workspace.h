#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

namespace platform {

// The desktop's file manager and the application's own windows.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens a file-manager window on the folder (nothing selected). Returns at once.
    virtual void openFolder(const QString& path) = 0;
    // Brings the application's windows to the front.
    virtual void activateApplication() = 0;

    static std::shared_ptr<Workspace> shared() { return PlatformSlot<Workspace>::get(); }
    static void install(std::shared_ptr<Workspace> w) { PlatformSlot<Workspace>::install(std::move(w)); }
};

} // namespace platform
