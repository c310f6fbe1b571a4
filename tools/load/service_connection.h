// One keep-alive HTTP/1.1 connection to the service, as the game's client holds one: a call connects when it must,
// and a connection that broke is opened again by the next call.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstdint>
#include <string>

#include "base/json.h"

namespace qv::load {

struct Reply {
    bool delivered = false;  // an HTTP answer came back; false when the connection failed
    int status = 0;
    Json body;
    std::string failure;  // why it was not delivered
    int64_t micros = 0;
};

class ServiceConnection {
public:
    ServiceConnection(boost::asio::any_io_executor executor, boost::asio::ip::tcp::endpoint endpoint);

    // POSTs `body` to `path`, with the session ticket when there is one.
    boost::asio::awaitable<Reply> Post(const std::string& path, const Json& body, const std::string& ticket = "");
    bool IsOpen() const { return _open; }
    void Close();
    // Later calls go to another service.
    void MoveTo(boost::asio::ip::tcp::endpoint endpoint) {
        Close();
        _endpoint = endpoint;
    }

private:
    boost::beast::tcp_stream _stream;
    boost::beast::flat_buffer _buffer;
    boost::asio::ip::tcp::endpoint _endpoint;
    bool _open = false;
};

}  // namespace qv::load
