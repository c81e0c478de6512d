#pragma once

// The watch over the calls that wait on a database server. Internal to the
// data layer: TIBDatabase registers its attachment when it goes through a
// server and marks the stretches of engine calls it makes (Enter / Leave);
// one thread of the watch cuts the connection (the remote client's abort,
// which closes its socket and wakes the waiting call with a network error)
// when a stretch has had no answer for longer than the connection's bound.
//
// The client library waits for a server's answer without any limit, and a
// stalled server (a stopped process, a machine gone from the network) would
// hold the waiting thread for ever.

#include <atomic>
#include <chrono>

namespace Firebird { class IAttachment; }
class TIBDatabase;

namespace serverwatch {

// `db`'s attachment, to be cut when needed, from now on (another one
// replaces it); Forget when it has gone.
void Watch(const TIBDatabase* db, Firebird::IAttachment* att);
void Forget(const TIBDatabase* db);

// A stretch of calls on `db` begins and ends; nested stretches are allowed.
// The bound (`limit`) counts from the last of Enter, Progress and Leave.
// `cut` is set when the watch cuts the connection; it lives as long as `db`.
void Enter(const TIBDatabase* db, std::chrono::milliseconds limit, std::atomic<bool>* cut);
void Progress(const TIBDatabase* db);
void Leave(const TIBDatabase* db);

// Cuts every watched connection now, and from then on every one that starts
// a stretch of calls: the way out of the process.
void CutAll() noexcept;

}  // namespace serverwatch
