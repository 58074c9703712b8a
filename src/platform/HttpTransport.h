#pragma once

#include "platform/PlatformSlot.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace platform {

// Decides whether a redirect hop may be followed; an empty guard follows none.
using RedirectGuard = std::function<bool(const QUrl&)>;

struct HttpRequest {
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds timeout{0};   // without any progress; 0: none
    // PEM certificates that stand in for the system's trust (a test's own server); the
    // system's trust when empty.
    QByteArray trustedCertificatesPem;
};

struct HttpOutcome {
    enum class Failure { none, transport, redirectRefused, tooLarge, fileError };
    Failure failure = Failure::none;
    bool isHttp = false;
    int statusCode = 0;
    QByteArray body;      // capped reads only
    QString filePath;     // downloads only: the written file
    QString errorText;    // the transport's or the file system's description

    bool succeeded() const { return failure == Failure::none; }
    bool isSuccessStatus() const { return isHttp && statusCode >= 200 && statusCode <= 299; }
};

// HTTP(S) for the updater and the issue reports. Replies are never cached. Call from the
// GUI thread; nothing blocks it.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Sends the request and reads at most `limit` bytes of the reply into memory; a longer
    // reply is cut off and answered as tooLarge.
    virtual QCoro::Task<HttpOutcome> fetchCapped(HttpRequest request, qint64 limit, RedirectGuard guard) = 0;

    // Streams the reply of a GET into a new file (created exclusively, never through an
    // existing name), reporting each known fraction. The file is removed again when the
    // transfer fails; an HTTP status outside 2xx keeps it, as the caller reports it.
    virtual QCoro::Task<HttpOutcome> downloadToFile(HttpRequest request, QString filePath, RedirectGuard guard,
                                                    std::function<void(double)> onProgress) = 0;

    static std::shared_ptr<HttpTransport> shared() { return PlatformSlot<HttpTransport>::get(); }
    static void install(std::shared_ptr<HttpTransport> t) { PlatformSlot<HttpTransport>::install(std::move(t)); }
};

} // namespace platform
