/*
 * Turns logind's sleep signal into willSleep and didWake, and holds a sleep delay on request. The
 * events object records what the caller wants and forwards it to a link object, which owns the bus
 * connection and the descriptor. The inhibitor is requested asynchronously, so the wish can change
 * before the reply arrives; the reply handler compares the two and keeps or closes the descriptor.
 */
#include "platform/linux/LogindPowerEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

QString uniqueConnectionName()
{
    // Qt keeps connections by name for the whole process, and a repeated name would yield the
    // existing connection instead of a new one. The first link gets "brindleaf-logind-1", the next
    // "brindleaf-logind-2".
    static std::atomic<int> counter{0};
    return QStringLiteral("brindleaf-logind-%1").arg(++counter);
}

} // namespace

QString LogindPowerEvents::systemBusAddress()
{
    const QString configured = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return configured.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : configured;
}

LogindPowerEvents::LogindPowerEvents(const QString& busAddress)
    : m_link(new LogindLink(busAddress, this))
{
}

LogindPowerEvents::~LogindPowerEvents()
{
    // The application object may already have deleted its child; the pointer is then null and this
    // does nothing.
    delete m_link.data();
}

void LogindPowerEvents::holdSleepDelay()
{
    m_wantsSleepDelay = true;
    if (m_link)
        m_link->requestInhibitor();
}

void LogindPowerEvents::releaseSleepDelay()
{
    m_wantsSleepDelay = false;
    if (m_link)
        m_link->closeInhibitor();
}

LogindLink::LogindLink(const QString& busAddress, LogindPowerEvents* events)
    : QObject(QCoreApplication::instance())
    , m_events(events)
    , m_connectionName(uniqueConnectionName())
{
    // A private connection of our own: the bus address is read now, not whenever the
    // process first touched the system bus.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // True only when the bus was reached and the signal was subscribed; otherwise no inhibitor is
    // requested either.
    m_isConnected = bus.isConnected()
        && bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
}

LogindLink::~LogindLink()
{
    closeInhibitor();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void LogindLink::prepareForSleep(bool start)
{
    if (!m_events)
        return;
    if (start)
        Q_EMIT m_events->willSleep();
    else
        Q_EMIT m_events->didWake();
}

void LogindLink::requestInhibitor()
{
    // Recorded before the early return: after hold, release and hold again during one pending
    // call, no second call is sent and its descriptor is kept.
    m_wantsInhibitor = true;
    if (!m_isConnected || m_isRequesting || m_inhibitorFd >= 0)
        return;
    m_isRequesting = true;

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Brindleaf") << QStringLiteral("Ejecting drives before sleep")
         << QStringLiteral("delay");
    // Asynchronous, so a slow bus never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        m_isRequesting = false;
        int fd = -1;
        // Close-on-exec keeps the descriptor out of programs started later, which would otherwise
        // prolong the delay after it is closed here.
        if (reply.isValid() && reply.value().isValid())
            fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        // The reply's own copy of the descriptor goes with the watcher; ours is the one
        // that keeps the delay.
        finished->deleteLater();
        if (fd < 0)
            return;
        // If the delay was released while the call was pending, closing the descriptor at once
        // ends it.
        if (m_wantsInhibitor && m_inhibitorFd < 0)
            m_inhibitorFd = fd;
        else
            ::close(fd);
    });
}

void LogindLink::closeInhibitor()
{
    m_wantsInhibitor = false;
    if (m_inhibitorFd >= 0) {
        ::close(m_inhibitorFd);
        // Marks nothing as held, so a second close does nothing and a later request may call
        // again.
        m_inhibitorFd = -1;
    }
}

template <>
std::shared_ptr<PowerEvents> makeSystemImplementation<PowerEvents>()
{
    return std::make_shared<LogindPowerEvents>();
}

} // namespace platform
