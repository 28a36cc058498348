/*
 * Checks, before the Firebird client connects, that a remote server answers at all.
 * FirebirdServerOf splits a database name into host and port, or gives none for a local file.
 * RequireFirebirdServerAnswer resolves the host and tries its addresses in turn with Greet, which
 * connects without blocking, sends GreetingPacket and waits for any reply, all under one deadline.
 * Only a connection that stays quiet until that deadline raises ConnectError; failed lookups and
 * refused connections return quietly.
 */
#include "connect/firebird_probe.h"

#include "connect/connection_strings.h"

#include <QByteArray>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor when it goes, so each early return in Greet releases the socket; copying
// is deleted so the descriptor is closed once.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Clamped to zero after the deadline: poll then returns at once, where a negative timeout would
// make it wait without limit.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events; false when the time ran out first.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    // An interrupted poll (EINTR) goes round again with the time left recomputed.
    for (;;) {
        pollfd item{fd, events, 0};
        const int ready = poll(&item, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true; // the failure shows in the next call
    }
}

void AppendInt(QByteArray &packet, quint32 value)
{
    // Four bytes, most significant first; GreetingPacket's seven values make a 28-byte packet.
    const quint32 big = qToBigEndian(value);
    packet.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// A connect request that offers no protocol: a server answers it at once
// with a rejection, which is all we need to know.
QByteArray GreetingPacket()
{
    constexpr quint32 opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    QByteArray packet;
    for (quint32 value : {opConnect, opAttach, connectVersion3, archGeneric})
        AppendInt(packet, value);
    AppendInt(packet, 0); // file name, empty
    AppendInt(packet, 0); // protocols offered
    AppendInt(packet, 0); // user identification, empty
    return packet;
}

enum class Greeting
{
    Answered,
    Unreachable,
    Silent
};

// Unreachable lets the caller try the next address; Silent means the deadline ran out during the
// connect or while waiting for a reply.
Greeting Greet(const addrinfo &target, Clock::time_point deadline)
{
    Socket socket(::socket(target.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0)
        return Greeting::Unreachable;
    // On a non-blocking socket connect usually reports EINPROGRESS; writability then marks the end
    // of the handshake and SO_ERROR tells its outcome.
    if (connect(socket.Fd(), target.ai_addr, target.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return Greeting::Unreachable;
        if (!WaitFor(socket.Fd(), POLLOUT, deadline))
            return Greeting::Silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return Greeting::Unreachable;
    }
    const QByteArray packet = GreetingPacket();
    // MSG_NOSIGNAL makes a peer that already closed fail the send instead of raising SIGPIPE; a
    // short send counts as unreachable.
    if (send(socket.Fd(), packet.constData(), static_cast<size_t>(packet.size()), MSG_NOSIGNAL) !=
        packet.size())
        return Greeting::Unreachable;
    // Any answer counts, a closed connection too: the client reports it.
    return WaitFor(socket.Fd(), POLLIN, deadline) ? Greeting::Answered : Greeting::Silent;
}

} // namespace

std::optional<FirebirdServerAddress> FirebirdServerOf(const QString &databaseName)
{
    const QString name = databaseName.trimmed();
    // With no colon indexOf gives -1, so -1, 0 and 1 all fall into the local-file case below.
    const qsizetype colon = name.indexOf(u':');
    // "C:\data\x.fdb" names a drive, "/data/x.fdb" a local file.
    if (colon <= 1 || name.startsWith(u'/') || name.startsWith(u'\\'))
        return std::nullopt;
    FirebirdServerAddress address;
    address.Host = name.left(colon);
    // "srv/3051:/db/x.fdb" gives Host "srv" and Port 3051; without a slash the port stays 3050.
    const qsizetype slash = address.Host.indexOf(u'/');
    if (slash >= 0) {
        bool numeric = false;
        const int port = address.Host.mid(slash + 1).toInt(&numeric);
        address.Host = address.Host.left(slash);
        // A service name is left to the client.
        if (!numeric)
            return std::nullopt;
        address.Port = port;
    }
    if (address.Host.isEmpty())
        return std::nullopt;
    return address;
}

void RequireFirebirdServerAnswer(const FirebirdServerAddress &address, int timeoutSeconds)
{
    // The deadline bounds the connects and waits, not the name lookup.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = address.Host.toUtf8();
    const QByteArray port = QByteArray::number(address.Port);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
        return;
    Greeting greeting = Greeting::Unreachable;
    // Stops at the first address that answers or stays silent; only Unreachable moves on to the
    // next.
    for (const addrinfo *target = found; target && greeting == Greeting::Unreachable;
         target = target->ai_next)
        greeting = Greet(*target, deadline);
    freeaddrinfo(found);
    if (greeting == Greeting::Silent)
        throw ConnectError(QStringLiteral("Unable to complete network request to host \"%1\". - "
                                          "The server did not answer within %2 seconds.")
                               .arg(address.Host)
                               .arg(timeoutSeconds));
}
