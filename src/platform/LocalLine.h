#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The longest line, newline included, either end of a local line takes from the other: a
// peer is never trusted with more than one short line.
inline constexpr qsizetype localLineLimit = 64;

// A socket file that copies of this program, run by the same user, speak one line each to:
// each peer sends one line ending in '\n', gets the owner's answer and is closed. Lives on
// the thread that made it, whose event loop serves the peers. Made without Qt Network, so
// the program does not load it at start only to learn whether it is the first copy.
class LocalLineServer final : public QObject {
    Q_OBJECT
public:
    // Given each line (with its '\n'); what it returns is written back before the peer is
    // closed, nothing when empty.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    explicit LocalLineServer(Answer answer, QObject* parent = nullptr);
    // Removes the socket file too, while it is still the one this server made.
    ~LocalLineServer() override;

    // The caller must own the name (hold a lock beside it, in a folder only the user may
    // enter): a socket file already at `path` is taken as left by a copy that died and
    // replaced. Anything else there is left alone and the call fails. Only the user may
    // connect. False with the reason in `failure`.
    bool listen(const QString& path, QString* failure);

Q_SIGNALS:
    // After the answer to `line` went out and its peer was closed.
    void lineReceived(const QByteArray& line);

private:
    struct Listening;
    std::unique_ptr<Listening> d;
};

// Connects to the server at `path`, sends `line` (which must end in its only '\n') and
// returns the one line answered, '\n' included. Nothing on any failure: no server, a socket
// file nobody listens on, no complete answer within `answerTimeout` (counted once connected),
// or an answer longer than localLineLimit. Blocks the calling thread, never longer than the
// two time-outs together.
std::optional<QByteArray> exchangeLocalLine(const QString& path, const QByteArray& line,
                                            std::chrono::milliseconds connectTimeout,
                                            std::chrono::milliseconds answerTimeout);

} // namespace platform
