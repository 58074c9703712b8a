/*
 * Declares the mount states of a volume and their conversion to and from text.
 */
#pragma once

#include <QString>

#include <optional>

enum class VolumeMountState { mountedReadWrite, mountedReadOnly, dirtyLocked, unmounted };

QString rawValue(VolumeMountState state);
std::optional<VolumeMountState> volumeMountStateFromRawValue(const QString& raw);
