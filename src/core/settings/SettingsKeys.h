/*
 * Names the user-defaults entries that AppSettings loads at creation and writes in its setters.
 * Changing a string here leaves the values already stored under the former name unread.
 */
#pragma once

// The user-defaults keys of the stored settings.
namespace SettingsKeys {
inline constexpr const char* language = "bf.language";
inline constexpr const char* distributionTrack = "bf.distributionTrack";
inline constexpr const char* autoMountNTFSReadWrite = "bf.autoMountNTFSReadWrite";
inline constexpr const char* autoCleanGhostOnEject = "bf.autoCleanGhostOnEject";
inline constexpr const char* preventNetworkDSStores = "bf.preventNetworkDSStores";
inline constexpr const char* sleepGuardEnabled = "bf.sleepGuardEnabled";
inline constexpr const char* launchAtLogin = "bf.launchAtLogin";
inline constexpr const char* showInternalDrives = "bf.showInternalDrives";
inline constexpr const char* notchMountPromptMode = "bf.notchMountPromptMode";
// Written together with notchMountPromptMode; AppSettings reads it only when that key is absent.
inline constexpr const char* notchHUDEnabled = "bf.notchHUDEnabled";
inline constexpr const char* trustedAutoMountKeys = "bf.trustedAutoMountKeys";
} // namespace SettingsKeys
