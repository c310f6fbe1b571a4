// The proxies whose X-Forwarded-For names the client: behind a load balancer every call comes from its address, and
// the limits per address must meet the player's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace qv::service {

class TrustedProxies {
public:
    TrustedProxies() = default;
    // Throws std::invalid_argument for a text that is not an address.
    explicit TrustedProxies(const std::vector<std::string>& addresses);

    bool Trusts(std::string_view address) const;
    // Each proxy's address in its plain form.
    std::vector<std::string> Addresses() const;
    // The caller's address: `peer` itself unless it is one of the proxies. From a proxy, the last address of the
    // forwarded list that is not a proxy of ours (each proxy appends the one it heard from); `peer` when the list
    // is empty or its entry there is not an address.
    std::string ClientOf(const std::string& peer, std::string_view forwardedFor) const;

private:
    std::vector<boost::asio::ip::address> _proxies;
};

// An address in its plain form ("::ffff:10.0.0.1" reads as "10.0.0.1"); empty when the text is none.
std::string NormalAddress(std::string_view text);
// What the limits of an address count by: an IPv4 address itself, an IPv6 address by its /64 ("2001:db8:1:2::/64"),
// since one host is commonly given a whole /64 and would otherwise escape every limit. A text that is not an address
// counts as itself. The access log keeps the full address.
std::string LimitedAddress(std::string_view address);

}  // namespace qv::service
