/*
 * Recognises a file manager by comparing two names of the process with a fixed list, ignoring
 * case.
 */
#include "platform/ProcessInspector.h"

#include <QFileInfo>

#include <array>

namespace platform {

bool ProcessIdentity::isDesktopFileManager() const
{
    static constexpr std::array<const char*, 6> fileManagers{"nautilus", "nemo", "caja",
                                                             "dolphin", "thunar", "pcmanfm"};
    const QString executableName = QFileInfo(executablePath).fileName();
    for (const char* manager : fileManagers) {
        const QLatin1String candidate(manager);
        // Either name is enough, but it must match whole: "Nautilus" counts, "nautilus-desktop"
        // does not. With an empty path, the process name alone decides.
        if (name.compare(candidate, Qt::CaseInsensitive) == 0
            || executableName.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace platform
