#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A virtual X display of our own for the length of a test: DISPLAY names it (and
// WAYLAND_DISPLAY is cleared) while the object lives; the server ends with it.
class XvfbDisplay {
public:
    static std::optional<QString> unavailableReason();
    static std::unique_ptr<XvfbDisplay> start(QString* error);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const QString& name() const { return m_name; } // ":93"

    // Types keys on this display with xdotool ("ctrl+alt+super+e", "Caps_Lock", ...).
    bool typeKeys(const QStringList& keys);

private:
    XvfbDisplay() = default;

    QProcess m_server;
    QString m_name;
    QByteArray m_savedDisplay;
    QByteArray m_savedWayland;
    bool m_hadDisplay = false;
    bool m_hadWayland = false;
};
