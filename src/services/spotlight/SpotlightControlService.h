#pragma once

#include <QString>

// Switches the desktop search indexing of a volume off and on through a marker file at the
// volume's root. Single file operations, fine on the GUI thread; no mutable state.
class SpotlightControlService {
public:
    static SpotlightControlService& shared();
    SpotlightControlService(const SpotlightControlService&) = delete;
    SpotlightControlService& operator=(const SpotlightControlService&) = delete;

    // True when the marker exists directly in the folder at mountPath.
    bool isIndexingDisabled(const QString& mountPath) const;

    // Creates (disabled = true) or removes the marker. True when the marker's presence now
    // matches the wanted state as far as the operation could tell.
    bool setIndexingDisabled(bool disabled, const QString& mountPath) const;

    const QString markerFileName = QStringLiteral(".metadata_never_index");

private:
    SpotlightControlService() = default;
};
