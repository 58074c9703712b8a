#pragma once

#include "platform/Workspace.h"

#include <QStringList>

namespace platform {

// Remembers the folders it was asked to open and how often the application was activated.
class RecordingWorkspace final : public Workspace {
public:
    void openFolder(const QString& path) override { openedFolders.append(path); }
    void activateApplication() override { ++activations; }

    QStringList openedFolders;
    int activations = 0;
};

} // namespace platform
