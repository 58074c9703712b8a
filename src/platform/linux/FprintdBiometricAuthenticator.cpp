/*
 * Checks a fingerprint through the fprintd daemon on D-Bus. A request claims the default reader,
 * starts a verification, and waits in a local event loop until a final report arrives, the user
 * cancels or the daemon disappears. It then stops the verification and releases the reader, in
 * that order. A small receiver object turns the daemon's status signals into one final outcome,
 * and that alone decides the result.
 */
#include "platform/linux/FprintdBiometricAuthenticator.h"

#include "platform/linux/GuiThreadCall.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

const QString kService = QStringLiteral("net.reactivated.Fprint");
const QString kManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString kManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

// Starting the daemon on demand can take a moment; a daemon that never answers must not
// keep the caller waiting longer than this.
constexpr int kCallTimeoutMs = 10000;

QDBusMessage callDevice(const QDBusConnection& connection, const QString& device, const QString& method,
                        const QVariantList& arguments = {})
{
    auto message = QDBusMessage::createMethodCall(kService, device, kDeviceInterface, method);
    message.setArguments(arguments);
    return connection.call(message, QDBus::Block, kCallTimeoutMs);
}

} // namespace

// Only the first final report counts. A finished report other than "verify-match", such as
// "verify-no-match", ends the request without a match.
void FprintdVerifyStatusReceiver::onVerifyStatus(const QString& result, bool done)
{
    // Reports such as "verify-retry-scan" arrive with done false: the daemon keeps waiting.
    if (!done || m_done)
        return;
    // Both fields are set before the signal goes out, so whoever it wakes already reads the final
    // outcome.
    m_done = true;
    m_matched = result == QLatin1String("verify-match");
    Q_EMIT finished();
}

// Empty when there is no bus, no daemon or no reader; callers treat these alike. Asked anew for
// each request, as a reader can be plugged in or out.
QString FprintdBiometricAuthenticator::defaultDevice() const
{
    if (!m_connection.isConnected())
        return {};
    const auto message = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                        QStringLiteral("GetDefaultDevice"));
    const auto reply = m_connection.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

// Needs a reader and at least one enrolled finger. It does not claim the reader, so a later
// request can still fail when someone else holds it.
bool FprintdBiometricAuthenticator::canEvaluatePolicy()
{
    const QString device = defaultDevice();
    if (device.isEmpty())
        return false;
    // An empty user name stands for the user who asks.
    const auto reply = callDevice(m_connection, device, QStringLiteral("ListEnrolledFingers"), {QString()});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && !reply.arguments().first().toStringList().isEmpty();
}

// The texts are captured by reference, which relies on the call not returning before the
// evaluation has ended.
bool FprintdBiometricAuthenticator::evaluatePolicy(const BiometricPromptTexts& texts)
{
    // The request shows a window with the reason and a way to cancel, so it runs where
    // widgets live; the caller waits for the outcome.
    return callOnGuiThread([this, &texts] { return evaluateOnGuiThread(texts); }, false);
}

bool FprintdBiometricAuthenticator::evaluateOnGuiThread(const BiometricPromptTexts& texts)
{
    const QString device = defaultDevice();
    if (device.isEmpty())
        return false;
    // fprintd verifies only for the client that has claimed the reader. Once this succeeds there
    // must be no early return: each path below has to reach Release, or the reader stays taken for
    // others.
    if (callDevice(m_connection, device, QStringLiteral("Claim"), {QString()}).type() != QDBusMessage::ReplyMessage)
        return false;

    // Connected before VerifyStart, so that a report sent right after the start is not missed.
    FprintdVerifyStatusReceiver receiver;
    m_connection.connect(kService, device, kDeviceInterface, QStringLiteral("VerifyStatus"), &receiver,
                         SLOT(onVerifyStatus(QString, bool)));
    QEventLoop loop;
    QObject::connect(&receiver, &FprintdVerifyStatusReceiver::finished, &loop, &QEventLoop::quit);
    // A daemon that goes away mid-request never reports; that ends the wait as a failure.
    QDBusServiceWatcher watcher(kService, m_connection, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);

    std::unique_ptr<QMessageBox> prompt;
    // Widgets need a QApplication. Without one the request runs with no prompt, and only a report
    // or the loss of the daemon ends it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        prompt = std::make_unique<QMessageBox>(QMessageBox::Information, QString(), texts.reason);
        prompt->setObjectName(QStringLiteral("fingerprintPrompt"));
        prompt->addButton(texts.cancelTitle, QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
        prompt->setWindowFlag(Qt::WindowStaysOnTopHint);
        // Cancelling just ends the wait: no final report has come in, so there is no match to
        // return.
        QObject::connect(prompt.get(), &QMessageBox::finished, &loop, &QEventLoop::quit);
    }

    const bool started = callDevice(m_connection, device, QStringLiteral("VerifyStart"), {QStringLiteral("any")}).type()
        == QDBusMessage::ReplyMessage;
    // A quit() before exec() has no effect, so a report that is already in has to be noticed here
    // or the loop would wait for another.
    if (started && !receiver.isDone()) {
        // open() returns at once, unlike exec(), which leaves the loop below as the single place
        // to wait for all the endings.
        if (prompt)
            prompt->open();
        loop.exec();
    }
    if (prompt)
        prompt->hide();

    // Stops only what was started, and before Release. The replies are ignored because the outcome
    // is already settled.
    if (started)
        callDevice(m_connection, device, QStringLiteral("VerifyStop"));
    callDevice(m_connection, device, QStringLiteral("Release"));
    m_connection.disconnect(kService, device, kDeviceInterface, QStringLiteral("VerifyStatus"), &receiver,
                            SLOT(onVerifyStatus(QString, bool)));
    return receiver.matched();
}

// fprintd offers its service on the system bus, not the session bus.
template <>
std::shared_ptr<BiometricAuthenticator> makeSystemImplementation<BiometricAuthenticator>()
{
    return std::make_shared<FprintdBiometricAuthenticator>(QDBusConnection::systemBus());
}

} // namespace platform
