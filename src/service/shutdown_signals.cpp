/*
 * Turns the process's end signals into one drain with a time limit. ListenForShutdownSignals
 * blocks the signals and starts a thread that collects them one by one in Listen. DrainOnSignal
 * and ForgetServerOnSignal tell that thread, under a shared mutex, which server to drain. Since
 * the signals are waited for and not handled asynchronously, Listen may lock, log and call the
 * server like ordinary code.
 */
#include "service/shutdown_signals.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "base/log.h"
#include "service/server.h"

namespace qv::service {

namespace {

using Clock = std::chrono::steady_clock;

// What the service may take, past the drain's own time, to close its store and end in order.
constexpr auto kOrderlyEnd = std::chrono::seconds(2);

struct Shutdown {
    sigset_t signals{};
    std::chrono::seconds drain{0};
    std::mutex mutex;
    Server* server = nullptr;
};

// Never destroyed: its thread may still wait for a signal while the process ends.
Shutdown& TheShutdown() {
    static Shutdown& shutdown = *new Shutdown;
    return shutdown;
}

// The next of the signals, or 0 once `deadline` passed without one.
int NextSignal(const sigset_t& signals, const std::optional<Clock::time_point>& deadline) {
    for (;;) {
        int signal = 0;
        if (!deadline) {
            if (sigwait(&signals, &signal) == 0) return signal;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
        if (left.count() <= 0) return 0;
        // Splits the rest into whole seconds and nanoseconds: 1.5 s becomes {1, 500000000}.
        const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                            static_cast<long>(left.count() % 1'000'000'000)};
        // A negative result can mean a timeout or an interruption. The loop works out the time
        // left again, so an interrupted wait neither ends early nor starts afresh.
        signal = sigtimedwait(&signals, nullptr, &wait);
        if (signal > 0) return signal;
    }
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        default: return "SIGTERM";
    }
}

// `deadline` doubles as the mark that a drain has begun. Until then the wait has no limit; with a
// drain of 10 s it then ends 12 s after the first signal.
void Listen(Shutdown& shutdown) {
    std::optional<Clock::time_point> deadline;
    for (;;) {
        const int signal = NextSignal(shutdown.signals, deadline);
        if (signal == 0) EndAtOnce("the drain's time is over and the service has not ended: it ends at once");
        // Held through Drain as well, so ForgetServerOnSignal cannot return, and the server cannot
        // be destroyed, while the call is under way.
        const std::lock_guard lock(shutdown.mutex);
        if (deadline) EndAtOnce("a second signal ends the service at once");
        if (!shutdown.server) EndAtOnce("a signal ends the service at once, with nothing to drain");
        deadline = Clock::now() + shutdown.drain + kOrderlyEnd;
        Log::Record("stop",
                    fmt::format("{} drains the service, for {} s at most", SignalName(signal), shutdown.drain.count()));
        shutdown.server->Drain();
    }
}

}  // namespace

void ListenForShutdownSignals(int drainSeconds) {
    std::signal(SIGPIPE, SIG_IGN);
    Shutdown& shutdown = TheShutdown();
    shutdown.drain = std::chrono::seconds(drainSeconds);
    sigemptyset(&shutdown.signals);
    sigaddset(&shutdown.signals, SIGINT);
    sigaddset(&shutdown.signals, SIGTERM);
    struct sigaction hangUp{};
    // SIGHUP joins the set unless it is ignored already; left out, it keeps that disposition.
    if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN) sigaddset(&shutdown.signals, SIGHUP);
    // Threads inherit the mask, so this must precede the first of them: one with a signal
    // unblocked could receive it and end the process by default.
    pthread_sigmask(SIG_BLOCK, &shutdown.signals, nullptr);
    std::thread([&shutdown] { Listen(shutdown); }).detach();
}

void DrainOnSignal(Server& server) {
    Shutdown& shutdown = TheShutdown();
    const std::lock_guard lock(shutdown.mutex);
    shutdown.server = &server;
}

void ForgetServerOnSignal() {
    Shutdown& shutdown = TheShutdown();
    const std::lock_guard lock(shutdown.mutex);
    shutdown.server = nullptr;
}

void EndAtOnce(const char* why) {
    Log::Record("stop", why);
    _exit(EXIT_FAILURE);
}

}  // namespace qv::service
