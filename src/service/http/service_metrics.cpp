/*
 * Gathers counts as calls are answered and writes them out as one text in Prometheus's format. The
 * counting methods here add to maps and sums under one mutex, which Render holds while it builds
 * the text, so these figures agree with each other. Figures kept elsewhere are pulled through
 * source functions, and one that was not set gives zeros. A source runs with the mutex held, so it
 * must not call a method here that locks, or it would wait for itself.
 */
#include "service/http/service_metrics.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "service/functions/verdict_tally.h"
#include "service/http/process_figures.h"

namespace qv::service {

namespace {

// A label's value as Prometheus reads it: backslash, quote and line feed escaped.
std::string LabelValue(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '"') escaped += '\\';
        // A raw line feed would end the sample's line, so it becomes a backslash and the letter n;
        // the continue keeps the feed itself out.
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

// Writes the two lines that come before a metric's samples. The help goes out unescaped, so it
// must hold no backslash or line feed. Call it once per metric, ahead of the loop over its labels.
void Head(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    fmt::format_to(std::back_inserter(out), "# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

// For a metric with one sample and no label. The number's type decides how it prints, so callers
// pass a flag as 1 or 0: fmt would write a bool as true or false.
template <class Number>
void Single(std::string& out, std::string_view name, std::string_view type, std::string_view help, Number value) {
    Head(out, name, type, help);
    fmt::format_to(std::back_inserter(out), "{} {}\n", name, value);
}

}  // namespace

// The lookup takes the view as it is; a string is built only for a name seen for the first time,
// whose value starts from zero. The caller must hold the mutex, also while it uses the reference.
template <class Value>
Value& ServiceMetrics::Entry(ByName<Value>& map, std::string_view name) {
    const auto found = map.find(name);
    return found != map.end() ? found->second : map.emplace(std::string(name), Value{}).first->second;
}

void ServiceMetrics::CountCall(std::string_view route, int status, std::string_view error, double seconds) {
    // The first bound not below the time, since a bucket's le includes its bound: 0.003 s and
    // 0.005 s both go to index 2, and 12 s to index 13, the extra slot past the last bound.
    const size_t bucket = static_cast<size_t>(std::ranges::lower_bound(kBuckets, seconds) - kBuckets.begin());
    std::lock_guard lock(_mutex);
    RouteFigures& figures = Entry(_routes, route);
    ++figures.statuses[status];
    figures.seconds += seconds;
    if (!error.empty()) ++Entry(_refusals, error);
    ++_latency[bucket];
    _latencySum += seconds;
    ++_latencyCount;
}

void ServiceMetrics::CountRefusedConnection(std::string_view reason) {
    std::lock_guard lock(_mutex);
    ++Entry(_refusedConnections, reason);
}

void ServiceMetrics::SetConnectionSource(std::function<ConnectionFigures()> source) {
    std::lock_guard lock(_mutex);
    _connections = std::move(source);
}

void ServiceMetrics::SetVersion(std::string version) {
    std::lock_guard lock(_mutex);
    _version = std::move(version);
}

void ServiceMetrics::SetHashingSource(std::function<HashingFigures()> source) {
    std::lock_guard lock(_mutex);
    _hashing = std::move(source);
}

// Takes no lock of its own: Render calls it with the mutex held, which guards the version and the
// hashing source, and locking again would deadlock.
void ServiceMetrics::RenderProcess(std::string& out) const {
    Head(out, "quorvane_build_info", "gauge", "The program's version, as a label.");
    // A text cannot be a sample's value, so the version travels as a label on a constant 1.
    // Doubled braces are fmt's escape for single ones.
    fmt::format_to(std::back_inserter(out), "quorvane_build_info{{version=\"{}\"}} 1\n", LabelValue(_version));
    const ProcessFigures process = ReadProcessFigures();
    Single(out, "process_cpu_seconds_total", "counter", "CPU time spent, user and system, in seconds.",
           process.cpuSeconds);
    Single(out, "process_resident_memory_bytes", "gauge", "Resident memory in bytes.", process.residentBytes);
    Single(out, "process_virtual_memory_bytes", "gauge", "Virtual memory in bytes.", process.virtualBytes);
    Single(out, "process_open_fds", "gauge", "Open file descriptors.", process.openDescriptors);
    Single(out, "process_max_fds", "gauge", "The limit of open file descriptors.", process.maxDescriptors);
    const HashingFigures hashing = _hashing ? _hashing() : HashingFigures{};
    Single(out, "quorvane_password_hash_threads", "gauge", "Threads that hash passwords.", hashing.threads);
    Single(out, "quorvane_password_hash_queue_capacity", "gauge", "Hashes that may wait for a thread.",
           hashing.queueCapacity);
    Single(out, "quorvane_password_hashes_running", "gauge", "Hashes being computed.", hashing.running);
    Single(out, "quorvane_password_hashes_waiting", "gauge", "Hashes waiting for a thread.", hashing.waiting);
    Single(out, "quorvane_password_hashes_refused_total", "counter",
           "Hashes refused for a full queue or a caller's spent share.", hashing.refused);
}

void ServiceMetrics::SetMailSource(std::function<MailQueueFigures()> source) {
    std::lock_guard lock(_mutex);
    _mail = std::move(source);
}

std::string ServiceMetrics::Render(bool storeUp, bool storeWrites) const {
    std::string out;
    auto add = std::back_inserter(out);
    std::lock_guard lock(_mutex);
    Head(out, "quorvane_calls_total", "counter", "Calls answered, by route and status.");
    for (const auto& [route, figures] : _routes) {
        for (const auto& [status, count] : figures.statuses) {
            fmt::format_to(add, "quorvane_calls_total{{route=\"{}\",status=\"{}\"}} {}\n", LabelValue(route), status,
                           count);
        }
    }
    Head(out, "quorvane_refusals_total", "counter", "Calls answered with an error, by the error's name.");
    for (const auto& [error, count] : _refusals) {
        fmt::format_to(add, "quorvane_refusals_total{{error=\"{}\"}} {}\n", LabelValue(error), count);
    }
    Head(out, "quorvane_call_seconds", "histogram", "Time from a request's arrival to its answer.");
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        // A slot counts only its own calls, while the format wants a bucket to include the smaller
        // ones: slots of 3, 2 and 1 are written as 3, 5 and 6.
        cumulative += _latency[i];
        fmt::format_to(add, "quorvane_call_seconds_bucket{{le=\"{}\"}} {}\n", kBuckets[i], cumulative);
    }
    // Calls slower than the last bound sit in the slot that the loop leaves out; the total covers
    // them, so this line equals the count below.
    fmt::format_to(add, "quorvane_call_seconds_bucket{{le=\"+Inf\"}} {}\n", _latencyCount);
    fmt::format_to(add, "quorvane_call_seconds_sum {}\nquorvane_call_seconds_count {}\n", _latencySum, _latencyCount);
    // A second walk over the routes, because the format wants a metric's samples together under
    // its own head.
    Head(out, "quorvane_route_seconds_total", "counter", "Time spent answering, by route.");
    for (const auto& [route, figures] : _routes) {
        fmt::format_to(add, "quorvane_route_seconds_total{{route=\"{}\"}} {}\n", LabelValue(route), figures.seconds);
    }
    Single(out, "quorvane_calls_in_flight", "gauge", "Calls read and not yet answered.", _inFlight.load());

    const ConnectionFigures connections = _connections ? _connections() : ConnectionFigures{};
    Single(out, "quorvane_connections_open", "gauge", "Open connections.", connections.open);
    Single(out, "quorvane_connections_idle", "gauge", "Open connections waiting for a request.", connections.idle);
    Single(out, "quorvane_connections_capacity", "gauge", "Connections that the descriptors allow.",
           connections.capacity);
    Single(out, "quorvane_connections_accepted_total", "counter", "Connections accepted.", _accepted.load());
    Single(out, "quorvane_connections_evicted_total", "counter", "Idle connections closed to make room.",
           connections.evicted);
    Head(out, "quorvane_connections_refused_total", "counter", "Connections closed as they arrived, by reason.");
    for (const auto& [reason, count] : _refusedConnections) {
        fmt::format_to(add, "quorvane_connections_refused_total{{reason=\"{}\"}} {}\n", LabelValue(reason), count);
    }
    Single(out, "quorvane_accept_pauses_total", "counter", "Pauses of accepting for want of descriptors.",
           _acceptPauses.load());
    Single(out, "quorvane_draining", "gauge", "1 while the service drains to stop.", connections.draining ? 1 : 0);
    Single(out, "quorvane_store_up", "gauge", "1 when the last check of the store read from it.", storeUp ? 1 : 0);
    Single(out, "quorvane_store_writable", "gauge", "1 when the last check of the store wrote to it.",
           storeWrites ? 1 : 0);
    Single(out, "quorvane_store_failures_total", "counter", "Calls that failed in the store.", _storeFailures.load());
    out += FightVerdictFigures();
    RenderProcess(out);
    RenderMail(out);
    return out;
}

// Like RenderProcess, runs under Render's lock and takes none. The source is called once, so the
// four figures come from the same answer.
void ServiceMetrics::RenderMail(std::string& out) const {
    const MailQueueFigures mail = _mail ? _mail() : MailQueueFigures{};
    Single(out, "quorvane_mail_queued", "gauge", "Mails kept in the outbox that the relay has not taken yet.",
           mail.queued);
    Single(out, "quorvane_mail_sent_total", "counter", "Mails that the relay took.", mail.sent);
    Single(out, "quorvane_mail_deferred_total", "counter", "Tries of a mail that the relay did not take, tried again.",
           mail.deferred);
    Single(out, "quorvane_mail_failed_total", "counter", "Mails given up: refused for good, or out of tries.",
           mail.failed);
}

}  // namespace qv::service
