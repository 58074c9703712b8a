#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {
class LocalLineServer;
}

// Keeps one running copy per user session. The first copy holds a lock file for its whole
// run and listens on a local socket beside it; a later copy finds the lock held, hands
// "reopen" to the first over the socket and ends. Both live in a folder of the user's runtime
// directory that only the user may enter, so no other user can take the name or speak to
// the socket. A lock or socket left by a copy that died is taken over.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        first,          // this copy runs; reopenRequested() arrives for later starts
        handedOver,     // another copy runs and was asked to come forward: end with 0
        unavailable,    // no private folder could be made: run without the guard
        noAnswer,       // another copy holds the lock but does not answer: do not run
    };

    // `folder`: where lock and socket live; empty means "brindleaf" in $XDG_RUNTIME_DIR (or
    // Qt's private runtime folder where that variable is not set).
    explicit SingleInstanceGuard(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    Role claim(std::chrono::milliseconds answerTimeout = std::chrono::milliseconds(5000));

    const QString& folder() const { return m_folder; }
    QString socketPath() const;
    QString lockPath() const;
    const QString& failure() const { return m_failure; }

    static QString defaultFolder();
    static inline const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");

Q_SIGNALS:
    void reopenRequested();

private:
    bool preparePrivateFolder();
    bool listen();
    bool sendReopen(std::chrono::milliseconds timeout);

    QString m_folder;
    QString m_failure;
    std::unique_ptr<QLockFile> m_lock;
    // After the lock, so it goes first: its socket file is removed while the lock still
    // keeps a next copy from binding a new one there.
    std::unique_ptr<platform::LocalLineServer> m_server;
};
