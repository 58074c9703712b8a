/*
 * Sends HTTP requests through Qt's network classes as coroutines, either collecting a size-limited
 * body in memory or streaming it into a new file. Both paths build the request, set the redirect
 * policy, attach handlers to the reply and then wait for its finished signal. The handlers record
 * what went wrong in flags inside the coroutine's frame, and the flags are turned into one failure
 * kind only after the reply has finished. The reply's handle cuts those handlers off before the
 * frame is gone.
 */
#include "platform/HttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <QCoroSignal>

#include <algorithm>
#include <memory>

// A category of its own: this module carries no copy of the program's shared ones.
Q_LOGGING_CATEGORY(lcHttp, "brindleaf.platform.http")

namespace platform {

namespace {

// Applies only to requests with a guard; without one no redirect is followed at all.
constexpr int kMaximumRedirects = 5;

// The reply outlives the coroutine by a turn of the event loop: nothing of it may call
// back into the finished coroutine's frame.
struct ReplyDisposer {
    void operator()(QNetworkReply* reply) const
    {
        // Must come before abort, which emits signals at once: the handlers hold references to
        // locals of the coroutine that may already be destroyed here.
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDisposer>;

void applyRedirectPolicy(QNetworkRequest& request, const RedirectGuard& guard)
{
    // Without a guard nobody can approve a new target, so a 3xx reply is handed back as the answer
    // itself.
    if (!guard) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return;
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaximumRedirects);
}

// Every hop is checked, not only the first URL.
void watchRedirects(QNetworkReply* reply, const RedirectGuard& guard, bool& refused)
{
    if (!guard)
        return;
    // The guard is copied into the handler, but refused is a reference into the calling
    // coroutine's frame and has to outlive the connection. Under the user-verified policy the
    // request goes on to the target only after redirectAllowed is emitted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, guard, &refused](const QUrl& target) {
        if (guard(target)) {
            qCInfo(lcHttp) << "following redirect to" << target.toString(QUrl::RemoveQuery);
            Q_EMIT reply->redirectAllowed();
            return;
        }
        qCWarning(lcHttp) << "refused redirect to" << target.toString(QUrl::RemoveQuery);
        // Set before abort, since abort finishes the reply and the waiting coroutine must find the
        // reason in place.
        refused = true;
        reply->abort();
    });
}

void readStatus(QNetworkReply* reply, HttpOutcome& outcome)
{
    // The attribute is missing when no HTTP response arrived; the status code is then 0 and isHttp
    // false.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.isHttp = status.isValid();
    outcome.statusCode = status.toInt();
}

// A reply that came back from the server counts as an answer, whatever its status; only
// failures without any HTTP status are transport failures.
bool isTransportFailure(QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return false;
    // Qt numbers network and proxy errors below ContentAccessDenied and errors about the content
    // or server from there on. A 404 with its ContentNotFoundError is therefore an answer, while a
    // connection lost in the middle of a 200 body is a transport failure although a status exists.
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || reply->error() < QNetworkReply::ContentAccessDenied;
}

QNetworkRequest toNetworkRequest(const HttpRequest& input)
{
    QNetworkRequest request(input.url);
    for (const auto& [name, value] : input.headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Zero or a negative value sets no limit. Qt's transfer timeout runs out when no bytes move
    // for that long, so it does not cap the total duration.
    if (input.timeout.count() > 0)
        request.setTransferTimeout(static_cast<int>(input.timeout.count()));
    if (!input.trustedCertificatesPem.isEmpty()) {
        // Only these are trusted then; a text without any certificate trusts nothing.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromData(input.trustedCertificatesPem, QSsl::Pem));
        request.setSslConfiguration(ssl);
    }
    return request;
}

// One network access manager for every request: made with the first, on the GUI thread.
class QtHttpTransport final : public HttpTransport {
public:
    QCoro::Task<HttpOutcome> fetchCapped(HttpRequest input, qint64 limit, RedirectGuard guard) override;
    QCoro::Task<HttpOutcome> downloadToFile(HttpRequest input, QString filePath, RedirectGuard guard,
                                            std::function<void(double)> onProgress) override;

private:
    QNetworkAccessManager m_network;
};

} // namespace

// The arguments are taken by value because the coroutine suspends and the caller's objects may be
// gone when it resumes.
QCoro::Task<HttpOutcome> QtHttpTransport::fetchCapped(HttpRequest input, qint64 limit, RedirectGuard guard)
{
    QNetworkRequest request = toNetworkRequest(input);
    applyRedirectPolicy(request, guard);
    ReplyHandle reply(m_network.sendCustomRequest(request, input.method, input.body));
    HttpOutcome outcome;
    bool refused = false;
    bool tooLarge = false;
    watchRedirects(reply.get(), guard, refused);
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, limit, &outcome, &tooLarge] {
        // One byte more than the limit is enough to prove an overrun. With a limit of 10 and 8
        // bytes held, at most 3 are read: a total of 10 is accepted, 11 is too large.
        outcome.body += raw->read(limit + 1 - outcome.body.size());
        if (outcome.body.size() > limit) {
            tooLarge = true;
            raw->abort();
        }
    });

    // A reply that has already finished will not emit the signal again, so waiting for it then
    // would never end.
    if (!raw->isFinished()) {
        auto finished = qCoro(raw, &QNetworkReply::finished);
        co_await std::move(finished);
    }
    // Picks up bytes that no readyRead handler consumed, under the same cap; the size test that
    // follows covers this last read too.
    if (!tooLarge && raw->bytesAvailable() > 0)
        outcome.body += raw->read(limit + 1 - outcome.body.size());
    if (outcome.body.size() > limit)
        tooLarge = true;

    readStatus(raw, outcome);
    // The order matters: a refusal and an overrun both abort the reply, which also leaves a
    // cancellation error on it. Testing for a transport failure first would hide the real cause.
    if (refused)
        outcome.failure = HttpOutcome::Failure::redirectRefused;
    else if (tooLarge)
        outcome.failure = HttpOutcome::Failure::tooLarge;
    else if (isTransportFailure(raw))
        outcome.failure = HttpOutcome::Failure::transport;
    if (!outcome.succeeded()) {
        // A partial or oversized body is not passed on with a failed outcome.
        outcome.body.clear();
        outcome.errorText = raw->errorString();
    }
    co_return outcome;
}

// The target file is opened before anything is sent, so a name that cannot be created costs no
// request. That early return also leaves an existing file under the name untouched.
QCoro::Task<HttpOutcome> QtHttpTransport::downloadToFile(HttpRequest input, QString filePath, RedirectGuard guard,
                                                         std::function<void(double)> onProgress)
{
    HttpOutcome outcome;
    auto file = std::make_shared<QFile>(filePath);
    // NewOnly: a name that already exists, a planted link included, is never written through.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        outcome.failure = HttpOutcome::Failure::fileError;
        outcome.errorText = file->errorString();
        co_return outcome;
    }
    // Narrowed to the owner before the first byte is written.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QNetworkRequest request = toNetworkRequest(input);
    applyRedirectPolicy(request, guard);
    ReplyHandle reply(m_network.get(request));
    QNetworkReply* raw = reply.get();
    // The image goes to disk as it arrives; only a small buffer is held.
    raw->setReadBufferSize(1024 * 1024);
    bool refused = false;
    bool writeFailed = false;
    watchRedirects(raw, guard, refused);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, &writeFailed] {
        const QByteArray chunk = raw->readAll();
        // A short write counts as a failure. After one, later chunks are still taken from the
        // reply but dropped, so the file gets no gap followed by more data.
        if (!writeFailed && file->write(chunk) != chunk.size()) {
            writeFailed = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [onProgress](qint64 received, qint64 total) {
        // Qt reports a total of -1 when the length is unknown; no progress is announced then.
        if (total < 1 || !onProgress)
            return;
        onProgress(std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0));
    });

    if (!raw->isFinished()) {
        auto finished = qCoro(raw, &QNetworkReply::finished);
        co_await std::move(finished);
    }
    // Writes what arrived without being consumed by the handler, before the size on disk is
    // compared.
    if (!writeFailed && raw->bytesAvailable() > 0) {
        const QByteArray rest = raw->readAll();
        writeFailed = file->write(rest) != rest.size();
    }
    // QFile buffers its writes, so a full disk may show only at this point.
    if (!writeFailed && !file->flush())
        writeFailed = true;
    // Taken before close, which can reset the error text.
    const QString fileError = file->errorString();
    file->close();

    readStatus(raw, outcome);
    const QVariant expected = raw->header(QNetworkRequest::ContentLengthHeader);
    // Catches a transfer that Qt ended without an error although bytes are lacking: 1000 announced
    // and 600 on disk is truncated. Without a Content-Length, or with a status outside 2xx, no
    // comparison is made. The file is already closed, so its size is final.
    const bool truncated = expected.isValid() && raw->error() == QNetworkReply::NoError
        && QFileInfo(filePath).size() != expected.toLongLong() && outcome.isHttp && outcome.statusCode / 100 == 2;
    // As in fetchCapped, the causes that abort the reply come before the transport error they
    // bring about.
    if (refused) {
        outcome.failure = HttpOutcome::Failure::redirectRefused;
        outcome.errorText = raw->errorString();
    } else if (writeFailed) {
        outcome.failure = HttpOutcome::Failure::fileError;
        outcome.errorText = fileError;
    } else if (isTransportFailure(raw)) {
        outcome.failure = HttpOutcome::Failure::transport;
        outcome.errorText = raw->errorString();
    } else if (truncated) {
        outcome.failure = HttpOutcome::Failure::transport;
        outcome.errorText = QStringLiteral("the transfer ended before the whole image arrived");
    }
    // Removing the file cannot hit an older one: NewOnly guarantees that this call created it.
    if (outcome.succeeded())
        outcome.filePath = filePath;
    else
        QFile::remove(filePath);
    co_return outcome;
}

} // namespace platform

// Loaded on first use by the program's stand-in (platform/linux/OnDemandHttpTransport.cpp).
extern "C" Q_DECL_EXPORT platform::HttpTransport* brindleaf_make_http_transport()
{
    // Ownership of the new object passes to the caller.
    return new platform::QtHttpTransport();
}
