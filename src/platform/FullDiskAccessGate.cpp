/*
 * Builds the fixed list of guarded paths by joining strings; nothing here checks that one of them
 * exists.
 */
#include "platform/FullDiskAccessGate.h"

namespace platform {

ProtectedFileLocations ProtectedFileLocations::underHome(const QString& home, const QString& systemRoot)
{
    // Shared by the last file and the directory entry, so a systemRoot such as /tmp/r moves both
    // together.
    const QString permissionDatabaseFolder = systemRoot + QStringLiteral("/Library/Application Support/com.apple.TCC");
    return {
        .files = {home + QStringLiteral("/Library/Safari/Bookmarks.plist"),
                  home + QStringLiteral("/Library/Safari/CloudTabs.db"),
                  home + QStringLiteral("/Library/Messages/chat.db"),
                  home + QStringLiteral("/Library/Mail/V10/MailData/Envelope Index"),
                  permissionDatabaseFolder + QStringLiteral("/TCC.db")},
        .directory = permissionDatabaseFolder,
    };
}

} // namespace platform
