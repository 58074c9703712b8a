#pragma once

#include "platform/PowerEvents.h"

#include <QPointer>
#include <QString>

namespace platform {

class LogindLink;

// logind on the system bus: its PrepareForSleep(true/false) signal, and a "delay" sleep
// inhibitor (a file descriptor that logind waits for, up to its own limit, before the
// machine sleeps). Without a system bus or logind nothing is announced and nothing held.
class LogindPowerEvents final : public PowerEvents {
    Q_OBJECT
public:
    // The bus at busAddress; the system bus (as DBUS_SYSTEM_BUS_ADDRESS names it) by default.
    explicit LogindPowerEvents(const QString& busAddress = systemBusAddress());
    ~LogindPowerEvents() override;

    void holdSleepDelay() override;
    void releaseSleepDelay() override;
    bool isHoldingSleepDelay() const override { return m_wantsSleepDelay; }

    static QString systemBusAddress();

private:
    // The bus side lives in a child of the application object, so it is taken down
    // while the application's D-Bus machinery still runs.
    QPointer<LogindLink> m_link;
    bool m_wantsSleepDelay = false;
};

// The connection to the bus and the inhibitor's file descriptor.
class LogindLink final : public QObject {
    Q_OBJECT
public:
    LogindLink(const QString& busAddress, LogindPowerEvents* events);
    ~LogindLink() override;

    void requestInhibitor();
    void closeInhibitor();

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    QPointer<LogindPowerEvents> m_events;
    QString m_connectionName;
    bool m_isConnected = false;
    bool m_wantsInhibitor = false;
    bool m_isRequesting = false;
    int m_inhibitorFd = -1;
};

} // namespace platform
