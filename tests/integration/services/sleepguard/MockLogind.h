#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A private bus of our own with python3-dbusmock's logind on it, standing in for the
// system bus: DBUS_SYSTEM_BUS_ADDRESS points at it while the object lives, and both
// processes are ended when it goes.
class MockLogind {
public:
    // Why it cannot run here (a program or module missing), or nothing.
    static std::optional<QString> unavailableReason();

    // Starts the bus and logind on it; nullptr with the reason in *error.
    static std::unique_ptr<MockLogind> start(QString* error);
    ~MockLogind();
    MockLogind(const MockLogind&) = delete;
    MockLogind& operator=(const MockLogind&) = delete;

    const QString& address() const { return m_address; }

    // logind announcing that the machine goes to sleep (true) or has woken (false).
    bool emitPrepareForSleep(bool start);
    // The inhibitors logind holds, each as "what|who|why|mode".
    QStringList inhibitors();

private:
    MockLogind() = default;

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_logind;
    QString m_address;
    QString m_connectionName;
    QByteArray m_savedSystemBusAddress;
    bool m_hadSystemBusAddress = false;
};
