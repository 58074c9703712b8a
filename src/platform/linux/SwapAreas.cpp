/*
 * Lists the kernel's active swap areas and tells whether a block device is one of them. Devices
 * are compared by number, so another node or link for the same device still matches.
 */
#include "platform/linux/SwapAreas.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

QString unescapeKernelTableField(const QString& field)
{
    QByteArray out;
    const QByteArray raw = QFile::encodeName(field);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // For \040 the three digits are read as octal 32, a blank; i then skips them. A backslash
        // without a valid code after it is kept as it is.
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            bool ok = false;
            const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QFile::decodeName(out);
}

std::optional<QStringList> activeSwapAreas()
{
    QFile swaps(QStringLiteral("/proc/swaps"));
    if (!swaps.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList areas;
    const auto lines = QString::fromUtf8(swaps.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line holds the column titles.
    for (const QString& line : lines.mid(1)) {
        const QString path = unescapeKernelTableField(line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
        if (!path.isEmpty())
            areas.append(path);
    }
    return areas;
}

bool isActiveSwapDevice(quint64 deviceNumber)
{
    for (const QString& area : activeSwapAreas().value_or(QStringList{})) {
        struct stat info {};
        // A swap file fails the S_ISBLK test, so the disk it lies on is not reported here.
        if (::stat(QFile::encodeName(area).constData(), &info) == 0 && S_ISBLK(info.st_mode)
            && info.st_rdev == deviceNumber)
            return true;
    }
    return false;
}

} // namespace platform
