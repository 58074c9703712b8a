#include "support/WaitUntil.h"
#include "platform/linux/FprintdBiometricAuthenticator.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

// The fingerprint check against a real D-Bus daemon, with python-dbusmock standing in for
// the fprint daemon (this machine has neither a system bus nor a reader).

namespace {

const QString kDbusDaemon = QStringLiteral("/usr/bin/dbus-daemon");
const QString kPython = QStringLiteral("/usr/bin/python3");

// The stand-in daemon: a manager with one device (unless "hasDevice" is false) whose
// enrolled fingers and verification reports come from the parameters.
constexpr char kFprintdTemplate[] = R"PY(
import dbus

BUS_NAME = 'net.reactivated.Fprint'
MAIN_OBJ = '/net/reactivated/Fprint/Manager'
MAIN_IFACE = 'net.reactivated.Fprint.Manager'
SYSTEM_BUS = False
DEVICE = '/net/reactivated/Fprint/Device/0'
DEVICE_IFACE = 'net.reactivated.Fprint.Device'

def load(mock, parameters):
    if parameters.get('hasDevice', True):
        mock.AddMethod(MAIN_IFACE, 'GetDefaultDevice', '', 'o', 'ret = dbus.ObjectPath("%s")' % DEVICE)
    else:
        mock.AddMethod(MAIN_IFACE, 'GetDefaultDevice', '', 'o',
                       'raise dbus.exceptions.DBusException("no devices", name="net.reactivated.Fprint.Error.NoSuchDevice")')
    fingers = parameters.get('enrolled', ['right-index-finger'])
    if fingers:
        list_code = 'ret = %r' % fingers
    else:
        list_code = 'raise dbus.exceptions.DBusException("none", name="net.reactivated.Fprint.Error.NoEnrolledPrints")'
    emit = ''.join("self.EmitSignal('%s', 'VerifyStatus', 'sb', ['%s', %s])\n" % (DEVICE_IFACE, r, d)
                   for r, d in parameters.get('reports', []))
    mock.AddObject(DEVICE, DEVICE_IFACE, {}, [
        ('ListEnrolledFingers', 's', 'as', list_code),
        ('Claim', 's', '', ''),
        ('Release', '', '', ''),
        ('VerifyStart', 's', '', emit),
        ('VerifyStop', '', '', ''),
    ])
)PY";

std::optional<QString> unavailableReason()
{
    if (!QFileInfo(kDbusDaemon).isExecutable())
        return QStringLiteral("dbus-daemon is missing");
    // A failed import makes Python exit with a nonzero code, and execute() returns a negative one
    // if Python cannot be started, so both cases skip the tests with this reason.
    if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        return QStringLiteral("python3-dbusmock is missing");
    return std::nullopt;
}

class FingerprintDaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto reason = unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        ASSERT_TRUE(m_dir.isValid());
        // The socket goes into this fixture's own temporary folder, so runs side by side do not
        // meet. Without --nofork the daemon could detach, and killing m_bus would no longer reach
        // it.
        m_bus.start(kDbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                  QStringLiteral("--address=unix:tmpdir=") + m_dir.path()});
        ASSERT_TRUE(m_bus.waitForReadyRead(10000)) << "dbus-daemon did not start";
        // The daemon was told to print its address on descriptor 1, its standard output, so the
        // first line is the address and trimming removes the newline.
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // Qt keeps connections by name for the whole process; the fixture's own address gives each
        // live fixture a different name.
        m_connectionName = QStringLiteral("fprint-test-%1").arg(reinterpret_cast<quintptr>(this));
        ASSERT_TRUE(connection().isConnected()) << m_address.toStdString();
    }

    // The framework calls this after a skipped or failed SetUp too, when one or both processes may
    // never have been started. Killing and waiting then have nothing to do and return.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(m_connectionName);
        stopDaemon();
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // connectToBus returns the existing connection when the name is already known, so repeated
    // calls share one connection until TearDown disconnects it.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, m_connectionName); }

    void startDaemon(const QJsonObject& parameters)
    {
        const QString templatePath = m_dir.filePath(QStringLiteral("fprintd_stand_in.py"));
        QFile file(templatePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFprintdTemplate);
        // Closed before Python starts, since buffered text would otherwise be missing from the
        // template it reads.
        file.close();
        auto environment = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment: dbusmock's --session option looks here for the bus,
        // which leads it to the private one and not to the desktop's.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The -p text reaches load() as its parameters. An empty object selects the defaults
        // there: one device, an enrolled right index finger and no reports.
        m_daemon.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                                 QStringLiteral("-t"), templatePath, QStringLiteral("-p"),
                                 QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        // A started process is not yet a reachable service, so this polls until the bus knows the
        // name.
        ASSERT_TRUE(waitUntil([this] {
            return connection().interface()->isServiceRegistered(QStringLiteral("net.reactivated.Fprint")).value();
        })) << "the stand-in fprint daemon did not come up";
    }

    // The wait lets the same QProcess be started again for the next case, as start() is refused
    // while it is running. Once the process is gone the bus drops its name too.
    void stopDaemon()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // The device methods the daemon saw, in order.
    QStringList deviceCalls() const
    {
        // The mock keeps a call log per object, so asking the device leaves out calls to the
        // manager such as GetDefaultDevice.
        const auto message = QDBusMessage::createMethodCall(QStringLiteral("net.reactivated.Fprint"),
                                                            QStringLiteral("/net/reactivated/Fprint/Device/0"),
                                                            QStringLiteral("org.freedesktop.DBus.Mock"),
                                                            QStringLiteral("GetCalls"));
        const auto reply = connection().call(message);
        QStringList names;
        // An error reply gives an empty list, which cannot equal the four calls the tests expect.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return names;
        // a(tsav): timestamp, method name, arguments
        const auto argument = reply.arguments().first().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            quint64 timestamp = 0;
            QString name;
            QVariantList arguments;
            // The fields have to be read in their wire order and the structure closed before the
            // next one, even though only the name is kept.
            argument.beginStructure();
            argument >> timestamp >> name >> arguments;
            argument.endStructure();
            names.append(name);
        }
        argument.endArray();
        return names;
    }

    // Clicks Cancel on the fingerprint window as soon as it shows.
    void cancelPromptWhenShown(bool* promptSeen, QString* promptText)
    {
        // evaluatePolicy does not return while its window is open, so the click has to come from a
        // timer that fires inside that wait. The lambda copies the two pointers, so what they
        // point to must live until the prompt has been seen.
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* prompt = qobject_cast<QMessageBox*>(widget);
                if (!prompt || prompt->objectName() != QLatin1String("fingerprintPrompt") || !prompt->isVisible())
                    continue;
                *promptSeen = true;
                *promptText = prompt->text();
                // Stopped before the click, so that no further tick can click again if the click
                // leads back into the event loop. deleteLater is used because the timer's own
                // signal is still being handled.
                poll->stop();
                poll->deleteLater();
                prompt->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
                return;
            }
        });
        poll->start();
    }

    const platform::BiometricPromptTexts texts{.reason = QStringLiteral("Authenticate to test"),
                                               .cancelTitle = QStringLiteral("Cancel")};

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};

} // namespace

TEST_F(FingerprintDaemonTest, CanEvaluateOnlyWithAReaderAndAnEnrolledFinger)
{
    struct Case {
        const char* name;
        std::optional<QJsonObject> daemon; // nothing: no daemon on the bus
        bool expected;
    };
    const Case cases[] = {
        {"no daemon", std::nullopt, false},
        {"no reader", QJsonObject{{QStringLiteral("hasDevice"), false}}, false},
        {"no enrolled finger", QJsonObject{{QStringLiteral("enrolled"), QJsonArray()}}, false},
        {"an enrolled finger", QJsonObject{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.daemon)
            startDaemon(*c.daemon);
        platform::FprintdBiometricAuthenticator authenticator(connection());
        EXPECT_EQ(authenticator.canEvaluatePolicy(), c.expected);
        stopDaemon();
    }

    // Nothing listens at this address, so the connection is never established and both methods
    // have to answer false. It needs its own name, because the fixture's name would return the
    // working connection.
    platform::FprintdBiometricAuthenticator withoutBus(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("fprint-test-none")));
    EXPECT_FALSE(withoutBus.canEvaluatePolicy());
    EXPECT_FALSE(withoutBus.evaluatePolicy(texts));
    QDBusConnection::disconnectFromBus(QStringLiteral("fprint-test-none"));
}

TEST_F(FingerprintDaemonTest, OnlyAFinalMatchCounts)
{
    struct Case {
        const char* name;
        QJsonArray reports;
        bool expected;
    };
    // Each report is a status and a flag that says whether it is final. In the retry case the
    // first flag is false, so the authenticator has to keep waiting, and the match that follows
    // decides the outcome.
    const Case cases[] = {
        {"match", {QJsonArray{QStringLiteral("verify-match"), true}}, true},
        {"no match", {QJsonArray{QStringLiteral("verify-no-match"), true}}, false},
        {"retry, then match", {QJsonArray{QStringLiteral("verify-retry-scan"), false}, QJsonArray{QStringLiteral("verify-match"), true}}, true},
        {"reader unplugged", {QJsonArray{QStringLiteral("verify-disconnected"), true}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startDaemon({{QStringLiteral("reports"), c.reports}});
        platform::FprintdBiometricAuthenticator authenticator(connection());
        EXPECT_EQ(authenticator.evaluatePolicy(texts), c.expected);
        // The reader is always handed back.
        EXPECT_EQ(deviceCalls(), (QStringList{QStringLiteral("Claim"), QStringLiteral("VerifyStart"),
                                              QStringLiteral("VerifyStop"), QStringLiteral("Release")}));
        stopDaemon();
    }
}

TEST_F(FingerprintDaemonTest, CancelShowsTheReasonStopsTheRequestAndFails)
{
    startDaemon({}); // never reports: only the user can end the wait
    platform::FprintdBiometricAuthenticator authenticator(connection());
    bool promptSeen = false;
    QString promptText;
    // Set up before the request, because the next call blocks until the prompt is answered.
    cancelPromptWhenShown(&promptSeen, &promptText);

    EXPECT_FALSE(authenticator.evaluatePolicy(texts));
    EXPECT_TRUE(promptSeen);
    EXPECT_EQ(promptText, texts.reason);
    // Cancelling takes the same way out as a finished scan: the verification is stopped first and
    // the device released after it.
    EXPECT_EQ(deviceCalls(), (QStringList{QStringLiteral("Claim"), QStringLiteral("VerifyStart"),
                                          QStringLiteral("VerifyStop"), QStringLiteral("Release")}));
}

// A worker thread waits while the request runs on the GUI thread, where its window lives.
TEST_F(FingerprintDaemonTest, AWorkerThreadGetsTheOutcome)
{
    startDaemon({{QStringLiteral("reports"), QJsonArray{QJsonArray{QStringLiteral("verify-match"), true}}}});
    platform::FprintdBiometricAuthenticator authenticator(connection());
    auto future = QtConcurrent::run([&] { return authenticator.evaluatePolicy(texts); });
    // Calling result() at once would block the GUI thread, which the worker needs for its request,
    // and neither could go on. The result is therefore read only after the future has finished.
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
    EXPECT_TRUE(future.result());
}

TEST_F(FingerprintDaemonTest, ADaemonThatGoesAwayEndsTheWaitAsAFailure)
{
    startDaemon({});
    platform::FprintdBiometricAuthenticator authenticator(connection());
    // Fires inside evaluatePolicy's wait. Killing the process takes its name off the bus without
    // any final report, so the loss of the daemon is all that can end the request here.
    QTimer::singleShot(300, [this] { stopDaemon(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(authenticator.evaluatePolicy(texts));
    // The clock includes the 300 ms before the daemon is stopped, which leaves about 7.7 s for its
    // loss to be noticed.
    EXPECT_LT(clock.elapsed(), 8000);
}
