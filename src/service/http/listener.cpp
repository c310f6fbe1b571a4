/*
 * Accepts TCP connections, wraps each in a plain or TLS stream and starts it once the connection
 * table admits it. Accepting is a chain in which a completed accept starts the next, after a pause
 * if descriptors ran out. The acceptor, that pause and the start of a drain share one strand,
 * while each connection gets its own. A drain takes in the queued connections, closes the
 * acceptor, then polls the table until it is empty or time is up; stopping the I/O context then
 * ends Run.
 */
#include "service/http/listener.h"

#include <sys/resource.h>

#include <thread>
#include <vector>

#include "base/log.h"
#include "service/http/http_connection.h"
#include "service/log_throttle.h"

namespace qv::service {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Descriptors kept from the connections: at least this many, or an eighth of the limit.
constexpr size_t kMinDescriptorReserve = 64;
// How long accepting pauses when the descriptors ran out.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Idle connections closed at once to win descriptors back.
constexpr size_t kEvictedWhenOut = 16;
constexpr auto kDrainPoll = std::chrono::milliseconds(20);
// The most connections still queued at the drain that are taken in; beyond them a flood would keep it from closing.
constexpr size_t kMostQueuedAtDrain = 4096;

// Asio's no_descriptors is the process's own limit (EMFILE). The system-wide one, ENFILE, has no
// name there and is compared by number.
bool OutOfDescriptors(const beast::error_code& error) {
    return error == net::error::no_descriptors || error == net::error::no_buffer_space ||
           error == net::error::no_memory || error.value() == ENFILE;
}

// The table decides before the connection starts: a refused one is only counted under its reason,
// and Start is never called on it.
template <class Stream>
void Open(Listener::State& state, Stream stream, const std::string& peer) {
    const uint64_t id = state.nextConnection++;
    auto connection = std::make_shared<HttpConnection<Stream>>(state, std::move(stream), id, peer);
    switch (state.table.Admit(id, peer, connection)) {
        case ConnectionTable::Admission::Admitted: return connection->Start();
        case ConnectionTable::Admission::AddressFull: return state.metrics.CountRefusedConnection("address_full");
        case ConnectionTable::Admission::Full: return state.metrics.CountRefusedConnection("full");
    }
}

void Admit(Listener::State& state, tcp::socket socket) {
    state.metrics.CountAccepted();
    beast::error_code ignored;
    // The overloads that take an error code keep a peer that is already gone from throwing out of
    // the accept handler; remote_endpoint then yields a default endpoint.
    const std::string peer = NormalAddress(socket.remote_endpoint(ignored).address().to_string());
    socket.set_option(tcp::no_delay(true), ignored);
    beast::tcp_stream stream(std::move(socket));
    if (state.tls) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        Open(state, TlsStream(std::move(stream), *state.tls), peer);
    } else {
        Open(state, std::move(stream), peer);
    }
}

LogThrottle& OutOfDescriptorsLine() {
    // Allocated once and never deleted, so that no static destructor can end it while an I/O
    // thread still logs.
    static LogThrottle& throttle = *new LogThrottle;
    return throttle;
}

void Accept(Listener::State& state) {
    // The new socket gets a strand of its own, so its handlers run one at a time while different
    // connections spread over the I/O threads. This handler runs on the acceptor's strand.
    state.acceptor.async_accept(net::make_strand(state.io), [&state](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted) return;
        if (!error) {
            // A connection accepted as the drain began is served like those before it.
            Admit(state, std::move(socket));
            if (state.draining) return;
        } else if (OutOfDescriptors(error)) {
            // The connection stays queued; accepting at once would only fail again, as fast as it can.
            state.metrics.CountAcceptPause();
            const size_t open = state.table.Open();
            if (const std::optional<int64_t> held = OutOfDescriptorsLine().Pass()) {
                Log::Warning("[Service] Out of descriptors with {} connections open; accepting pauses{}", open,
                             HeldBackNote(*held));
            }
            // With 1000 connections open this passes 984; with 16 or fewer it passes 1, so the
            // subtraction cannot wrap around.
            state.table.LowerCapacity(open > kEvictedWhenOut ? open - kEvictedWhenOut : 1);
            state.table.CloseOldestIdle(kEvictedWhenOut);
            state.acceptPause.expires_after(kAcceptPause);
            state.acceptPause.async_wait([&state](beast::error_code waited) {
                if (!waited) Accept(state);
            });
            // The timer continues the chain; falling through to the accept below would start a
            // second one beside it.
            return;
        }
        Accept(state);
    });
}

// The connections that the system completed but nobody accepted yet sent their calls already: closing the
// acceptor would reset them unanswered, so they are taken in first.
void AdmitQueued(Listener::State& state) {
    beast::error_code error;
    // On an empty queue a non-blocking accept fails at once, which ends the loop; a blocking one
    // would hold the strand until somebody connects.
    state.acceptor.non_blocking(true, error);
    for (size_t taken = 0; !error && taken < kMostQueuedAtDrain; ++taken) {
        tcp::socket socket(net::make_strand(state.io));
        state.acceptor.accept(socket, error);
        if (!error) Admit(state, std::move(socket));
    }
}

// Looks at the table every 20 ms and reschedules itself, so one wait is pending at a time. The
// deadline is passed along unchanged, which bounds the whole drain and not a single round.
void AwaitDrain(Listener::State& state, std::chrono::steady_clock::time_point deadline) {
    const size_t open = state.table.Open();
    if (open == 0 || std::chrono::steady_clock::now() >= deadline) {
        if (open > 0) Log::Warning("[Service] Stopped with {} connections still open after the drain", open);
        Log::Record("drain", "drained");
        state.io.stop();
        return;
    }
    state.drainWait.expires_after(kDrainPoll);
    state.drainWait.async_wait([&state, deadline](beast::error_code) { AwaitDrain(state, deadline); });
}

// Null means plain HTTP, and Admit picks the stream type by it. The excluded protocols leave TLS
// 1.2 and later. A certificate or key that cannot be loaded throws a system_error, which is a
// std::runtime_error.
std::unique_ptr<net::ssl::context> MakeTls(const ListenerSettings& settings) {
    if (settings.tlsCertificate.empty() && settings.tlsKey.empty()) return nullptr;
    auto tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                     net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    tls->use_certificate_chain_file(settings.tlsCertificate);
    tls->use_private_key_file(settings.tlsKey, net::ssl::context::pem);
    return tls;
}

// A request line that ends in a line feed without a carriage return before it.
bool EndsInBareLineFeed(std::string_view unparsed) {
    const size_t end = unparsed.find('\n');
    // A line feed at position 0 counts as bare, and testing for it first keeps the index from
    // going below zero. Text without a line feed gives false.
    return end != std::string_view::npos && (end == 0 || unparsed[end - 1] != '\r');
}

}  // namespace

std::optional<Malformed> ParseRefusal(beast::error_code error, std::string_view unparsed) {
    if (error == http::error::body_limit) return Malformed{Errors::RequestTooLarge, "The body is too large"};
    if (error == http::error::header_limit) {
        return Malformed{{"InvalidParams", 1000, 431}, "The request line and header fields are too large"};
    }
    // The parser meets a bare line feed first where it reads the version.
    if (error == http::error::bad_version && !EndsInBareLineFeed(unparsed)) return kUnsupportedVersion;
    const beast::error_code malformed = http::error::bad_line_ending;
    // Error numbers repeat between categories, so the category must match before the range means
    // anything. The range relies on the order of Beast's enum.
    const bool isMalformed = error.category() == malformed.category() &&
                             error.value() >= static_cast<int>(http::error::bad_line_ending) &&
                             error.value() <= static_cast<int>(http::error::bad_obs_fold);
    if (isMalformed || error == http::error::bad_version) {
        return Malformed{Errors::InvalidParams, "The request is not well-formed HTTP"};
    }
    // Nothing to answer: the error is none of the request faults above.
    return std::nullopt;
}

// Formats the date at most once a second per thread; being thread_local, the cache needs no lock.
// The reference is to this thread's own string, which a later call here may overwrite.
const std::string& HttpDateNow() {
    thread_local std::time_t madeFor = -1;
    thread_local std::string date;
    const std::time_t now = std::time(nullptr);
    if (now != madeFor) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[40];
        date.assign(text, std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc));
        madeFor = now;
    }
    return date;
}

// Six hex digits are the minimum width: the first id is 000001, and after ffffff comes 1000000.
// The atomic counter keeps concurrent calls from sharing an id.
std::string NextCallId(Listener::State& state) { return fmt::format("{:06x}", state.nextCall++); }

void RecordAccess(std::string_view address, std::string_view method, std::string_view path, const HttpAnswer& answer,
                  double seconds) {
    Log::Record("access", fmt::format("{} {} {} {} {:.1f}ms {}", address, method, path, answer.status, seconds * 1000,
                                      answer.playerId.empty() ? "-" : answer.playerId));
}

// A limit of 1024 reserves 128 and leaves 896. A limit of 100 would lose most of itself to the
// minimum reserve of 64, so it is halved to 50. An unlimited or unreadable limit counts as
// 1048576.
size_t ConnectionCapacity() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    const size_t descriptors = limit.rlim_cur;
    const size_t reserve = std::max(kMinDescriptorReserve, descriptors / 8);
    return descriptors > reserve * 2 ? descriptors - reserve : descriptors / 2;
}

Listener::Listener(const ListenerSettings& settings, Router& router, ServiceMetrics& metrics)
    : _state(std::make_unique<State>(settings, router, metrics)) {
    // The state is built before this check, so a bad trusted proxy has already thrown
    // std::invalid_argument from there.
    if (const std::string fault = ListenerSettingsFault(settings); !fault.empty()) throw std::runtime_error(fault);
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(settings.bindAddress, error);
    _state->tls = MakeTls(settings);
    const tcp::endpoint endpoint(address, settings.port);
    _state->acceptor.open(endpoint.protocol());
    // Must come before bind; it lets a restarted service take the port while old connections
    // linger in TIME_WAIT.
    _state->acceptor.set_option(net::socket_base::reuse_address(true));
    _state->acceptor.bind(endpoint, error);
    if (error)
        throw std::runtime_error(fmt::format("cannot listen on {}: {}",
                                             AddressAndPort(settings.bindAddress, settings.port), error.message()));
    _state->acceptor.listen(net::socket_base::max_listen_connections);
    State& state = *_state;
    metrics.SetConnectionSource([&state] {
        return ConnectionFigures{state.table.Open(), state.table.Idle(), state.table.Capacity(), state.table.Evicted(),
                                 state.draining.load()};
    });
    // Comes last, as handlers read the TLS context set above. They run only once a thread is in
    // Run.
    Accept(*_state);
}

Listener::~Listener() {
    Stop();
    _state->AwaitEveryDurability();  // handed on by the workers, which are joined after
    _state->workers.join();
    _state->health.join();
    _state->timeCalls.join();
    _state->metricsCalls.join();
    // The source refers to the state, which is destroyed next, so the metrics must let go of it
    // first.
    _state->metrics.SetConnectionSource(nullptr);
}

uint16_t Listener::Port() const { return _state->acceptor.local_endpoint().port(); }

void Listener::Run() {
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is one of the I/O threads: a setting of 2 starts
    // one more.
    for (int i = 1; i < _state->settings.ioThreads; ++i) threads.emplace_back([this] { _state->io.run(); });
    _state->io.run();
    for (std::thread& thread : threads) thread.join();
}

void Listener::Drain() {
    // Posted to the acceptor's strand, so it cannot interleave with an accept handler. The
    // exchange makes a second drain do nothing, and the flag is up before the queue is emptied, so
    // a late accept handler does not go on accepting.
    net::post(_state->accepting, [&state = *_state] {
        if (state.draining.exchange(true)) return;
        AdmitQueued(state);
        Log::Record("drain", fmt::format("draining {} connections, {} idle", state.table.Open(), state.table.Idle()));
        beast::error_code ignored;
        state.acceptor.close(ignored);
        state.acceptPause.cancel();
        state.table.CloseIdle();
        AwaitDrain(state, std::chrono::steady_clock::now() + std::chrono::seconds(state.settings.drainSeconds));
    });
}

void Listener::Stop() { _state->io.stop(); }

}  // namespace qv::service
