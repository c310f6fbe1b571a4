/*
 * Posts JSON over one TCP stream and returns each outcome as a Reply, so a network error reaches
 * the caller as data, not as an exception. Post connects when the stream is closed, then writes
 * and reads. A failed step goes through Close, which makes the next Post connect afresh. Calls on
 * one object must follow one another, since they share the stream, the buffer and the open flag.
 */
#include "service_connection.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

namespace qv::load {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Longer than any answer of a healthy service; a service that was killed mid-call fails at once instead.
constexpr auto kCallLimit = std::chrono::seconds(15);

int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ServiceConnection::ServiceConnection(asio::any_io_executor executor, asio::ip::tcp::endpoint endpoint)
    : _stream(std::move(executor)), _endpoint(endpoint) {}

void ServiceConnection::Close() {
    beast::error_code ignored;
    _stream.socket().close(ignored);
    // Bytes left from the old connection would be parsed as the start of the next one's answer.
    _buffer.clear();
    _open = false;
}

asio::awaitable<Reply> ServiceConnection::Post(const std::string& path, const Json& body, const std::string& ticket) {
    const auto start = std::chrono::steady_clock::now();
    Reply reply;
    beast::error_code error;
    auto failed = [&](const char* step) {
        // Close reports into its own error code, so `error` still holds the cause for the message.
        Close();
        reply.failure = std::string(step) + ": " + error.message();
        reply.micros = MicrosSince(start);
        return reply;
    };
    if (!_open) {
        _stream.expires_after(kCallLimit);
        co_await _stream.async_connect(_endpoint, asio::redirect_error(asio::use_awaitable, error));
        if (error) co_return failed("connect");
        _stream.socket().set_option(asio::ip::tcp::no_delay(true), error);
        _open = true;
    }
    http::request<http::string_body> request{http::verb::post, path, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    if (!ticket.empty()) request.set(http::field::authorization, "Bearer " + ticket);
    request.keep_alive(true);
    request.body() = body.Dump();
    request.prepare_payload();
    // One limit spans the write and the read; connecting had its own, so a call can take about 30
    // seconds.
    _stream.expires_after(kCallLimit);
    co_await http::async_write(_stream, request, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return failed("send");
    http::response<http::string_body> response;
    co_await http::async_read(_stream, _buffer, response, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return failed("answer");
    reply.delivered = true;
    reply.status = static_cast<int>(response.result_int());
    // An answer that is not JSON still counts as delivered and keeps its status.
    reply.body = Json::Parse(response.body()).value_or(Json());
    reply.micros = MicrosSince(start);
    if (!response.keep_alive()) Close();
    co_return reply;
}

}  // namespace qv::load
