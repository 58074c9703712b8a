/*
 * Converts the prompt mode to its text and back, the reverse by comparing against each mode's own
 * text.
 */
#include "core/model/NotchMountPromptMode.h"

QString rawValue(NotchMountPromptMode mode)
{
    switch (mode) {
    case NotchMountPromptMode::crossPlatformAndNetwork: return QStringLiteral("cross_platform_and_network");
    case NotchMountPromptMode::allExternal: return QStringLiteral("all_external");
    case NotchMountPromptMode::off: break;
    }
    return QStringLiteral("off");
}

std::optional<NotchMountPromptMode> notchMountPromptModeFromRawValue(const QString& raw)
{
    // "off" matches a mode, while an unknown or empty text gives no value, leaving the fallback to
    // the caller.
    for (auto mode : allNotchMountPromptModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}
