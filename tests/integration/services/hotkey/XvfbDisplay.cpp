/*
 * Runs a private Xvfb server and makes it the process's display for as long as the object lives.
 * The start function launches the server, waits for the display number on its output, then saves
 * and replaces the display variables; the destructor stops the server and puts them back. Typing
 * passes no display to xdotool, so it depends on DISPLAY still naming this server.
 */
#include "XvfbDisplay.h"

#include "support/StopProcess.h"

#include "support/LoopVolume.h"

#include <QFileInfo>
#include <QTest>

namespace {

const QString kXvfb = QStringLiteral("/usr/bin/Xvfb");
const QString kXdotool = QStringLiteral("/usr/bin/xdotool");

} // namespace

std::optional<QString> XvfbDisplay::unavailableReason()
{
    if (!QFileInfo(kXvfb).isExecutable())
        return QStringLiteral("Xvfb is not installed");
    if (!QFileInfo(kXdotool).isExecutable())
        return QStringLiteral("xdotool is not installed");
    return std::nullopt;
}

std::unique_ptr<XvfbDisplay> XvfbDisplay::start(QString* error)
{
    auto fail = [error](const QString& why) -> std::unique_ptr<XvfbDisplay> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<XvfbDisplay> display(new XvfbDisplay);
    // The server picks a free display number and writes it to its standard output.
    display->m_server.start(kXvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("640x480x24")});
    if (!display->m_server.waitForStarted(5000))
        return fail(QStringLiteral("Xvfb did not start"));
    // The number can arrive in pieces, so output is gathered until a newline closes it: "93\n"
    // becomes ":93". A server that exits ends the wait early, and without a newline that counts as
    // a failure.
    QByteArray number;
    if (!QTest::qWaitFor([&] {
            number += display->m_server.readAllStandardOutput();
            return number.contains('\n') || display->m_server.state() == QProcess::NotRunning;
        }, 10000)
        || !number.contains('\n'))
        return fail(QStringLiteral("Xvfb gave no display: ") + QString::fromUtf8(display->m_server.readAllStandardError()));
    display->m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // qgetenv returns an empty array both for an unset and for an empty variable, so the flags
    // record which it was.
    display->m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    display->m_savedDisplay = qgetenv("DISPLAY");
    display->m_hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    display->m_savedWayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", display->m_name.toUtf8());
    qunsetenv("WAYLAND_DISPLAY");
    return display;
}

XvfbDisplay::~XvfbDisplay()
{
    stopProcess(m_server);
    // No name means that start gave up before it changed the environment, so there is nothing to
    // restore.
    if (m_name.isEmpty())
        return;
    if (m_hadDisplay)
        qputenv("DISPLAY", m_savedDisplay);
    else
        qunsetenv("DISPLAY");
    if (m_hadWayland)
        qputenv("WAYLAND_DISPLAY", m_savedWayland);
}

bool XvfbDisplay::typeKeys(const QStringList& keys)
{
    return runTool(kXdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys,
                   10000)
               .exitStatus
        == 0;
}
