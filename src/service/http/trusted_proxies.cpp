/*
 * Decides which address a call counts as coming from. ParseAddress is the one way from text to an
 * address here, so the configured proxies, the peer and the forwarded hops are compared as parsed
 * values and not by their spelling. The constructor fills the proxy list and nothing changes it
 * afterwards; ClientOf first asks Trusts about the peer and only then reads the forwarded list.
 */
#include "service/http/trusted_proxies.h"

#include <algorithm>
#include <stdexcept>

#include "base/strings.h"

namespace qv::service {

namespace ip = boost::asio::ip;

namespace {

std::optional<ip::address> ParseAddress(std::string_view text) {
    boost::system::error_code error;
    ip::address address = ip::make_address(std::string(Trim(text)), error);
    if (error) return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return address;
}

}  // namespace

std::string NormalAddress(std::string_view text) {
    const std::optional<ip::address> address = ParseAddress(text);
    return address ? address->to_string() : "";
}

std::string LimitedAddress(std::string_view address) {
    if (address.find(':') == std::string_view::npos) return std::string(address);
    const std::optional<ip::address> parsed = ParseAddress(address);
    // A mapped IPv4 address has a colon but parses as IPv4, and so is counted whole. Cut to its
    // /64 it would become "::/64", one shared count for every such caller.
    if (!parsed || !parsed->is_v6()) return parsed ? parsed->to_string() : std::string(address);
    ip::address_v6::bytes_type bytes = parsed->to_v6().to_bytes();
    // Bytes 8 to 15 are the lower 64 bits, the part that a host may vary within its network.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const std::string& text : addresses) {
        const std::optional<ip::address> address = ParseAddress(text);
        if (!address) throw std::invalid_argument("not an address of a proxy: " + text);
        _proxies.push_back(*address);
    }
}

std::vector<std::string> TrustedProxies::Addresses() const {
    std::vector<std::string> addresses;
    for (const ip::address& proxy : _proxies) addresses.push_back(proxy.to_string());
    return addresses;
}

bool TrustedProxies::Trusts(std::string_view address) const {
    if (_proxies.empty()) return false;
    const std::optional<ip::address> parsed = ParseAddress(address);
    return parsed && std::ranges::find(_proxies, *parsed) != _proxies.end();
}

std::string TrustedProxies::ClientOf(const std::string& peer, std::string_view forwardedFor) const {
    // A peer that is not a listed proxy could write anything in the header, so its list is not
    // read at all.
    if (forwardedFor.empty() || !Trusts(peer)) return peer;
    const std::vector<std::string> hops = Split(forwardedFor, ',', EmptyParts::Drop);
    // Read from the right, because the nearest proxy appends last and whatever the caller sent
    // itself stands on the left. With "made-up, client, proxy B" arriving from proxy A, proxy B is
    // skipped and the client is answered; "made-up" is never reached.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const std::optional<ip::address> address = ParseAddress(*hop);
        if (!address) return peer;
        if (std::ranges::find(_proxies, *address) == _proxies.end()) return address->to_string();
    }
    // Reached when every hop is a proxy, which answers the leftmost one, or when the list held
    // nothing but separators.
    return hops.empty() ? peer : NormalAddress(hops.front());
}

}  // namespace qv::service
