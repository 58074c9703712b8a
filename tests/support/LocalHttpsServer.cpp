/*
 * Answers HTTPS requests on the loopback address with planned replies and keeps the requests for
 * the test to inspect. start() has openssl make a certificate, then puts a worker on the server's
 * thread, where each accepted socket gets a Connection. That object gathers one request, asks
 * answer() for the reply, writes it at the planned pace and closes. The handler and the request
 * list are shared with the test's thread under one mutex. Sockets and timers belong to the
 * server's thread, so the worker is also deleted there, before the thread ends.
 */
#include "LocalHttpsServer.h"

#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <memory>

PlannedReply PlannedReply::json(const QByteArray& body, int status)
{
    PlannedReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

PlannedReply PlannedReply::redirect(const QUrl& target, int status)
{
    PlannedReply reply;
    reply.status = status;
    reply.headers = {{"Location", target.toEncoded()}};
    return reply;
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    // Clients go by the number, so a status without a phrase of its own still makes a valid line.
    default: return "Status";
    }
}

// Reads one request from a connection, then writes the planned reply and closes.
class Connection final : public QObject {
public:
    Connection(QSslSocket* socket, std::function<PlannedReply(const SeenRequest&)> answer)
        : m_socket(socket)
        , m_answer(std::move(answer))
    {
        // The socket arrives as a child of the QSslServer. Taking it over ties its life to this
        // object, which deletes itself once the connection ends.
        m_socket->setParent(this);
        connect(m_socket, &QSslSocket::readyRead, this, [this] { read(); });
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // An error on a socket that is already unconnected may bring no disconnected signal, so
        // the object is released here as well. Calling deleteLater() twice still deletes once.
        connect(m_socket, &QSslSocket::errorOccurred, this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
    }

private:
    // Runs for each piece that arrives and answers only when the head and the declared body are
    // complete. A request split over several packets is parsed again from the whole buffer each
    // time; m_answered keeps later bytes from causing a second reply.
    void read()
    {
        m_buffer += m_socket->readAll();
        if (m_answered)
            return;
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        SeenRequest request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // value() yields an empty array for a missing part, so a malformed first line gives an
        // empty method or target and not an access out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // Starts after the request line. Splitting at the line feed leaves a carriage return,
        // which trimmed() removes. Lines without a name before the colon are dropped, and of a
        // repeated header the last value stays.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qint64 length = request.headers.value("content-length", "0").toLongLong();
        // The blank line takes four bytes from end: with end at 100 and a length of 20, the buffer
        // must hold 124 bytes, and the body starts at 104. A missing or unreadable length counts
        // as 0.
        if (m_buffer.size() - (end + 4) < length)
            return;
        request.body = m_buffer.mid(end + 4, length);
        m_answered = true;
        m_reply = m_answer(request);
        // A timer does not block the thread, so other connections are served during the delay. It
        // is bound to this object and does not fire once the connection is gone.
        QTimer::singleShot(m_reply.delayBeforeHeadersMs, this, [this] { writeHeaders(); });
    }

    void writeHeaders()
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' ' + reasonPhrase(m_reply.status) + "\r\n";
        for (const auto& [name, value] : m_reply.headers)
            head += name + ": " + value + "\r\n";
        if (m_reply.sendsLength)
            head += "Content-Length: " + QByteArray::number(m_reply.declaredLength.value_or(m_reply.body.size())) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        if (m_reply.chunkSize <= 0) {
            m_socket->write(m_reply.body);
            finish();
            return;
        }
        auto* timer = new QTimer(this);
        timer->setInterval(m_reply.chunkIntervalMs);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            // mid() cuts the last piece to what is left: 600 bytes in chunks of 256 go out as 256,
            // 256 and 88. The connection closes in the same tick as the last piece, and an empty
            // body finishes on the first tick.
            const QByteArray chunk = m_reply.body.mid(m_sent, m_reply.chunkSize);
            m_sent += chunk.size();
            m_socket->write(chunk);
            if (m_sent >= m_reply.body.size()) {
                timer->stop();
                finish();
            }
        });
        timer->start();
    }

    // disconnectFromHost() waits until pending data is written, then the disconnected signal
    // deletes this object.
    void finish()
    {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }

    QSslSocket* m_socket;
    std::function<PlannedReply(const SeenRequest&)> m_answer;
    QByteArray m_buffer;
    bool m_answered = false;
    PlannedReply m_reply;
    qsizetype m_sent = 0;
};

} // namespace

// Owns the QSslServer and lives on the server's thread. Qt sockets must be used on the thread they
// belong to, so LocalHttpsServer reaches listen() and stop() through queued calls.
class LocalHttpsServerWorker final : public QObject {
public:
    explicit LocalHttpsServerWorker(LocalHttpsServer& owner) : m_owner(owner) {}

    quint16 listen()
    {
        m_server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_owner.m_certificate);
        configuration.setPrivateKey(m_owner.m_key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(configuration);
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting sockets, so the queue is emptied. The
            // Connection needs no owner, as it deletes itself, and the cast holds because
            // QSslServer hands out QSslSocket objects.
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                new Connection(static_cast<QSslSocket*>(socket), [this](const SeenRequest& r) { return m_owner.answer(r); });
        });
        // Port 0 lets the system choose a free port. A listening server never has port 0, so
        // returning 0 can mean failure.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_server->serverPort();
    }

    void stop() { m_server.reset(); }

private:
    LocalHttpsServer& m_owner;
    std::unique_ptr<QSslServer> m_server;
};

LocalHttpsServer::LocalHttpsServer() = default;

LocalHttpsServer::~LocalHttpsServer()
{
    // Without a worker the thread was never started, and quit() and wait() return at once.
    // Otherwise the blocking call needs the thread's event loop still running, so it comes before
    // quit().
    if (m_worker) {
        auto* worker = static_cast<LocalHttpsServerWorker*>(m_worker);
        QMetaObject::invokeMethod(worker, [worker] { worker->stop(); delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

bool LocalHttpsServer::start()
{
    const QString key = m_folder.filePath(QStringLiteral("key.pem"));
    const QString cert = m_folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile certFile(cert);
    QFile keyFile(key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("certificate files missing");
        return false;
    }
    m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull()) {
        m_error = QStringLiteral("certificate or key unreadable");
        return false;
    }

    // The certificate and key must be loaded by now, since listen() reads them on the other
    // thread. The thread has to run before the blocking call, which returns only when listen() is
    // done and so keeps the reference to port valid.
    m_thread.start();
    auto* worker = new LocalHttpsServerWorker(*this);
    worker->moveToThread(&m_thread);
    m_worker = worker;
    quint16 port = 0;
    QMetaObject::invokeMethod(worker, [worker, &port] { port = worker->listen(); }, Qt::BlockingQueuedConnection);
    m_port = port;
    if (!m_port)
        m_error = QStringLiteral("could not listen on 127.0.0.1");
    return m_port != 0;
}

QUrl LocalHttpsServer::url(const QString& path, const QString& host) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(m_port);
    url.setPath(path);
    return url;
}

void LocalHttpsServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<SeenRequest> LocalHttpsServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Runs on the server's thread. The handler is copied under the lock and called after its release,
// so a handler may itself call requests() or setHandler() without a deadlock. The request is kept
// even when no handler is set and the reply is a 404.
PlannedReply LocalHttpsServer::answer(const SeenRequest& request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        handler = m_handler;
    }
    if (!handler)
        return PlannedReply::json("{}", 404);
    return handler(request);
}

// The system picks a free port for the probe, and closing it leaves the port without a listener.
// The port is not reserved, so use it soon.
quint16 LocalHttpsServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
