#pragma once

#include <array>
#include <cstring>

// The names macOS leaves behind on foreign volumes. They compare as raw file-name bytes,
// because the walk never converts a name it does not keep.
namespace ghost {

// Folders that count only directly under the volume's root; the walk leaves them to the
// root pass and never enters them.
inline constexpr std::array<const char*, 3> kRootJunkDirectories{".Trashes", ".fseventsd", ".TemporaryItems"};

// The index store directly under the root is never entered: it can be huge and holds
// nothing a user put there.
inline constexpr const char* kSpotlightStore = ".Spotlight-V100";

inline bool isRootJunkName(const char* name)
{
    for (const char* junk : kRootJunkDirectories)
        if (std::strcmp(name, junk) == 0)
            return true;
    return false;
}

// ".DS_Store", ".apdisk", or an AppleDouble companion "._" + at least one more character.
inline bool isLeftoverName(const char* name)
{
    if (name[0] != '.')
        return false;
    if (name[1] == '_')
        return name[2] != '\0';
    return std::strcmp(name, ".DS_Store") == 0 || std::strcmp(name, ".apdisk") == 0;
}

} // namespace ghost
