// Whose address a call is: the peer's, or behind a proxy of ours the client's that X-Forwarded-For names.
#include "service/http/trusted_proxies.h"

#include <gtest/gtest.h>

namespace qv::service {
namespace {

TEST(TrustedProxiesTest, TheForwardedAddressCountsOnlyFromAProxyOfOurs) {
    const TrustedProxies proxies({"10.0.0.9", "10.0.0.8", "::ffff:10.0.0.7"});
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"10.0.0.9", "203.0.113.5", "203.0.113.5"},
        {"10.0.0.9", " 203.0.113.5 ", "203.0.113.5"},
        // A client that writes the field itself only adds to its left.
        {"10.0.0.9", "1.2.3.4, 203.0.113.5", "203.0.113.5"},
        // A chain of our own proxies.
        {"10.0.0.9", "203.0.113.5, 10.0.0.8", "203.0.113.5"},
        {"10.0.0.7", "203.0.113.5", "203.0.113.5"},
        {"10.0.0.9", "::ffff:203.0.113.5", "203.0.113.5"},
        {"10.0.0.9", "2001:db8::1", "2001:db8::1"},
        // Nothing worth reading.
        {"10.0.0.9", "", "10.0.0.9"},
        {"10.0.0.9", "unknown", "10.0.0.9"},
        {"10.0.0.9", "10.0.0.8", "10.0.0.8"},
        // Anyone else's field is ignored.
        {"203.0.113.6", "1.2.3.4", "203.0.113.6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxies.ClientOf(c.peer, c.forwardedFor), c.client) << c.peer << " " << c.forwardedFor;
    }
    EXPECT_EQ(TrustedProxies().ClientOf("10.0.0.9", "1.2.3.4"), "10.0.0.9");
}

TEST(TrustedProxiesTest, AProxyThatIsNotAnAddressIsRefused) {
    EXPECT_THROW(TrustedProxies({"proxy.local"}), std::invalid_argument);
}

}  // namespace
}  // namespace qv::service
