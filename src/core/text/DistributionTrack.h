/*
 * Defines the distribution tracks and their text conversion.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class DistributionTrack { direct, appStore };

// The lookup from text walks this list, so a track left out could be written but not read back.
inline constexpr std::array<DistributionTrack, 2> allDistributionTracks{DistributionTrack::direct,
                                                                       DistributionTrack::appStore};

// Administrator operations are offered on every edition.
inline constexpr bool supportsPrivilegedDiskOperations = true;

QString rawValue(DistributionTrack track);
std::optional<DistributionTrack> distributionTrackFromRawValue(const QString& raw);
