#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first open file on a mount in the open-files lister's field output.
struct LsofOpenFile {
    qint32 pid = 0;
    std::optional<QString> command; // the last command line ("c") seen before the file
    QString path;

    bool operator==(const LsofOpenFile&) const = default;
};

// Reads the output of "lsof -F pcn": one field per line, its letter first. The current
// process id and command carry over until replaced; the first name ("n") on the mount
// that belongs to a process other than ownPid is the answer. Output that is empty or not
// UTF-8 gives nothing.
std::optional<LsofOpenFile> firstOpenFileOnMount(const QByteArray& output, const QString& mountPoint,
                                                 qint32 ownPid);
