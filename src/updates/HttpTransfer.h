#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class QNetworkAccessManager;

// Decides whether a redirect hop may be followed; an empty guard follows none.
using RedirectGuard = std::function<bool(const QUrl&)>;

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

// Sends the request and reads at most `limit` bytes of the reply into memory; a longer
// reply is cut off and answered as tooLarge. Never blocks the calling thread.
QCoro::Task<HttpOutcome> fetchCapped(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                     QByteArray body, qint64 limit, RedirectGuard guard);

// Streams the reply of a GET into a new file of the folder (created exclusively, never
// through an existing name), reporting each known fraction. The file is removed again when
// the transfer fails; an HTTP status outside 2xx keeps it, as the caller reports it.
QCoro::Task<HttpOutcome> downloadToFile(QNetworkAccessManager& network, QNetworkRequest request, QString filePath,
                                        RedirectGuard guard, std::function<void(double)> onProgress);
