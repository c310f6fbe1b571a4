#include "support/service_http.h"

#include <regex>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "support/within.h"

namespace qv::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The buffer lives beside the stream because a read may take in more bytes than one answer needs,
// and the next read must start with them. `open` is our own note of whether the connection can be
// used again.
struct ServiceHttp::Connection {
    net::io_context io;
    beast::tcp_stream stream{io};
    beast::flat_buffer buffer;
    bool open = false;
};

ServiceHttp::ServiceHttp(uint16_t port, std::string from)
    : _port(port), _from(std::move(from)), _connection(std::make_unique<Connection>()) {}
// Defined here because the unique_ptr can delete a Connection only where the type is complete.
ServiceHttp::~ServiceHttp() = default;

ServiceReply ServiceHttp::Post(std::string_view path, const Json& body, const std::string& ticket) {
    return PostText(path, body.Dump(), ticket);
}

// Takes the body as it stands, so a test can also send text that is not valid JSON.
ServiceReply ServiceHttp::PostText(std::string_view path, std::string body, const std::string& ticket) {
    return Send(true, path, std::move(body), ticket, {});
}

ServiceReply ServiceHttp::PostWith(std::string_view path, const Json& body, const std::string& ticket,
                                   const Fields& fields) {
    return Send(true, path, body.Dump(), ticket, fields);
}

ServiceReply ServiceHttp::Get(std::string_view path) { return Send(false, path, "", "", {}); }

// The metrics read counts itself as in flight, hence the 1 taken off: for `calls` 2 the gauge must
// show at least 3. When the read fails the text is empty, nothing matches, and the wait goes on
// until the limit.
bool ServiceHttp::AwaitCallsInFlight(int calls, std::chrono::milliseconds limit) {
    static const std::regex inFlight(R"(\nquorvane_calls_in_flight (\d+)\n)");
    return Within(limit, [&] {
        const std::string metrics = Get("/metrics").text;
        std::smatch found;
        return std::regex_search(metrics, found, inFlight) && std::stoi(found[1].str()) - 1 >= calls;
    });
}

ServiceReply ServiceHttp::Send(bool post, std::string_view path, std::string body, const std::string& ticket,
                               const Fields& fields) {
    http::request<http::string_body> request{post ? http::verb::post : http::verb::get, std::string(path), 11};
    request.set(http::field::host, "127.0.0.1");
    if (post) request.set(http::field::content_type, "application/json");
    if (!ticket.empty()) request.set(http::field::authorization, "Bearer " + ticket);
    // insert adds a field beside one of the same name, where set would replace it, so a test can
    // send a header twice.
    for (const auto& [name, value] : fields) request.insert(name, value);
    request.keep_alive(true);
    request.body() = std::move(body);
    // Works out Content-Length from the body, so it has to follow the line that sets the body.
    request.prepare_payload();
    // A connection that the service closed meanwhile is opened again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Connection& c = *_connection;
        beast::error_code error;
        if (!c.open) {
            c.stream.close();
            // Opened by hand rather than by connect, since the local address must be bound between
            // the two. Port 0 leaves the local port to the system.
            c.stream.socket().open(net::ip::tcp::v4(), error);
            if (!error && !_from.empty()) c.stream.socket().bind({net::ip::make_address(_from), 0}, error);
            if (!error) c.stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), _port), error);
            if (error) continue;
            c.open = true;
        }
        c.stream.expires_after(std::chrono::seconds(30));
        http::write(c.stream, request, error);
        http::response<http::string_body> response;
        if (!error) http::read(c.stream, c.buffer, response, error);
        if (error) {
            c.open = false;
            // Left-over bytes of a broken answer would otherwise be read as the start of the next
            // one.
            c.buffer.clear();
            continue;
        }
        if (!response.keep_alive()) c.open = false;
        ServiceReply reply{static_cast<int>(response.result_int()), Json(), response.body(),
                           std::string(response["X-Request-Id"]), std::string(response[http::field::retry_after])};
        // An answer that is not JSON, such as the metrics, leaves a default Json here; `text`
        // still has it whole.
        reply.body = Json::Parse(reply.text).value_or(Json());
        return reply;
    }
    return {};
}

ServiceReply ServiceHttp::Call(const std::string& function, const Json& parameter, const std::string& ticket) {
    return Post("/v1/functions/" + function,
                Json::Object(
                    {{"FunctionName", function}, {"FunctionParameter", parameter}, {"GeneratePlayStreamEvent", false}}),
                ticket);
}

ServiceHttp::SignedIn ServiceHttp::SignInGuest(const std::string& customId) {
    const ServiceReply reply =
        Post("/v1/login/custom-id", Json::Object({{"CustomId", customId}, {"CreateAccount", true}}));
    EXPECT_EQ(reply.status, 200) << reply.text;
    return {reply.body["PlayFabId"].AsString(), reply.body["SessionTicket"].AsString(),
            reply.body["NewlyCreated"].AsBool()};
}

}  // namespace qv::test
