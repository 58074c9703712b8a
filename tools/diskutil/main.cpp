#include "DiskUtilCommand.h"
#include "DiskUtilOperations.h"

#include <QCoreApplication>

#include <cstdio>

// brindleaf-diskutil: the disk utility Brindleaf runs on Linux. Exit status 0 means the
// command was carried out; otherwise one line on standard error says why not.
int main(int argc, char** argv)
{
    // Callers read standard error as the one line of a failure: Qt's own notes stay out of it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    auto printLine = [](FILE* stream, const QString& line) {
        std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    };

    const auto parsed = diskutil::parseCommandLine(app.arguments().mid(1));
    if (const auto* error = std::get_if<diskutil::UsageError>(&parsed)) {
        printLine(stderr, QStringLiteral("brindleaf-diskutil: ") + error->message);
        return 2;
    }
    const auto outcome = diskutil::runCommand(std::get<diskutil::Command>(parsed));
    if (!outcome.succeeded) {
        // Tools' messages may carry line breaks of their own; the caller reads one line.
        QString line = outcome.line;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        printLine(stderr, QStringLiteral("brindleaf-diskutil: ") + line);
        return 1;
    }
    if (!outcome.line.isEmpty())
        printLine(stdout, outcome.line);
    return 0;
}
