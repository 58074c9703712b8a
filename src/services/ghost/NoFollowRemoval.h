#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace ghost {

// Removes the item at relativePath below the open folder rootFd: a file or a link as
// itself (never the link's target), a folder with everything in it. Every folder on the
// way is entered without following a link and must belong to rootFd's file system, so an
// item that was swapped for a link, or a nested mount, is left alone. Returns the bytes the
// item counted (a regular file's size, kUnknownItemBytes for anything else) when it is
// gone, nothing when it could not be removed.
std::optional<qint64> removeItemBeneath(int rootFd, std::string_view relativePath);

} // namespace ghost
