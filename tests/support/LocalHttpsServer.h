#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <optional>

// One request as the server read it.
struct SeenRequest {
    QByteArray method;
    QByteArray target;                 // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// What the server answers with, and how.
struct PlannedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Content-Length sent; the body's size unless set. Larger than the body and the
    // connection is closed after the body: a transfer cut off half-way.
    std::optional<qint64> declaredLength;
    bool sendsLength = true;           // false: no length, the end of the body is the close
    int delayBeforeHeadersMs = 0;      // a slow server
    int chunkSize = 0;                 // >0: the body goes out in chunks ...
    int chunkIntervalMs = 0;           // ... this far apart

    static PlannedReply json(const QByteArray& body, int status = 200);
    static PlannedReply redirect(const QUrl& target, int status = 302);
};

// An HTTPS server on 127.0.0.1 with a certificate made for this run (valid for 127.0.0.1
// and localhost), serving from its own thread so a test's event loop is measured alone.
class LocalHttpsServer {
public:
    using Handler = std::function<PlannedReply(const SeenRequest&)>;

    LocalHttpsServer();
    ~LocalHttpsServer();

    // False (with the reason in error()) when the certificate or the socket cannot be made.
    bool start();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

    // Answers every request; the handler runs on the server's thread.
    void setHandler(Handler handler);
    // The certificate a client trusts in place of the system's, so it trusts this server
    // and nothing else.
    QByteArray trustedCertificatePem() const { return m_certificate.toPem(); }
    QList<SeenRequest> requests() const;
    // The server's certificate, for a client in another process to trust.
    QSslCertificate certificate() const { return m_certificate; }

    // A port on 127.0.0.1 where nothing listens.
    static quint16 unusedPort();

private:
    friend class LocalHttpsServerWorker;
    PlannedReply answer(const SeenRequest& request);

    QTemporaryDir m_folder;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_error;
    quint16 m_port = 0;
    QThread m_thread;
    QObject* m_worker = nullptr;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<SeenRequest> m_requests;
};
