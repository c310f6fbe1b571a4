#include "service/http/listener.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <thread>
#include <vector>

#include "base/json.h"
#include "service/http/router.h"
#include "service/service_error.h"

namespace qv::service {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct Listener::State {
    State(const ListenerSettings& settings, Router& router)
        : settings(settings), router(router), io(settings.ioThreads), acceptor(io), workers(settings.workerThreads) {}

    ListenerSettings settings;
    Router& router;
    net::io_context io;
    tcp::acceptor acceptor;
    std::unique_ptr<net::ssl::context> tls;
    net::thread_pool workers;
};

namespace {

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

std::string ErrorBody(ErrorKind kind, std::string_view message) {
    return Json::Object({{"error", kind.name}, {"errorCode", kind.code}, {"errorMessage", message}}).Dump();
}

// One connection, plain or TLS. Requests on it are answered in order, one at a time.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(Listener::State& state, Stream stream, std::string address)
        : _state(state), _stream(std::move(stream)), _address(std::move(address)) {}

    void Start() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            Read();
        } else {
            beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(30));
            _stream.async_handshake(net::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code error) {
                                        if (!error) self->Read();
                                    });
        }
    }

private:
    void Read() {
        _parser.emplace();
        _parser->body_limit(_state.settings.maxBodyBytes);
        _parser->header_limit(16 * 1024);
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(_state.settings.idleSeconds));
        http::async_read(_stream, _buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        if (error == http::error::body_limit) {
            return Answer(HttpAnswer{413, ErrorBody(Errors::RequestTooLarge, "The body is too large")}, false);
        }
        if (error == http::error::end_of_stream || error) return Close();
        Request request = _parser->release();
        const bool keepAlive = request.keep_alive();
        auto self = this->shared_from_this();
        net::post(_state.workers, [self, request = std::move(request), keepAlive] {
            const std::string authorization(request[http::field::authorization].data(),
                                            request[http::field::authorization].size());
            const std::string_view target(request.target().data(), request.target().size());
            const std::string method(request.method_string());
            const HttpCall call{method, target.substr(0, target.find('?')), authorization, self->_address,
                                request.body()};
            HttpAnswer answer = self->_state.router.Handle(call);
            net::post(self->_stream.get_executor(), [self, answer = std::move(answer), keepAlive]() mutable {
                self->Answer(std::move(answer), keepAlive);
            });
        });
    }

    void Answer(HttpAnswer answer, bool keepAlive) {
        _response = std::make_shared<Response>(static_cast<http::status>(answer.status), 11);
        _response->set(http::field::content_type, "application/json");
        _response->set(http::field::cache_control, "no-store");
        _response->keep_alive(keepAlive);
        _response->body() = std::move(answer.body);
        _response->prepare_payload();
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(30));
        http::async_write(_stream, *_response,
                          [self = this->shared_from_this(), keepAlive](beast::error_code error, size_t) {
                              if (error || !keepAlive) return self->Close();
                              self->Read();
                          });
    }

    void Close() {
        beast::error_code ignored;
        beast::get_lowest_layer(_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    Listener::State& _state;
    Stream _stream;
    std::string _address;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<Response> _response;
};

void Accept(Listener::State& state) {
    state.acceptor.async_accept(net::make_strand(state.io), [&state](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted) return;
        if (!error) {
            beast::error_code ignored;
            const std::string address = socket.remote_endpoint(ignored).address().to_string();
            socket.set_option(tcp::no_delay(true), ignored);
            beast::tcp_stream stream(std::move(socket));
            if (state.tls) {
                using TlsStream = beast::ssl_stream<beast::tcp_stream>;
                std::make_shared<Connection<TlsStream>>(state, TlsStream(std::move(stream), *state.tls), address)
                    ->Start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(state, std::move(stream), address)->Start();
            }
        }
        Accept(state);  // also after an error such as too many open files, which passes
    });
}

std::unique_ptr<net::ssl::context> MakeTls(const ListenerSettings& settings) {
    if (settings.tlsCertificate.empty() && settings.tlsKey.empty()) return nullptr;
    if (settings.tlsCertificate.empty() || settings.tlsKey.empty()) {
        throw std::runtime_error("TLS needs both a certificate and a key");
    }
    auto tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                     net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    tls->use_certificate_chain_file(settings.tlsCertificate);
    tls->use_private_key_file(settings.tlsKey, net::ssl::context::pem);
    return tls;
}

}  // namespace

Listener::Listener(const ListenerSettings& settings, Router& router)
    : _state(std::make_unique<State>(settings, router)) {
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(settings.bindAddress, error);
    if (error) throw std::runtime_error("not an address to listen on: " + settings.bindAddress);
    _state->tls = MakeTls(settings);
    if (!_state->tls && !address.is_loopback()) {
        throw std::runtime_error("plain HTTP is served only on loopback; give --tls-cert and --tls-key to listen on " +
                                 settings.bindAddress);
    }
    const tcp::endpoint endpoint(address, settings.port);
    _state->acceptor.open(endpoint.protocol());
    _state->acceptor.set_option(net::socket_base::reuse_address(true));
    _state->acceptor.bind(endpoint, error);
    if (error) throw std::runtime_error("cannot listen on " + settings.bindAddress + ": " + error.message());
    _state->acceptor.listen(net::socket_base::max_listen_connections);
    Accept(*_state);
}

Listener::~Listener() {
    Stop();
    _state->workers.join();
}

uint16_t Listener::Port() const { return _state->acceptor.local_endpoint().port(); }

void Listener::Run() {
    std::vector<std::thread> threads;
    for (int i = 1; i < _state->settings.ioThreads; ++i) threads.emplace_back([this] { _state->io.run(); });
    _state->io.run();
    for (std::thread& thread : threads) thread.join();
}

void Listener::Stop() { _state->io.stop(); }

}  // namespace qv::service
