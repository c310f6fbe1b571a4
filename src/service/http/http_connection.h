// One connection, plain or TLS. Requests on it are answered in order, one at a time, each on a worker. Only the
// listener includes it.
#pragma once

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <chrono>
#include <optional>

#include <boost/asio/strand.hpp>
#include "base/json.h"
#include "base/log.h"

#include "service/http/listener_state.h"
#include "service/http/router.h"
#include "service/http/service_metrics.h"
#include "service/service_error.h"

namespace qv::service {

namespace beast = boost::beast;
namespace http = beast::http;

struct Malformed {
    ErrorKind kind;
    const char* message;
};
inline constexpr Malformed kUnsupportedVersion{{"InvalidParams", 1000, 505}, "Only HTTP/1.0 and HTTP/1.1 are served"};
// What a request that the parser refused is answered with (400, 413, 431 or 505), given what was received and not
// parsed; nothing when the connection only ended or timed out.
std::optional<Malformed> ParseRefusal(beast::error_code error, std::string_view unparsed);
// The time now as the Date field gives it ("Sun, 06 Nov 1994 08:49:37 GMT"), made once a second on each thread.
const std::string& HttpDateNow();
// The id of the next call, as the log and the answer's X-Request-Id show it.
std::string NextCallId(Listener::State& state);
// One line of the access log: the address, the method, the path, the status, the milliseconds and the player.
void RecordAccess(std::string_view address, std::string_view method, std::string_view path, const HttpAnswer& answer,
                  double seconds);

template <class Stream>
class HttpConnection : public TableMember, public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(Listener::State& state, Stream stream, uint64_t id, std::string peer)
        : _state(state), _stream(std::move(stream)), _id(id), _peer(std::move(peer)) {}
    ~HttpConnection() override { _state.table.Remove(_id); }

    // On the connection's strand, which everything after it runs on too.
    void Start() {
        boost::asio::dispatch(_stream.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
    }

    // The wait is cancelled rather than the socket closed: a read that has taken a request from the socket already,
    // and not yet been heard, still ends with it, and the request is answered.
    void CloseIfIdle() override {
        boost::asio::post(_stream.get_executor(), [self = this->shared_from_this()] {
            if (!self->_waiting) return;
            // While draining, a request that has begun to arrive is read and answered.
            if (self->_state.draining && self->SomethingReceived()) return;
            beast::get_lowest_layer(self->_stream).cancel();
        });
    }

private:
    using Request = http::request<http::string_body>;
    using Response = http::response<http::string_body>;

    void Begin() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            Read();
        } else {
            // A handshake that dawdles may be closed to make room, as an idle connection is.
            _waiting = true;
            _state.table.MarkIdle(_id);
            beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(30));
            _stream.async_handshake(boost::asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code error) {
                                        if (!error) self->Read();
                                    });
        }
    }

    void Read() {
        _parser.emplace();
        _parser->body_limit(_state.settings.maxBodyBytes);
        _parser->header_limit(static_cast<uint32_t>(_state.settings.maxHeaderBytes));
        _waiting = true;
        _state.table.MarkIdle(_id);
        if (_state.draining && !SomethingReceived()) return beast::get_lowest_layer(_stream).close();
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(_state.settings.idleSeconds));
        http::async_read(_stream, _buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    bool SomethingReceived() {
        beast::error_code ignored;
        return _buffer.size() > 0 || (_parser && _parser->got_some()) ||
               beast::get_lowest_layer(_stream).socket().available(ignored) > 0;
    }

    void OnRead(beast::error_code error) {
        _waiting = false;
        _state.table.MarkBusy(_id);
        const Clock::time_point arrived = Clock::now();
        if (error) {
            const std::string_view unparsed(static_cast<const char*>(_buffer.data().data()), _buffer.size());
            if (const std::optional<Malformed> refusal = ParseRefusal(error, unparsed)) {
                return Refuse(*refusal, arrived);
            }
            return Close();
        }
        Request request = _parser->release();
        if (request.version() != 10 && request.version() != 11) {
            return Refuse(kUnsupportedVersion, arrived);
        }
        const bool keepAlive = request.keep_alive();
        const bool head = request.method() == http::verb::head;
        _state.metrics.CallStarted();
        const std::string_view target(request.target().data(), request.target().size());
        boost::asio::thread_pool& pool = _state.PoolOf(Router::LaneOf(target.substr(0, target.find('?'))));
        boost::asio::post(pool, [self = this->shared_from_this(), request = std::move(request), keepAlive, arrived,
                                 head] { self->Serve(request, keepAlive, arrived, head); });
    }

    // On a worker.
    void Serve(const Request& request, bool keepAlive, Clock::time_point arrived, bool head) {
        const std::string callId = NextCallId(_state);
        const Log::Label label(callId);
        const std::string address = _state.proxies.ClientOf(_peer, ForwardedFor(request));
        const std::string_view target(request.target().data(), request.target().size());
        const std::string_view path = target.substr(0, target.find('?'));
        const auto authorization = request[http::field::authorization];
        const std::string_view method(request.method_string().data(), request.method_string().size());
        // The worker goes on to other calls while the disk syncs what this answer was made of.
        const DurabilityAwaited awaited;
        HttpAnswer answer = _state.router.Handle(
            {method, path, std::string_view(authorization.data(), authorization.size()), address, request.body()});
        if (!awaited.Awaits()) return Send(std::move(answer), address, method, path, arrived, keepAlive, callId, head);
        // Handed back to a worker, so that the store's syncs wait for no log line.
        _state.AwaitDurability(true);
        _state.router.SendWhenDurable(
            awaited, std::move(answer),
            [self = this->shared_from_this(), address, method = std::string(method), path = std::string(path), arrived,
             keepAlive, callId, head](HttpAnswer answer) mutable {
                boost::asio::post(self->_state.workers, [self, answer = std::move(answer), address = std::move(address),
                                                         method = std::move(method), path = std::move(path), arrived,
                                                         keepAlive, callId = std::move(callId), head]() mutable {
                    self->Send(std::move(answer), address, method, path, arrived, keepAlive, callId, head);
                    self->_state.AwaitDurability(false);
                });
            });
    }

    // From the worker, or from the store once the answer is durable.
    void Send(HttpAnswer answer, const std::string& address, std::string_view method, std::string_view path,
              Clock::time_point arrived, bool keepAlive, const std::string& callId, bool head) {
        const Log::Label label(callId);
        const double seconds = std::chrono::duration<double>(Clock::now() - arrived).count();
        _state.metrics.CountCall(answer.route, answer.status, answer.error, seconds);
        _state.metrics.CallEnded();
        RecordAccess(address, method, path, answer, seconds);
        boost::asio::post(_stream.get_executor(), [self = this->shared_from_this(), answer = std::move(answer),
                                                   keepAlive, callId, head]() mutable {
            self->Answer(std::move(answer), keepAlive && !self->_state.draining, callId, false, head);
        });
    }

    // Every X-Forwarded-For field, in order, as one list.
    static std::string ForwardedFor(const Request& request) {
        std::string list;
        const auto [first, last] = request.equal_range("X-Forwarded-For");
        for (auto field = first; field != last; ++field) {
            if (!list.empty()) list += ',';
            list.append(field->value().data(), field->value().size());
        }
        return list;
    }

    // A request that the parser refused: its status, then the connection ends.
    void Refuse(const Malformed& refusal, Clock::time_point arrived) {
        const std::string callId = NextCallId(_state);
        const Log::Label label(callId);
        const ErrorKind& kind = refusal.kind;
        HttpAnswer answer{
            kind.status,
            Json::Object({{"error", kind.name}, {"errorCode", kind.code}, {"errorMessage", refusal.message}}).Dump()};
        answer.error = kind.name;
        const double seconds = std::chrono::duration<double>(Clock::now() - arrived).count();
        _state.metrics.CountCall(answer.route, answer.status, answer.error, seconds);
        RecordAccess(_peer, "-", "-", answer, seconds);
        Answer(std::move(answer), false, callId, true);
    }

    // An answer to HEAD has the fields of the answer to GET and no body.
    void Answer(HttpAnswer answer, bool keepAlive, const std::string& callId, bool refused, bool head = false) {
        _response = std::make_shared<Response>(static_cast<http::status>(answer.status), 11);
        _response->set(http::field::date, HttpDateNow());
        _response->set(http::field::content_type, answer.contentType);
        if (!answer.allow.empty()) _response->set(http::field::allow, std::string(answer.allow));
        if (answer.retryAfterSeconds > 0)
            _response->set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
        _response->set(http::field::cache_control, "no-store");
        _response->set("X-Request-Id", callId);
        _response->keep_alive(keepAlive);
        _response->body() = std::move(answer.body);
        _response->prepare_payload();
        if (head) _response->body().clear();
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(30));
        http::async_write(_stream, *_response,
                          [self = this->shared_from_this(), keepAlive, refused](beast::error_code error, size_t) {
                              if (!error && refused) return self->Linger();
                              if (error || !keepAlive) return self->Close();
                              self->Read();
                          });
    }

    // After refusing a request whose rest may still be arriving: stop sending and read what comes for a moment, so
    // that closing with unread bytes does not reset the connection before the client has read the refusal.
    void Linger() {
        Close();
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            _stream.expires_after(std::chrono::seconds(2));
            _discard = std::make_unique<std::array<char, 4096>>();
            ReadAndDiscard();
        }
    }

    void ReadAndDiscard() {
        _stream.async_read_some(boost::asio::buffer(*_discard),
                                [self = this->shared_from_this()](beast::error_code error, size_t) {
                                    if (!error) self->ReadAndDiscard();
                                });
    }

    void Close() {
        beast::error_code ignored;
        beast::get_lowest_layer(_stream).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    }

    Listener::State& _state;
    Stream _stream;
    const uint64_t _id;
    const std::string _peer;
    bool _waiting = false;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<Response> _response;
    std::unique_ptr<std::array<char, 4096>> _discard;  // only while lingering
};

}  // namespace qv::service
