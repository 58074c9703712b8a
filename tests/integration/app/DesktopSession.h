#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A desktop of the test's own: an Xvfb server, the openbox window manager and the trayer tray
// host, with private runtime and config folders. Nothing of it touches the user's display;
// everything it started ends with it.
class DesktopSession {
public:
    static std::optional<QString> unavailableReason();
    static std::unique_ptr<DesktopSession> start(QString* error);
    ~DesktopSession();

    const QString& display() const { return m_display; }
    // The environment for a program started on this desktop.
    QProcessEnvironment environment() const;
    QString runtimeFolder() const { return m_root.filePath(QStringLiteral("runtime")); }
    QString configFolder() const { return m_root.filePath(QStringLiteral("config")); }
    qint64 trayPid() const { return m_tray.processId(); }

    // xdotool on this display; the trimmed output, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList& arguments, int timeoutMs = 10000) const;
    // Window ids of a process, only those viewable when `visibleOnly`.
    QStringList windowsOf(qint64 pid, bool visibleOnly = true) const;
    // Width and height of a window.
    std::optional<QSize> sizeOf(const QString& window) const;
    // Whether `window` sits (at any depth) inside a window of process `pid`.
    bool isInsideWindowOf(const QString& window, qint64 pid) const;

private:
    DesktopSession() = default;
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments);

    QTemporaryDir m_root;
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_tray;
};
