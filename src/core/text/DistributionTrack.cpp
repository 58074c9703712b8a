/*
 * Converts a distribution track to its stored text and back, with an empty result for text that
 * matches neither track.
 */
#include "core/text/DistributionTrack.h"

QString rawValue(DistributionTrack track)
{
    return track == DistributionTrack::direct ? QStringLiteral("direct") : QStringLiteral("mas");
}

std::optional<DistributionTrack> distributionTrackFromRawValue(const QString& raw)
{
    for (auto track : allDistributionTracks)
        if (rawValue(track) == raw)
            return track;
    return std::nullopt;
}
