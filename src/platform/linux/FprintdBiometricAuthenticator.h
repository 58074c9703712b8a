#pragma once

#include "platform/BiometricAuthenticator.h"

#include <QDBusConnection>
#include <QObject>

namespace platform {

// The fingerprint check of the fprint daemon on the given bus (the system bus in the
// program; tests hand in a private one). Without the bus, the daemon, a reader or an
// enrolled finger of the current user the policy cannot be evaluated.
class FprintdBiometricAuthenticator final : public BiometricAuthenticator {
public:
    explicit FprintdBiometricAuthenticator(QDBusConnection connection) : m_connection(std::move(connection)) {}

    bool canEvaluatePolicy() override;
    bool evaluatePolicy(const BiometricPromptTexts& texts) override;

private:
    QString defaultDevice() const;
    bool evaluateOnGuiThread(const BiometricPromptTexts& texts);

    QDBusConnection m_connection;
};

// Collects the daemon's verification reports for one request.
class FprintdVerifyStatusReceiver final : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    bool matched() const { return m_matched; }

public Q_SLOTS:
    void onVerifyStatus(const QString& result, bool done);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    bool m_matched = false;
};

} // namespace platform
