#pragma once

#include "core/model/BlockingProcessInfo.h"

#include <QString>

#include <optional>

// Names the process that keeps a volume busy after an eject failed, and ends it on the
// user's request. Stateless; both calls block their thread and are safe from any thread.
class ProcessBlockerService final {
public:
    static ProcessBlockerService& shared();

    // The first process (other than this one) that the open-files lister finds holding a
    // file, or its working directory, on the volume mounted at mountPoint. The lister is
    // stopped after timeoutSeconds; what it wrote until then still counts. Nothing when the
    // path does not exist, the lister cannot run or it names no such process.
    std::optional<BlockingProcessInfo> findBlockingProcess(const QString& mountPoint, double timeoutSeconds) const;

    // Ends a blocker found earlier on the volume at mountPoint: a polite request first, a
    // forced end when the request cannot be delivered. This application and the desktop's
    // file manager are left alone. So is a process that no longer holds anything on that
    // volume: the blocker may be minutes old and its id may by now be another program's.
    // True when the process was left alone for one of those reasons or a signal was
    // delivered; false when nothing could be delivered or its holdings could not be read.
    bool terminateBlockingProcess(const BlockingProcessInfo& blocker, const QString& mountPoint) const;

private:
    ProcessBlockerService() = default;

    QString resolveFriendlyAppName(qint32 pid, const QString& fallback) const;
};
