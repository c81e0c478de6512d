#include "ServerWatch.h"

#include "FbApi.h"

#include <ibase.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono;

namespace serverwatch {

namespace {

struct Watched {
    Firebird::IAttachment* att = nullptr;  // a reference of the watch's own
    milliseconds limit{0};
    std::atomic<bool>* cut = nullptr;
    int depth = 0;
    steady_clock::time_point last;
};

// Made once and never destroyed: its thread may still look at it while the
// process ends.
class Watcher {
public:
    std::mutex mutex;
    std::condition_variable wake;
    std::map<const TIBDatabase*, Watched> watched;
    bool ending = false;
    bool running = false;

    // Throws when no thread can be made; the next call tries again.
    void startThread() {
        if (running) return;
        std::thread([this] { run(); }).detach();
        running = true;
    }

    // Holding the mutex. The remote client's abort only closes the socket:
    // it never waits on the server.
    static void cut(Watched& w) {
        if (!w.att) return;
        // A call still waiting a whole bound later is cut again.
        w.last = steady_clock::now();
        if (w.cut) w.cut->store(true);
        fbapi::Status st;
        w.att->cancelOperation(&st, fb_cancel_abort);
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            bool busy = false;
            const auto now = steady_clock::now();
            for (auto& [db, w] : watched) {
                if (w.depth <= 0) continue;
                busy = true;
                if (now - w.last > w.limit) cut(w);
            }
            if (busy)
                wake.wait_for(lock, milliseconds(100));
            else
                wake.wait(lock);
        }
    }
};

Watcher& watcher() {
    static Watcher* w = new Watcher;
    return *w;
}

void release(Watched& w) {
    if (w.att) w.att->release();
    w.att = nullptr;
}

}  // namespace

void Watch(const TIBDatabase* db, Firebird::IAttachment* att) {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    Watched& w = wt.watched[db];
    if (w.att != att) {
        release(w);
        att->addRef();
        w.att = att;
    }
    if (wt.ending) Watcher::cut(w);
}

void Forget(const TIBDatabase* db) {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    const auto it = wt.watched.find(db);
    if (it == wt.watched.end()) return;
    release(it->second);
    if (it->second.depth <= 0) wt.watched.erase(it);
}

void Enter(const TIBDatabase* db, milliseconds limit, std::atomic<bool>* cut) {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    // What may throw comes before the mark: a stretch whose Enter throws is
    // never left, and its mark would stay for ever.
    if (!wt.ending) wt.startThread();
    Watched& w = wt.watched[db];
    w.limit = limit;
    w.cut = cut;
    ++w.depth;
    w.last = steady_clock::now();
    if (wt.ending) {
        Watcher::cut(w);
        return;
    }
    if (w.depth == 1) wt.wake.notify_one();
}

void Progress(const TIBDatabase* db) {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    const auto it = wt.watched.find(db);
    if (it != wt.watched.end()) it->second.last = steady_clock::now();
}

void Leave(const TIBDatabase* db) {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    const auto it = wt.watched.find(db);
    if (it == wt.watched.end()) return;
    Watched& w = it->second;
    if (w.depth > 0) --w.depth;
    w.last = steady_clock::now();
    if (w.depth == 0 && !w.att) wt.watched.erase(it);
}

void CutAll() noexcept {
    Watcher& wt = watcher();
    const std::lock_guard<std::mutex> lock(wt.mutex);
    wt.ending = true;
    for (auto& [db, w] : wt.watched) Watcher::cut(w);
}

}  // namespace serverwatch
