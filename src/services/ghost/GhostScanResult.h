#pragma once

#include <QString>
#include <QStringList>

// The leftover items found on a volume: the root folders that exist come first, then the
// items in the order the walk met them.
struct GhostScanResult {
    QStringList fileURLs; // absolute paths of the items, as the scan reached them
    qint64 totalBytes = 0;

    qsizetype count() const { return fileURLs.size(); }
};

// What a clean removed.
struct GhostCleanResult {
    int deletedCount = 0;
    qint64 freedBytes = 0;
};
