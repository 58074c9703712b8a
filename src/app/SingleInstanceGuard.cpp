#include "app/SingleInstanceGuard.h"

#include "platform/LocalLine.h"
#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "brindleaf.app.instance")

SingleInstanceGuard::SingleInstanceGuard(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        // Qt makes (or checks) a folder of the user's own with mode 0700.
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(QStringLiteral("brindleaf"));
}

QString SingleInstanceGuard::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance.sock"));
}

QString SingleInstanceGuard::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance.lock"));
}

bool SingleInstanceGuard::preparePrivateFolder()
{
    if (m_folder.isEmpty()) {
        m_failure = QStringLiteral("no runtime folder");
        return false;
    }
    return platform::ensurePrivateFolder(m_folder, &m_failure);
}

SingleInstanceGuard::Role SingleInstanceGuard::claim(std::chrono::milliseconds answerTimeout)
{
    if (!preparePrivateFolder()) {
        qCWarning(lcInstance) << "single-instance guard off:" << m_failure;
        return Role::unavailable;
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Held for the whole run: only a lock whose process is gone counts as stale.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer deadline(answerTimeout);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (listen())
                return Role::first;
            qCWarning(lcInstance) << "cannot listen on" << socketPath() << ":" << m_failure;
            return Role::first;
        }
        if (m_lock->error() == QLockFile::PermissionError || m_lock->error() == QLockFile::UnknownError) {
            m_failure = QStringLiteral("cannot write %1").arg(lockPath());
            qCWarning(lcInstance) << "single-instance guard off:" << m_failure;
            return Role::unavailable;
        }
        // Another copy holds the lock; it may still be on its way to listening.
        if (sendReopen(std::chrono::milliseconds(200)))
            return Role::handedOver;
        if (deadline.hasExpired()) {
            m_failure = QStringLiteral("the running copy does not answer on %1").arg(socketPath());
            qCWarning(lcInstance) << m_failure;
            return Role::noAnswer;
        }
        QThread::msleep(50);
    }
}

bool SingleInstanceGuard::listen()
{
    auto server = std::make_unique<platform::LocalLineServer>([](const QByteArray& line) {
        if (line != reopenMessage)
            return QByteArray();
        qCInfo(lcInstance) << "another start asked this copy to come forward";
        return QByteArrayLiteral("ok\n");
    });
    // We hold the lock, so a socket file still there was left by a copy that died.
    if (!server->listen(socketPath(), &m_failure))
        return false;
    // Raised once the answer is out, so the other start can end while this one comes forward.
    connect(server.get(), &platform::LocalLineServer::lineReceived, this, [this](const QByteArray& line) {
        if (line == reopenMessage)
            Q_EMIT reopenRequested();
    });
    m_server = std::move(server);
    qCInfo(lcInstance) << "listening on" << socketPath();
    return true;
}

bool SingleInstanceGuard::sendReopen(std::chrono::milliseconds timeout)
{
    // The answer says the first copy read the request (and not that a dying copy merely
    // accepted the connection).
    const auto answer = platform::exchangeLocalLine(socketPath(), reopenMessage, timeout,
                                                    std::max<std::chrono::milliseconds>(timeout, std::chrono::milliseconds(2000)));
    const bool answered = answer == QByteArrayLiteral("ok\n");
    if (answered)
        qCInfo(lcInstance) << "handed over to the running copy";
    return answered;
}
