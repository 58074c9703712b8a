/*
 * Runs a private D-Bus daemon with python-dbusmock's logind on it and points the system bus
 * address of this process there. Starting goes in steps that each need the one before: the bus and
 * its socket, the environment variable, the mock, and a control connection on which the mock's
 * name is awaited. The signal and inhibitor functions make blocking calls over that connection,
 * which is found again by its stored name. The destructor closes the connection, stops the mock
 * and then the bus, and puts the variable back last.
 */
#include "MockLogind.h"
#include "support/StopProcess.h"

#include "support/LoopVolume.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QTest>

namespace {

const QString kDaemon = QStringLiteral("/usr/bin/dbus-daemon");
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
} // namespace

std::optional<QString> MockLogind::unavailableReason()
{
    if (!QFileInfo(kDaemon).isExecutable())
        return QStringLiteral("dbus-daemon is not installed");
    if (!QFileInfo(kPython).isExecutable())
        return QStringLiteral("python3 is not installed");
    // A Python module has no fixed path to look for, so the interpreter is asked to import it; a
    // non-zero exit means it cannot.
    if (runTool(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}, 20000).exitStatus != 0)
        return QStringLiteral("python3-dbusmock is not installed");
    return std::nullopt;
}

std::unique_ptr<MockLogind> MockLogind::start(QString* error)
{
    auto fail = [error](const QString& why) -> std::unique_ptr<MockLogind> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<MockLogind> mock(new MockLogind);
    if (!mock->m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // The socket lies in this object's own temporary folder, so buses of tests running side by
    // side do not collide.
    mock->m_address = QStringLiteral("unix:path=") + mock->m_dir.filePath(QStringLiteral("system_bus_socket"));

    // The session configuration lets every local client talk to everyone: enough for a
    // bus that only this test uses.
    mock->m_bus.start(kDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--address=") + mock->m_address});
    if (!mock->m_bus.waitForStarted(5000))
        return fail(QStringLiteral("dbus-daemon did not start"));
    // A started process is not yet listening. The socket file shows that the daemon has come far
    // enough for the mock and the control connection to reach it.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(mock->m_dir.filePath(QStringLiteral("system_bus_socket"))); }, 5000))
        return fail(QStringLiteral("dbus-daemon did not open its socket"));

    mock->m_hadSystemBusAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    mock->m_savedSystemBusAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // A client reads this variable when it connects, so it affects system bus connections opened
    // from here on, not one that is already open.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", mock->m_address.toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), mock->m_address);
    mock->m_logind.setProcessEnvironment(environment);
    mock->m_logind.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                   QStringLiteral("logind")});
    if (!mock->m_logind.waitForStarted(5000))
        return fail(QStringLiteral("the logind mock did not start"));

    mock->m_connectionName = QStringLiteral("mock-logind-control");
    // A named connection of its own keeps the control calls apart from the connection of the code
    // under test.
    QDBusConnection bus = QDBusConnection::connectToBus(mock->m_address, mock->m_connectionName);
    if (!bus.isConnected())
        return fail(QStringLiteral("cannot reach the private bus"));
    // Python still has to load the template after the process has started, so readiness is judged
    // by the service name appearing on the bus.
    if (!QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(kService).value(); }, 15000))
        return fail(QStringLiteral("the logind mock did not appear on the bus: ")
                    + QString::fromUtf8(mock->m_logind.readAllStandardError()));
    return mock;
}

MockLogind::~MockLogind()
{
    // The name is set just before connecting, so an empty one means there is no connection to
    // close. Both clients go before the bus they use; --nofork kept the daemon a direct child, so
    // stopping that process ends the bus.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    stopProcess(m_logind);
    stopProcess(m_bus);
    if (m_hadSystemBusAddress)
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_savedSystemBusAddress);
    else
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

bool MockLogind::emitPrepareForSleep(bool start)
{
    // EmitSignal is dbusmock's own control method and takes interface, signal name, signature and
    // arguments. The arguments travel as an array of variants, hence the QDBusVariant around the
    // bool. In logind's signal true announces sleep and false the wake-up. A true result means
    // that the mock answered the call, not that a listener has already handled the signal.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                       QStringLiteral("EmitSignal"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
         << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(start))});
    return QDBusConnection(m_connectionName).call(call).type() == QDBusMessage::ReplyMessage;
}

QStringList MockLogind::inhibitors()
{
    const QDBusMessage reply = QDBusConnection(m_connectionName)
                                   .call(QDBusMessage::createMethodCall(kService, kPath,
                                                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                                                        QStringLiteral("ListInhibitors")));
    QStringList result;
    // A failed call gives the same empty list as a logind without inhibitors, so an empty result
    // alone does not tell the two apart.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // The values must be read in the order of logind's reply, four strings and then two
        // unsigned numbers, as each read moves the position on.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        // For example sleep, app, busy and block become "sleep|app|busy|block". The user and
        // process ids are read but left out of the text.
        result.append(QStringList{what, who, why, mode}.join(QLatin1Char('|')));
    }
    list.endArray();
    return result;
}
