/*
 * Converts mount states to short text tokens and back. The reverse lookup runs the states through
 * rawValue(), so both directions share one spelling.
 */
#include "core/model/VolumeMountState.h"

#include <array>

QString rawValue(VolumeMountState state)
{
    switch (state) {
    case VolumeMountState::mountedReadWrite: return QStringLiteral("rw");
    case VolumeMountState::mountedReadOnly: return QStringLiteral("ro");
    case VolumeMountState::dirtyLocked: return QStringLiteral("dirty");
    case VolumeMountState::unmounted: break;
    }
    // Also reached by a value outside the enumerators, so the function still returns a token then.
    return QStringLiteral("unmounted");
}

std::optional<VolumeMountState> volumeMountStateFromRawValue(const QString& raw)
{
    static constexpr std::array states{VolumeMountState::mountedReadWrite, VolumeMountState::mountedReadOnly,
                                       VolumeMountState::dirtyLocked, VolumeMountState::unmounted};
    for (auto state : states)
        if (rawValue(state) == raw)
            return state;
    return std::nullopt;
}
