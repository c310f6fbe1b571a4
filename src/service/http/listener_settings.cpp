/*
 * Checks the listener's settings without opening a socket or reading the TLS files, reporting the
 * first fault found, and formats an address with its port.
 */
#include <boost/asio/ip/address.hpp>
#include <stdexcept>

#include <fmt/format.h>

#include "service/http/listener.h"
#include "service/http/trusted_proxies.h"

namespace qv::service {

std::string ListenerSettingsFault(const ListenerSettings& settings) {
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(settings.bindAddress, error);
    if (error) return "not an address to listen on: " + settings.bindAddress;
    // Either file alone counts as wanting TLS, so a half-given pair is reported as such.
    const bool tls = !settings.tlsCertificate.empty() || !settings.tlsKey.empty();
    if (tls && (settings.tlsCertificate.empty() || settings.tlsKey.empty())) {
        return "TLS needs both a certificate and a key";
    }
    if (!tls && !address.is_loopback()) {
        return "plain HTTP is served only on loopback; give --tls-cert and --tls-key to listen on " +
               settings.bindAddress;
    }
    try {
        // Built only for the checks in its constructor, whose exception text becomes the fault.
        TrustedProxies proxies(settings.trustedProxies);
    } catch (const std::invalid_argument& fault) {
        return fault.what();
    }
    return "";
}

std::string AddressAndPort(const std::string& address, uint16_t port) {
    // A colon marks an IPv6 address, whose brackets keep the port apart from it.
    const bool v6 = address.find(':') != std::string::npos;
    return fmt::format("{}{}{}:{}", v6 ? "[" : "", address, v6 ? "]" : "", port);
}

}  // namespace qv::service
