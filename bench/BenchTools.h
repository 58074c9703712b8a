#pragma once

// The tools benchmarks set up their own volumes with, and how they run them.

#include "platform/ProcessRunner.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace bench {

inline const QString kMkfsExfat = QStringLiteral("/usr/sbin/mkfs.exfat");
inline const QString kMkfsExt4 = QStringLiteral("/usr/sbin/mkfs.ext4");
inline const QString kMountExfat = QStringLiteral("/usr/sbin/mount.exfat-fuse");

// Runs a tool of the benchmark's own set-up (argument vector, no shell), its output captured.
inline bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
                std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const auto result = platform::ProcessRunner::shared()->run({.program = program,
                                                                .arguments = arguments,
                                                                .timeout = timeout,
                                                                .captureOutput = true,
                                                                .mergeStandardError = true,
                                                                .cLocale = true});
    if (output)
        *output = QString::fromUtf8(result.standardOutput).trimmed();
    return result.succeeded();
}

} // namespace bench
