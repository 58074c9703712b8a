/*
 * Declares the prompt modes and their conversion to and from text.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class NotchMountPromptMode { crossPlatformAndNetwork, allExternal, off };

/* The reverse lookup walks this array, so a new mode must be added here too. */
inline constexpr std::array<NotchMountPromptMode, 3> allNotchMountPromptModes{
    NotchMountPromptMode::crossPlatformAndNetwork, NotchMountPromptMode::allExternal, NotchMountPromptMode::off};

QString rawValue(NotchMountPromptMode mode);
std::optional<NotchMountPromptMode> notchMountPromptModeFromRawValue(const QString& raw);
