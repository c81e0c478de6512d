#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A relay on 127.0.0.1 in front of a server's port: each connection made to
// Port() gets one of its own to the server, and what either side sends
// reaches the other.
//
// LoseAnswers() makes the connections open at that moment deaf: what the
// server answers on them from then on is dropped, while their requests still
// reach it. A client then waits for an answer to a request the server has
// carried out (a commit that reached it) until it gives up; connections made
// afterwards are relayed as before. When a client closes its side, the
// relay closes the server's.
class TcpRelay {
public:
    explicit TcpRelay(int serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int Port() const { return m_port; }
    void LoseAnswers();

private:
    struct Pair {
        int client;
        int server;
        int epoch;
    };
    void run();
    void closePair(Pair& p);

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_epoch{0};
    std::atomic<bool> m_stop{false};
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};
