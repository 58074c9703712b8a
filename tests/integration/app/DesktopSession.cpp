/*
 * Runs a private X desktop for tests and inspects it through command-line tools. Starting goes in
 * a fixed order: folders and settings, then the X server, whose display number every later process
 * needs, then the window manager and the tray host. Queries run xdotool or xwininfo as short-lived
 * processes in the same environment and parse their text output. A failed query yields an empty
 * result, which lets callers poll until a window appears.
 */
#include "integration/app/DesktopSession.h"
#include "support/StopProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSize>
#include <QTest>

namespace {

const QString kXvfb = QStringLiteral("/usr/bin/Xvfb");
const QString kOpenbox = QStringLiteral("/usr/bin/openbox");
const QString kTrayer = QStringLiteral("/usr/bin/trayer");
const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
const QString kXwininfo = QStringLiteral("/usr/bin/xwininfo");
} // namespace

// Reports the first missing tool, or nothing when all five are executable at their fixed paths;
// PATH is not searched.
std::optional<QString> DesktopSession::unavailableReason()
{
    for (const QString& tool : {kXvfb, kOpenbox, kTrayer, kXdotool, kXwininfo})
        if (!QFileInfo(tool).isExecutable())
            return tool + QStringLiteral(" is not installed (bash scripts/setup-debian.sh installs it)");
    return std::nullopt;
}

std::unique_ptr<DesktopSession> DesktopSession::start(QString* error)
{
    // Returning through this also destroys the half-built session, whose destructor stops whatever
    // had started. The error pointer may be null.
    const auto fail = [error](const QString& why) -> std::unique_ptr<DesktopSession> {
        if (error)
            *error = why;
        return nullptr;
    };
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<DesktopSession> session(new DesktopSession);
    if (!session->m_root.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QDir root(session->m_root.path());
    root.mkpath(QStringLiteral("runtime"));
    root.mkpath(QStringLiteral("config/brindleaf"));
    // A runtime folder is expected to be accessible to its owner alone.
    QFile::setPermissions(session->runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // English texts, and no notch panel announcing the test's own drive over the popup.
    QFile defaults(session->configFolder() + QStringLiteral("/brindleaf/defaults.json"));
    if (!defaults.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the settings"));
    defaults.write(R"({"bf.language": "en", "bf.notchMountPromptMode": "off"})");
    // Closing flushes the settings to disk before any program on this desktop can read them.
    defaults.close();

    // The server picks a free display number and writes it to its standard output.
    session->m_server.start(kXvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("1280x800x24")});
    if (!session->m_server.waitForStarted(5000))
        return fail(QStringLiteral("Xvfb did not start"));
    // The number can arrive in pieces, so output accumulates until the newline: "99\n" becomes
    // display ":99". The wait also ends when the server exits, which is why the newline is tested
    // again afterwards.
    QByteArray number;
    if (!QTest::qWaitFor([&] {
            number += session->m_server.readAllStandardOutput();
            return number.contains('\n') || session->m_server.state() == QProcess::NotRunning;
        }, 10000)
        || !number.contains('\n'))
        return fail(QStringLiteral("Xvfb gave no display"));
    // Must be set before startProcess(), which takes DISPLAY from it through environment().
    session->m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    if (!session->startProcess(session->m_windowManager, kOpenbox, {QStringLiteral("--sm-disable")}))
        return fail(QStringLiteral("openbox did not start"));
    if (!session->startProcess(session->m_tray, kTrayer,
                               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                                QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")}))
        return fail(QStringLiteral("trayer did not start"));
    // The tray host owns the tray selection once its window is up.
    if (!QTest::qWaitFor([&] { return !session->windowsOf(session->m_tray.processId(), false).isEmpty(); }, 10000))
        return fail(QStringLiteral("trayer showed no window"));
    return session;
}

// Clients stop before the server so they do not lose their display while running. The temporary
// folder outlives all of them, since members are destroyed after this body.
DesktopSession::~DesktopSession()
{
    stopProcess(m_tray);
    stopProcess(m_windowManager);
    stopProcess(m_server);
}

// True means the process launched, not that it is ready; start() therefore waits separately for
// the tray's window. Standard output is discarded, while errors reach the test's own output.
bool DesktopSession::startProcess(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForStarted(5000);
}

QProcessEnvironment DesktopSession::environment() const
{
    // Starts from the caller's environment and overrides what would lead a program to the user's
    // desktop or settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Left in place, this could connect a program to the user's Wayland session instead of Xvfb.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // No session bus: Qt then embeds its tray icon through XEmbed into trayer, as on a
    // desktop without a StatusNotifierItem host.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    // Makes programs that follow this variable read the defaults.json written by start().
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

std::optional<QString> DesktopSession::xdotool(const QStringList& arguments, int timeoutMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(kXdotool, arguments);
    // A tool that cannot start, times out, crashes or exits non-zero gives nothing; success
    // without output gives an empty string, so the two stay distinguishable.
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList DesktopSession::windowsOf(qint64 pid, bool visibleOnly) const
{
    QStringList arguments{QStringLiteral("search")};
    if (visibleOnly)
        arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--pid") << QString::number(pid);
    const auto out = xdotool(arguments);
    // A failed search and one without matches both end as an empty list.
    return out ? out->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{};
}

std::optional<QSize> DesktopSession::sizeOf(const QString& window) const
{
    const auto out = xdotool({QStringLiteral("getwindowgeometry"), window});
    if (!out)
        return std::nullopt;
    // Reads only the size from the geometry text: "Geometry: 340x600" gives QSize(340, 600).
    const auto match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(*out);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// Climbs from the window to its parent, grandparent and so on, until an ancestor belongs to the
// process or the root is reached. The window itself is not tested, so one owned by the process
// does not count merely for that.
bool DesktopSession::isInsideWindowOf(const QString& window, qint64 pid) const
{
    // Includes windows that are not viewable, since an enclosing window may be one. The list is
    // read once, before the climb.
    const QStringList owners = windowsOf(pid, false);
    QString current = window;
    // Bounds the climb at twelve levels, each costing one xwininfo run.
    for (int depth = 0; depth < 12; ++depth) {
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(kXwininfo, {QStringLiteral("-children"), QStringLiteral("-id"), current});
        if (!info.waitForFinished(5000))
            return false;
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const auto parent = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(out);
        const auto rootId = QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(out);
        // A parent equal to the root means no enclosing window is left to test.
        if (!parent.hasMatch() || (rootId.hasMatch() && parent.captured(1) == rootId.captured(1)))
            return false;
        bool ok = false;
        // xwininfo prints ids in hexadecimal and xdotool in decimal, so the id is converted before
        // the lookup: 0x1400003 is matched as "20971523".
        const qulonglong id = parent.captured(1).toULongLong(&ok, 16);
        if (ok && owners.contains(QString::number(id)))
            return true;
        // The hexadecimal form goes back to xwininfo as the next window to query.
        current = parent.captured(1);
    }
    return false;
}
