/*
 * Runs a loopback HTTP test server. The constructor binds a listening socket and a stop pipe, then
 * starts acceptLoop on a thread of its own. acceptLoop hands each accepted connection to a new
 * worker thread running serve, which reads one request, records it, takes the next scripted reply
 * or asks the handler, and writes a single response. m_mutex guards the script, the handler, the
 * recorded requests and the worker list, and m_handlerMutex serialises handler calls. Closing the
 * stop pipe's write end is the one shutdown signal, and every wait in the file watches it.
 */
#include "LoopbackHttpServer.h"

#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket bound to 127.0.0.1 at a port the system picks; returns the port.
int bindLoopback(int& socketOut)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back the one it chose,
    // which is converted from network order on return.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        throw std::runtime_error("bind failed");
    }
    socketOut = s;
    return ntohs(address.sin_port);
}

void sendAll(int socket, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. Any error or
        // zero-byte send gives up silently, and the rest of the data is not sent.
        const ssize_t n = send(socket, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other status still gets a phrase so the status line stays well formed, e.g. "HTTP/1.1
    // 302 Status".
    default: return "Status";
    }
}

} // namespace

QByteArray LoopbackHttpServer::Request::Header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_port = bindLoopback(m_listen);
    // The stop pipe is made before the acceptor starts, since every wait polls its read end.
    if (listen(m_listen, 16) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        close(m_listen);
        throw std::runtime_error("listen failed");
    }
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Closing the write end wakes every poll on the read end for good.
    close(m_stopPipe[1]);
    // The acceptor is joined first so no worker can be added after the list is taken. The swap
    // happens under the same lock acceptLoop holds while adding workers.
    m_acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    // The descriptors close only after every thread that polls or accepts on them has ended.
    close(m_stopPipe[0]);
    close(m_listen);
}

QString LoopbackHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LoopbackHttpServer::Enqueue(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(reply));
}

void LoopbackHttpServer::SetHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::stopping() const
{
    pollfd fd{m_stopPipe[0], POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// True when the socket has data; false on time-out (-1: none) or when the
// server stops.
bool LoopbackHttpServer::waitReadable(int socket, int timeoutMs) const
{
    pollfd fds[2] = {{socket, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // The stop pipe wins over pending data: once it is readable the answer is false even if
        // the socket also has bytes. An EINTR retry starts the full time-out again.
        return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        if (!waitReadable(m_listen, -1))
            return;
        const int connection = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and the loop waits again.
        if (connection < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // Each connection gets its own thread, which closes the socket whenever serve returns,
        // answered or not.
        m_workers.emplace_back([this, connection] {
            serve(connection);
            close(connection);
        });
    }
}

void LoopbackHttpServer::serve(int socket)
{
    QByteArray data;
    qsizetype headerEnd = -1;
    char buffer[8192];
    // Each read waits at most 10 seconds. Silence, end of stream, an error or a stop ends the
    // request unanswered and unrecorded.
    auto readMore = [&]() {
        if (!waitReadable(socket, 10000))
            return false;
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, n);
        return true;
    };
    while ((headerEnd = data.indexOf("\r\n\r\n")) < 0)
        if (!readMore())
            return;

    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // A request line such as "GET /a?b=1 HTTP/1.1" gives method GET and target /a?b=1. Header
    // lines split at their first colon, and lines with no name before a colon are dropped.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A missing Content-Length converts to 0, so the body is empty. With the headers ending at
    // headerEnd 100 and length 10, reading goes on until data holds 114 bytes; anything past that
    // is ignored.
    const qsizetype length = request.Header("Content-Length").toLongLong();
    while (data.size() - (headerEnd + 4) < length)
        if (!readMore())
            return;
    request.body = data.mid(headerEnd + 4, length);

    Reply reply;
    Handler handler;
    bool scripted = false;
    {
        std::lock_guard lock(m_mutex);
        // The request is recorded before any reply is chosen, so stalled and delayed requests show
        // in Requests() at once.
        m_requests.push_back(request);
        if (!m_script.empty()) {
            reply = std::move(m_script.front());
            m_script.pop_front();
            scripted = true;
        } else {
            // The handler is copied under m_mutex and called without holding it, so a handler may
            // call Enqueue or Requests without blocking itself.
            handler = m_handler;
        }
    }
    if (!scripted) {
        if (handler) {
            std::lock_guard lock(m_handlerMutex);
            reply = handler(request);
        } else {
            reply.status = 404;
            reply.body = "no reply scripted";
        }
    }

    if (reply.stall) {
        pollfd stop{m_stopPipe[0], POLLIN, 0};
        // A stalled reply waits on the stop pipe only, so the connection stays open with no answer
        // until destruction.
        while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
    if (reply.delay.count() > 0) {
        pollfd stop{m_stopPipe[0], POLLIN, 0};
        // If the server stops during the delay, the connection ends with nothing sent.
        if (poll(&stop, 1, int(reply.delay.count())) > 0)
            return;
    }

    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& header : reply.headers)
        response += header.first + ": " + header.second + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += reply.body;
    sendAll(socket, response);
    // Closing the write side tells the client the response is over; the socket itself is closed by
    // the worker thread.
    shutdown(socket, SHUT_WR);
}

SilentTcpServer::SilentTcpServer()
{
    m_port = bindLoopback(m_listen);
    // The kernel completes the handshakes of the backlog; nobody ever
    // accepts or writes.
    if (listen(m_listen, 16) != 0) {
        close(m_listen);
        throw std::runtime_error("listen failed");
    }
}

SilentTcpServer::~SilentTcpServer()
{
    close(m_listen);
}

int UnusedLoopbackPort()
{
    // A port just bound and released without listening refuses connections;
    // the system does not hand it out again at once.
    int s = -1;
    const int port = bindLoopback(s);
    close(s);
    return port;
}
