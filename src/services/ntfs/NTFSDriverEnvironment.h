#pragma once

#include <QString>

#include <optional>

// A snapshot of what this machine offers the NTFS engine.
struct NTFSDriverEnvironment {
    bool hasFSKitSupport = false;           // the kernel's own NTFS driver is available
    bool hasMacFUSE = false;                // the FUSE device exists
    std::optional<QString> ntfs3gPath;
    std::optional<QString> ntfsfixPath;
    std::optional<QString> goNfsv4Path;     // an NFS-backed FUSE server; normally absent here

    bool isDirectDriverReady() const { return ntfs3gPath.has_value() && (goNfsv4Path.has_value() || hasMacFUSE); }

    bool operator==(const NTFSDriverEnvironment&) const = default;
};
