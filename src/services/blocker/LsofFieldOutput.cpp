/*
 * Walks the lister's lines once, remembering the latest process id and command until a name line
 * completes a match. Lines that start with any other letter are skipped.
 */
#include "services/blocker/LsofFieldOutput.h"

#include "platform/VolumePaths.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// Process ids are positive decimal numbers; anything else leaves the current id in force
// (0 or a negative id would stand for a whole group of processes if it were signalled).
std::optional<qint32> processId(QStringView value)
{
    if (value.isEmpty())
        return std::nullopt;
    // Checked by hand because toInt alone would also accept a sign, as in "+12".
    for (QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int pid = value.toInt(&ok, 10);
    // Digits can still overflow: 9999999999 fails the conversion and is rejected like 0.
    if (!ok || pid < 1)
        return std::nullopt;
    return pid;
}

} // namespace

std::optional<LsofOpenFile> firstOpenFileOnMount(const QByteArray& output, const QString& mountPoint,
                                                 qint32 ownPid)
{
    if (output.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(output);
    if (decoder.hasError())
        return std::nullopt;

    std::optional<qint32> currentPid;
    std::optional<QString> currentCommand;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QChar field = line.at(0);
        const QStringView value = QStringView(line).mid(1);
        if (field == QLatin1Char('p')) {
            if (auto pid = processId(value))
                currentPid = pid;
        } else if (field == QLatin1Char('c')) {
            currentCommand = value.toString();
        } else if (field == QLatin1Char('n')) {
            // A name before any valid process id is passed over. The lines p812, cvlc and then a
            // name on the mount give process 812 with command vlc, unless 812 is ownPid.
            if (currentPid && *currentPid != ownPid && platform::isPathAtOrBelow(value.toString(), mountPoint))
                return LsofOpenFile{.pid = *currentPid, .command = currentCommand, .path = value.toString()};
        }
    }
    return std::nullopt;
}
