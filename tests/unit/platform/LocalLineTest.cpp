/*
 * Tests a one-line request and answer over a Unix socket, from the server's side and the client's.
 * The server lives on the test's thread and needs its event loop, while the client call blocks, so
 * exchange runs the client on a second thread and keeps the loop turning. Tests that need a
 * misbehaving peer, a dead socket file or a listener that does not answer build one from the raw
 * Socket helper. The temporary folder holds the socket files, and received collects the lines the
 * server announces.
 */
#include "platform/LocalLine.h"

#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What came back, as text gtest can show; "(nothing)" when the exchange failed.
std::string shown(const std::optional<QByteArray>& answer)
{
    return answer ? answer->toStdString() : std::string("(nothing)");
}

// Owns one raw stream socket. Closing it does not delete the file that bindTo created, and the
// tests use this to leave a dead socket file behind.
struct Socket {
    explicit Socket(int flags = 0) : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)) {}
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    static sockaddr_un addressOf(const QString& path)
    {
        // Zeroing the structure supplies the terminator after the copied path, which must
        // therefore be shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        return address;
    }
    bool bindTo(const QString& path) const
    {
        const sockaddr_un address = addressOf(path);
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool connectTo(const QString& path) const
    {
        const sockaddr_un address = addressOf(path);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    int fd;
};

// Peers of the server are answered by this thread's event loop, so whatever talks to it
// blocks on a thread of its own, as another copy of the program would in its own process.
template<typename Call>
auto whileServing(Call call)
{
    // Optional, so the result type needs no default constructor. It is read only after the join,
    // when the peer has written it.
    std::optional<decltype(call())> result;
    std::atomic<bool> done = false;
    std::thread peer([&] {
        result = call();
        done = true;
    });
    // The outcome of the wait is ignored: the join below blocks until the call returns, so the
    // call needs time limits of its own.
    waitUntil([&] { return done.load(); }, 8000);
    peer.join();
    return *result;
}

class LocalLineTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("line.sock")); }

    void listen(platform::LocalLineServer& on)
    {
        QString failure;
        ASSERT_TRUE(on.listen(path(), &failure)) << failure.toStdString();
        QObject::connect(&on, &platform::LocalLineServer::lineReceived,
                         [this](const QByteArray& line) { received.append(line); });
    }

    // Allows 200 ms to connect and 2000 ms for the answer.
    std::optional<QByteArray> exchange(const QByteArray& line)
    {
        return whileServing([&] { return platform::exchangeLocalLine(path(), line, 200ms, 2000ms); });
    }

    // An empty return means no answer: the peer is closed without receiving a byte.
    static QByteArray pong(const QByteArray& line) { return line == "ping\n" ? QByteArray("pong\n") : QByteArray(); }

    // Declared before the server and so destroyed after it, which leaves the folder in place while
    // the server removes its socket file.
    QTemporaryDir dir;
    platform::LocalLineServer server{pong};
    QList<QByteArray> received;
};

TEST_F(LocalLineTest, AnswersALineAnnouncesItAndLetsOnlyTheUserConnect)
{
    listen(server);
    EXPECT_EQ(shown(exchange("ping\n")), "pong\n");
    EXPECT_EQ(received, QList<QByteArray>{"ping\n"});
    struct stat status {};
    // lstat looks at the name itself and would not follow a link to some other socket.
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LocalLineTest, TakesOneLineOfAPeerAtMostAndStillAnswersTheNext)
{
    listen(server);
    // The limit counts the line end: 63 letters and a newline make 64 bytes and are announced,
    // while 64 letters and a newline make 65 and are dropped.
    const struct {
        const char* what;
        QByteArray sent;
        bool closeAfterSending;
        QByteArray answer;
        QList<QByteArray> announced;
    } cases[] = {
        {"a whole line", "ping\n", false, "pong\n", {"ping\n"}},
        {"a line of the longest length", QByteArray(63, 'x') + '\n', false, {}, {QByteArray(63, 'x') + '\n'}},
        {"a line one byte too long", QByteArray(64, 'x') + '\n', false, {}, {}},
        {"far too much and no end", QByteArray(4000, 'x'), false, {}, {}},
        {"a second line after the first", "ping\nping\n", false, "pong\n", {"ping\n"}},
        {"half a line, then the end", "pi", true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        Socket peer;
        // Works without a turn of the event loop, because the system queues the connection until
        // the server accepts it.
        ASSERT_TRUE(peer.connectTo(path()));
        ASSERT_EQ(::send(peer.fd, c.sent.constData(), size_t(c.sent.size()), MSG_NOSIGNAL), c.sent.size());
        // Ends only the sending direction, so the peer can still see the server close.
        if (c.closeAfterSending)
            ::shutdown(peer.fd, SHUT_WR);
        // The server closes every peer once it has had its say, answered or not.
        QByteArray answer;
        bool closed = false;
        const bool ended = waitUntil([&] {
            char buffer[256];
            // Must not block, since the server can only answer when this thread goes back to its
            // event loop.
            const ssize_t got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                answer.append(buffer, got);
            // A reset counts as closed too: Linux reports one when the other end closes with
            // unread bytes, as can happen with an overlong line.
            closed = got == 0 || (got < 0 && errno == ECONNRESET);
            return closed;
        }, 3000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(answer.toStdString(), c.answer.toStdString());
        EXPECT_EQ(received, c.announced);
        // A peer that was refused or cut off must not stop the server from serving the next one.
        EXPECT_EQ(shown(exchange("ping\n")), "pong\n");
    }
}

TEST_F(LocalLineTest, AnExchangeWhereNobodyListensFailsAtOnce)
{
    const QString stale = dir.filePath(QStringLiteral("stale.sock"));
    {
        Socket dead;
        ASSERT_TRUE(dead.bindTo(stale));
    }
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    // No file at all, a socket file whose owner is gone, a plain file and a folder.
    const QString cases[] = {dir.filePath(QStringLiteral("nothing.sock")), stale, file, dir.path()};
    for (const QString& at : cases) {
        SCOPED_TRACE(at.toStdString());
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(platform::exchangeLocalLine(at, "ping\n", 2000ms, 2000ms), std::nullopt);
        // Well below the 2000 ms limits, so the failure came from the refusal and not from
        // waiting.
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

TEST_F(LocalLineTest, AnExchangeEndsAtItsTimeOutsWhenTheServerTakesNothing)
{
    // Listeners nobody serves: the system queues connections for them, up to their backlog.
    Socket deaf;
    ASSERT_TRUE(deaf.bindTo(path()));
    ASSERT_EQ(::listen(deaf.fd, 8), 0);
    QElapsedTimer timer;
    timer.start();
    // Connected and the line sent, but no answer comes.
    EXPECT_EQ(platform::exchangeLocalLine(path(), "ping\n", 200ms, 400ms), std::nullopt);
    // The lower bound shows that the whole 400 ms for the answer was used.
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_LT(timer.elapsed(), 2000);

    const QString fullPath = dir.filePath(QStringLiteral("full.sock"));
    Socket full;
    ASSERT_TRUE(full.bindTo(fullPath));
    ASSERT_EQ(::listen(full.fd, 0), 0);
    std::vector<std::unique_ptr<Socket>> queued;
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so that a full queue is reported as EAGAIN where a blocking connect would
        // hang the test. The vector keeps the connections open meanwhile.
        queued.push_back(std::make_unique<Socket>(SOCK_NONBLOCK));
        if (!queued.back()->connectTo(fullPath))
            break;
    }
    // Reads the errno of the connect that ended the loop, so no other call may come in between.
    ASSERT_EQ(errno, EAGAIN) << "the queue never filled";
    timer.restart();
    // Not even connected.
    EXPECT_EQ(platform::exchangeLocalLine(fullPath, "ping\n", 300ms, 5000ms), std::nullopt);
    // The 300 ms connect limit applies here. Ending before 2000 ms shows that the 5000 ms answer
    // limit was not waited for.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(LocalLineTest, RefusesAPathTooLongForASocketRatherThanCuttingItShort)
{
    // Cut to the length a socket path may have, it would name a file in the folder.
    const QString tooLong = dir.filePath(QString(120, QLatin1Char('a')));
    QString failure;
    EXPECT_FALSE(server.listen(tooLong, &failure));
    EXPECT_TRUE(failure.contains(QStringLiteral("bytes long"))) << failure.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(platform::exchangeLocalLine(tooLong, "ping\n", 200ms, 200ms), std::nullopt);
}

TEST_F(LocalLineTest, ReplacesALeftOverSocketFileButNothingElse)
{
    {
        Socket dead;
        ASSERT_TRUE(dead.bindTo(path()));
    }
    listen(server);
    EXPECT_EQ(shown(exchange("ping\n")), "pong\n");

    const QString file = dir.filePath(QStringLiteral("notes"));
    {
        QFile notes(file);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("kept");
    }
    // A second server, because the fixture's own is already listening on the socket path.
    platform::LocalLineServer other(pong);
    QString failure;
    EXPECT_FALSE(other.listen(file, &failure));
    EXPECT_FALSE(failure.isEmpty());
    QFile notes(file);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "kept");
}

TEST_F(LocalLineTest, RemovesItsSocketFileOnlyWhileItIsStillItsOwn)
{
    auto earlier = std::make_unique<platform::LocalLineServer>(pong);
    QString failure;
    ASSERT_TRUE(earlier->listen(path(), &failure)) << failure.toStdString();
    // A later server took the name over, as the next copy does once the lock is free.
    listen(server);
    // The name now belongs to the later server's socket, so destroying the earlier one must leave
    // the file alone.
    earlier.reset();
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(shown(exchange("ping\n")), "pong\n");

    // The opposite case: nobody has taken this name over, so the file goes with its server.
    auto own = std::make_unique<platform::LocalLineServer>(pong);
    ASSERT_TRUE(own->listen(dir.filePath(QStringLiteral("own.sock")), &failure)) << failure.toStdString();
    own.reset();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("own.sock"))));
}

} // namespace
