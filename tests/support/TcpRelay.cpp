/*
 * Relays loopback TCP connections to a fixed server port using one thread. run polls the listener,
 * a wake pipe and both ends of every client–server pair, copies bytes across, and closes a pair
 * when either side ends or fails. Each pair remembers the epoch current when it was accepted.
 * LoseAnswers bumps the shared atomic epoch from any thread; from then on, server bytes for older
 * pairs are read but not forwarded. The destructor sets the stop flag and writes to the pipe to
 * wake the poll, then joins before closing descriptors.
 */
#include "TcpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

void writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        // An interrupted send is retried; any other error or a zero-byte send stops writing, and
        // the rest is dropped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= n;
    }
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Returns -1 when nothing accepts at the server port, for instance after the server has
    // stopped; the caller then closes the client.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TcpRelay::TcpRelay(int serverPort) : m_serverPort(serverPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        throw std::runtime_error("TcpRelay: no listening socket");
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    m_stop = true;
    const char c = 0;
    (void)::write(m_wake[1], &c, 1);
    // The thread is joined before the pairs are closed, since only it touches m_pairs while
    // running.
    m_thread.join();
    for (Pair& p : m_pairs)
        closePair(p);
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TcpRelay::LoseAnswers()
{
    // Checked as each answer is relayed: in force before the next request.
    ++m_epoch;
}

void TcpRelay::closePair(Pair& p)
{
    if (p.client >= 0)
        ::close(p.client);
    if (p.server >= 0)
        ::close(p.server);
    p.client = p.server = -1;
}

void TcpRelay::run()
{
    char buffer[65536];
    while (!m_stop) {
        // The poll list is rebuilt every round: slot 0 is the listener, slot 1 the wake pipe, then
        // two slots per pair, so pair 1 uses slots 4 and 5.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Pair& p : m_pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A wake-up goes straight back to the loop test, which sees m_stop.
        if (fds[1].revents)
            continue;
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            Pair& p = m_pairs[i];
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[3 + 2 * i];
            if (c.revents) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    closePair(p);
                else
                    writeAll(p.server, buffer, n);
            }
            // If the client side just closed the pair, its server side is not read this round.
            if (p.server >= 0 && s.revents) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                // Server bytes are always read, so the server is not left blocked on a full
                // buffer. For a pair older than the latest LoseAnswers, though, they are dropped.
                if (n <= 0)
                    closePair(p);
                else if (p.epoch == m_epoch)
                    writeAll(p.client, buffer, n);
            }
        }
        // Closed pairs are removed only after all slots are handled, because the slot indices
        // follow m_pairs' order.
        std::erase_if(m_pairs, [](const Pair& p) { return p.client < 0; });
        // New pairs are added after the transfer loop and are polled from the next round.
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = connectTo(m_serverPort);
                if (server < 0)
                    ::close(client);
                else
                    m_pairs.push_back({client, server, m_epoch.load()});
            }
        }
    }
}
