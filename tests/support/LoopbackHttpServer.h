#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 at a free port for tests. It listens
// from construction to destruction on a thread of its own, serves every
// connection on its own thread (one request per connection, then closes),
// records each request and answers it with a scripted reply or a handler.
// Request bodies must come with Content-Length (no chunked uploads).
class LoopbackHttpServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        Headers headers;
        QByteArray body;
        // First header of that name, letter case ignored; empty when missing.
        QByteArray Header(const QByteArray& name) const;
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        Headers headers; // Content-Length and Connection: close are added
        std::chrono::milliseconds delay{0}; // pause before answering
        bool stall = false; // never answer; the connection stays open until the server ends
    };

    using Handler = std::function<Reply(const Request&)>;

    // Listens at once; throws std::runtime_error when it cannot.
    LoopbackHttpServer();
    // Stops listening, releases stalled connections and joins every thread.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QString Url(const QString& path = QStringLiteral("/")) const;

    // Replies are used in order, one per request; with none left the answer
    // is 404 unless a handler is set. A handler answers every request that
    // finds the script empty; calls to it are serialised.
    void Enqueue(Reply reply);
    void SetHandler(Handler handler);

    // The requests received so far, in arrival order.
    std::vector<Request> Requests() const;

private:
    void acceptLoop();
    void serve(int socket);
    bool waitReadable(int socket, int timeoutMs) const;
    bool stopping() const;

    int m_listen = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_acceptor;

    mutable std::mutex m_mutex;
    std::deque<Reply> m_script;
    Handler m_handler;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_workers;
    std::mutex m_handlerMutex;
};

// A TCP port on 127.0.0.1 that accepts connections and never says a word:
// the peer that waits for a greeting or an answer hangs until its time-out.
class SilentTcpServer {
public:
    SilentTcpServer();
    ~SilentTcpServer();
    SilentTcpServer(const SilentTcpServer&) = delete;
    SilentTcpServer& operator=(const SilentTcpServer&) = delete;

    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 on which nothing listens (connections are refused).
int UnusedLoopbackPort();
