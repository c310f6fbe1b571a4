// How the service meets the signals that end it. SIGTERM, SIGINT and SIGHUP drain it (SIGHUP stays ignored when the
// service was started with it ignored, as by nohup); a second signal ends the process at once, and so does the end of
// the drain's time when something still holds the process then (a call that waits on a database that does not
// answer). A signal that arrives before the service serves ends it at once too: nothing has been answered yet.
// SIGPIPE is ignored: a log line that nobody reads any more is dropped, and the service goes on.
#pragma once

namespace qv::service {

class Server;

// Blocks the signals in this thread and every thread made after it, and waits for them on a thread of its own. Call it
// once, before anything starts a thread.
void ListenForShutdownSignals(int drainSeconds);
// From now on, the first signal drains `server`.
void DrainOnSignal(Server& server);
// Once the server's run ended and before it is destroyed: no signal reaches it any more. The time of a drain that began
// still runs.
void ForgetServerOnSignal();

// Ends the process without its destructors, with the status of a failure: what was not answered by now will never be,
// and waiting for it would keep the process past its time. Nothing that was acknowledged is lost, since an answer
// leaves only after its commit.
[[noreturn]] void EndAtOnce(const char* why);

}  // namespace qv::service
