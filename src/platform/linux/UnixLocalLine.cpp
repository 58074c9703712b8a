#include "platform/LocalLine.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
    int fd;
};

// Nothing for a path that does not fit: bind() and connect() would cut it short and reach
// another file.
std::optional<sockaddr_un> socketAddress(const QByteArray& native)
{
    sockaddr_un address{};
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// An empty path would bind an abstract name, one with a NUL a shorter path.
bool usablePath(const QByteArray& native)
{
    return !native.isEmpty() && !native.contains('\0');
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// True when `fd` is ready (or has failed, which the next call then reports) before `deadline`.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const QByteArray& bytes, Clock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // A peer that went away must not end this process with SIGPIPE.
        const ssize_t written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool connectBefore(int fd, const sockaddr_un& address, Clock::time_point deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        switch (errno) {
        case EISCONN: // an interrupted try went on and got through
            return true;
        case EINTR:
            continue;
        case EINPROGRESS:
        case EALREADY: {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
            int error = 0;
            socklen_t size = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        case EAGAIN:
            // The server's queue of connections not yet taken is full; it may drain in time.
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(10ms, deadline - Clock::now()));
            continue;
        default: // no file, nobody listening, not a socket, not ours
            return false;
        }
    }
}

std::optional<QByteArray> receiveLine(int fd, Clock::time_point deadline)
{
    char buffer[localLineLimit];
    qsizetype have = 0;
    while (have < localLineLimit) {
        const ssize_t got = ::recv(fd, buffer + have, size_t(localLineLimit - have), 0);
        if (got > 0) {
            const void* newline = std::memchr(buffer + have, '\n', size_t(got));
            have += got;
            if (newline)
                return QByteArray(buffer, static_cast<const char*>(newline) - buffer + 1);
            continue;
        }
        if (got == 0) // closed before a whole line
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

struct LocalLineServer::Listening {
    struct Peer {
        int fd = -1;
        // Not a child of the server: a slot of lineReceived may delete the server while the
        // notifier of the peer just answered is still delivering its activation.
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };

    Listening(LocalLineServer* server, Answer answerLine) : owner(server), answer(std::move(answerLine)) {}

    ~Listening()
    {
        for (auto& [key, peer] : peers) {
            peer.notifier->setEnabled(false);
            ::close(peer.fd);
        }
        if (fd < 0)
            return;
        acceptor->setEnabled(false);
        ::close(fd);
        // A later copy may have replaced a file this server was slow to give up; that one stays.
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && status.st_dev == boundDevice && status.st_ino == boundInode)
            ::unlink(native.constData());
    }

    void acceptPeers()
    {
        for (;;) {
            const int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer >= 0) {
                addPeer(peer);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, most likely: the still-waiting connection would wake the
                // notifier again at once, so rest a while rather than spin.
                qCWarning(lcPlatform) << "local line" << QFile::decodeName(native) << ": cannot take a connection:"
                                      << errnoText(errno);
                acceptor->setEnabled(false);
                QTimer::singleShot(1s, acceptor.get(), [this] { acceptor->setEnabled(true); });
            }
            return;
        }
    }

    void addPeer(int peerFd)
    {
        // The file's mode already keeps other users out; this also turns away root's processes.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(peerFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::geteuid()) {
            ::close(peerFd);
            return;
        }
        const quint64 key = nextKey++;
        Peer& peer = peers[key];
        peer.fd = peerFd;
        peer.notifier = std::make_unique<QSocketNotifier>(peerFd, QSocketNotifier::Read);
        // Peers are named by a serial number, not their descriptor, which the system hands
        // to the next connection as soon as this one is closed.
        QObject::connect(peer.notifier.get(), &QSocketNotifier::activated, peer.notifier.get(),
                         [this, key] { readPeer(key); });
    }

    void readPeer(quint64 key)
    {
        const auto found = peers.find(key);
        if (found == peers.end())
            return;
        Peer& peer = found->second;
        char buffer[localLineLimit];
        ssize_t got = 0;
        do
            got = ::recv(peer.fd, buffer, size_t(localLineLimit - peer.received.size()), 0);
        while (got < 0 && errno == EINTR);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) { // closed, or failed, before a whole line
            drop(found);
            return;
        }
        peer.received.append(buffer, got);
        const qsizetype newline = peer.received.indexOf('\n');
        if (newline < 0) {
            if (peer.received.size() >= localLineLimit)
                drop(found);
            return;
        }
        // Whatever the peer sent after its line is never looked at.
        const QByteArray line = peer.received.left(newline + 1);
        const QByteArray reply = answer(line);
        // Never waits: an answer is a line, and a socket's buffer holds far more.
        if (!reply.isEmpty())
            sendAll(peer.fd, reply, Clock::now());
        drop(found);
        // Last: the slot may delete the server.
        Q_EMIT owner->lineReceived(line);
    }

    void drop(std::map<quint64, Peer>::iterator found)
    {
        Peer& peer = found->second;
        peer.notifier->setEnabled(false);
        ::close(peer.fd);
        // This may be the notifier now delivering its activation.
        peer.notifier.release()->deleteLater();
        peers.erase(found);
    }

    LocalLineServer* owner;
    Answer answer;
    int fd = -1;
    QByteArray native;
    dev_t boundDevice = 0;
    ino_t boundInode = 0;
    std::unique_ptr<QSocketNotifier> acceptor;
    std::map<quint64, Peer> peers;
    quint64 nextKey = 0;
};

LocalLineServer::LocalLineServer(Answer answer, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Listening>(this, std::move(answer)))
{
}

LocalLineServer::~LocalLineServer() = default;

bool LocalLineServer::listen(const QString& path, QString* failure)
{
    const auto fail = [&](const QString& why) {
        if (failure)
            *failure = path + QStringLiteral(": ") + why;
        return false;
    };
    if (d->fd >= 0)
        return fail(QStringLiteral("already listening on %1").arg(QFile::decodeName(d->native)));
    const QByteArray native = QFile::encodeName(path);
    if (!usablePath(native))
        return fail(QStringLiteral("not a usable socket path"));
    const auto address = socketAddress(native);
    if (!address)
        return fail(QStringLiteral("%1 bytes long, more than a socket path may be (%2)")
                        .arg(native.size())
                        .arg(sizeof(sockaddr_un::sun_path) - 1));

    struct stat status {};
    if (::lstat(native.constData(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode))
            return fail(QStringLiteral("something other than a socket is there"));
        if (::unlink(native.constData()) != 0 && errno != ENOENT)
            return fail(errnoText(errno));
    } else if (errno != ENOENT) {
        return fail(errnoText(errno));
    }

    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0)
        return fail(errnoText(errno));
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return fail(errnoText(errno));
    // Connecting takes write permission on the file. Until this the umask decided it; the
    // private folder kept everyone else out meanwhile.
    if (::chmod(native.constData(), 0600) != 0 || ::lstat(native.constData(), &status) != 0
        || ::listen(socket.fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        return fail(errnoText(error));
    }

    d->fd = socket.release();
    d->native = native;
    d->boundDevice = status.st_dev;
    d->boundInode = status.st_ino;
    d->acceptor = std::make_unique<QSocketNotifier>(d->fd, QSocketNotifier::Read);
    connect(d->acceptor.get(), &QSocketNotifier::activated, this, [this] { d->acceptPeers(); });
    return true;
}

std::optional<QByteArray> exchangeLocalLine(const QString& path, const QByteArray& line,
                                            std::chrono::milliseconds connectTimeout,
                                            std::chrono::milliseconds answerTimeout)
{
    if (line.size() > localLineLimit || !line.endsWith('\n') || line.count('\n') != 1)
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    if (!usablePath(native))
        return std::nullopt;
    const auto address = socketAddress(native);
    if (!address)
        return std::nullopt;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0 || !connectBefore(socket.fd, *address, Clock::now() + connectTimeout))
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + answerTimeout;
    if (!sendAll(socket.fd, line, deadline))
        return std::nullopt;
    return receiveLine(socket.fd, deadline);
}

} // namespace platform
