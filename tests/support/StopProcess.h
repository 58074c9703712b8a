#pragma once

#include <QProcess>

// Ends a helper process a test started: asked to stop first, killed if it has not within
// `graceMs`, and waited for either way, so nothing of the test outlives it.
inline void stopProcess(QProcess& process, int graceMs = 3000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
