#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// The folder grants of the store edition: before the drive tools touch a volume's files
// there, the user picks the volume's folder once; the grant is remembered under the
// user-defaults key "bf.securityScopedBookmarks.v1" (mount path -> the granted folder's
// path as bytes) so later launches need not ask again. A grant counts while its path
// still names a folder. The direct edition needs no grant. GUI thread only.
class SandboxBookmarkService {
public:
    static inline const QString storageKey = QStringLiteral("bf.securityScopedBookmarks.v1");

    static SandboxBookmarkService& shared();
    // Drops the shared instance and with it the grants used in this process. Only for tests.
    static void resetSharedForTesting();

    // True when the volume may be used; may show the modal folder dialog.
    bool ensureAccess(const DiskVolume& volume, DistributionTrack track, AppLanguage lang);
    // True for the direct edition, else when access to the mount path was started in this
    // process or a stored grant for it still holds. Shows nothing, changes nothing.
    bool hasAccess(const QString& mountPath, DistributionTrack track);

private:
    SandboxBookmarkService() = default;
    friend struct std::default_delete<SandboxBookmarkService>;

    std::optional<QString> restoreBookmark(const QString& mountPath) const;
    static void storeBookmark(const QString& mountPath, const QString& folder);

    // Mount path -> the folder this process was granted for it; never emptied.
    QMap<QString, QString> m_activeAccessedURLs;
};
