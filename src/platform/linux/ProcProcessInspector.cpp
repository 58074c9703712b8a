#include "platform/ProcessInspector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel cuts a process's name to this many characters.
constexpr qsizetype kKernelNameLimit = 15;

QString procPath(qint32 pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The target of one of /proc's magic links; nothing when it cannot be read.
std::optional<QString> linkTarget(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(encoded.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (length < 0)
            return std::nullopt;
        if (length < buffer.size())
            return QFile::decodeName(buffer.left(length));
        buffer.resize(buffer.size() * 2);
    }
}

QString withoutDeletedMark(QString path)
{
    static const QLatin1String mark(" (deleted)");
    if (path.endsWith(mark))
        path.chop(mark.size());
    return path;
}

// The file-backed mappings of /proc/<pid>/maps: the sixth column, when it is a path.
QStringList mappedFiles(qint32 pid)
{
    QFile maps(procPath(pid, "maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // address perms offset device inode, then the path after a run of blanks
        qsizetype position = 0;
        for (int field = 0; field < 5 && position >= 0; ++field) {
            position = line.indexOf(' ', position);
            if (position >= 0)
                while (position < line.size() && line.at(position) == ' ')
                    ++position;
        }
        if (position < 0 || position >= line.size() || line.at(position) != '/')
            continue;
        const QString path = QFile::decodeName(line.mid(position));
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

class ProcProcessInspector final : public ProcessInspector {
public:
    std::optional<ProcessIdentity> identity(qint32 pid) const override
    {
        if (pid < 1)
            return std::nullopt;
        QFile comm(procPath(pid, "comm"));
        if (!comm.open(QIODevice::ReadOnly))
            return std::nullopt;
        ProcessIdentity identity;
        identity.name = QString::fromUtf8(comm.readAll()).trimmed();
        identity.executablePath = withoutDeletedMark(linkTarget(procPath(pid, "exe")).value_or(QString()));
        // A long name is cut short by the kernel; the executable still has it whole.
        const QString executableName = QFileInfo(identity.executablePath).fileName();
        if (identity.name.size() == kKernelNameLimit && executableName.startsWith(identity.name))
            identity.name = executableName;
        return identity;
    }

    std::optional<QStringList> heldPaths(qint32 pid) const override
    {
        if (pid < 1)
            return std::nullopt;
        // Listing the descriptors needs the same right as reading them; without it the
        // holdings are unknown rather than empty.
        QDir descriptors(procPath(pid, "fd"));
        if (!descriptors.exists() || !descriptors.isReadable())
            return std::nullopt;
        const QStringList entries = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        QStringList paths;
        const auto take = [&paths](const std::optional<QString>& target) {
            if (target && target->startsWith(QLatin1Char('/')))
                paths.append(*target);
        };
        take(linkTarget(procPath(pid, "cwd")));
        take(linkTarget(procPath(pid, "root")));
        take(linkTarget(procPath(pid, "exe")));
        for (const QString& entry : entries)
            take(linkTarget(descriptors.filePath(entry)));
        paths += mappedFiles(pid);

        // The process may have ended while it was being read.
        if (!QFileInfo::exists(procPath(pid, "comm")))
            return std::nullopt;
        return paths;
    }

    bool sendSignal(qint32 pid, ProcessSignal signal) override
    {
        if (pid < 1)
            return false;
        const int number = signal == ProcessSignal::kill ? SIGKILL : SIGTERM;
        return ::kill(static_cast<pid_t>(pid), number) == 0;
    }
};

} // namespace

template <>
std::shared_ptr<ProcessInspector> makeSystemImplementation<ProcessInspector>()
{
    return std::make_shared<ProcProcessInspector>();
}

} // namespace platform
