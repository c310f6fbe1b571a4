// The limits of an address count an IPv6 host by its /64, which one host is commonly given whole: otherwise it would
// take a new address for every call and escape the limits of calls, sign-ins, events and connections alike.
#include <gtest/gtest.h>

#include "service/accounts/account_services.h"
#include "service/data/title_data.h"
#include "service/http/connection_table.h"
#include "service/http/router.h"
#include "service/http/service_metrics.h"
#include "service/http/session_keeper.h"
#include "service/http/trusted_proxies.h"
#include "service/store/store_watch.h"
#include "service/store_fixture.h"

namespace qv::test {
namespace {

using namespace service;

TEST(LimitedAddressTest, AnIPv6HostCountsByItsSlash64AndAnIPv4AddressByItself) {
    // The first two addresses differ only in their last 64 bits and give the same key, while the
    // third differs in the fourth group and gives another. An IPv4 address written in IPv6 form is
    // reduced to its plain form; by its /64 it would share ::/64 with ::1 and with every other
    // address so written. Text that is no address comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"}, {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"}, {"::1", "::/64"},
        {"203.0.113.5", "203.0.113.5"},           {"::ffff:203.0.113.5", "203.0.113.5"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, counted] : cases) EXPECT_EQ(LimitedAddress(address), counted) << address;
}

// Closing does nothing, as the test looks only at who is admitted and never fills the table.
struct Member : TableMember {
    void CloseIfIdle() override {}
};

TEST(LimitedAddressTest, TheConnectionsOfOneSlash64ShareTheCapOfAnAddress) {
    // Room for 16 connections, two for an address, and one proxy that is exempt from the cap. At
    // most nine are admitted below, so a refusal comes from the cap and not from a full table.
    ConnectionTable table(16, 2, {"2001:db8:9::9"});
    std::vector<std::shared_ptr<Member>> members;
    // Raised before use, so the first connection has id 1. A refused one uses up a number too.
    uint64_t id = 0;
    const auto admit = [&](const char* address) {
        members.push_back(std::make_shared<Member>());
        return table.Admit(++id, address, members.back());
    };
    EXPECT_EQ(admit("2001:db8:1:2::1"), ConnectionTable::Admission::Admitted);
    EXPECT_EQ(admit("2001:db8:1:2::2"), ConnectionTable::Admission::Admitted);
    EXPECT_EQ(admit("2001:db8:1:2:abcd::3"), ConnectionTable::Admission::AddressFull);
    EXPECT_EQ(admit("2001:db8:1:3::1"), ConnectionTable::Admission::Admitted) << "another /64";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(admit("2001:db8:9::9"), ConnectionTable::Admission::Admitted) << "a proxy of ours has no cap";
    }
    // The proxy's three connections do not count against its neighbours: two others of the same
    // /64 still fit, and the third is refused.
    EXPECT_EQ(admit("2001:db8:9::8"), ConnectionTable::Admission::Admitted);
    EXPECT_EQ(admit("2001:db8:9::7"), ConnectionTable::Admission::Admitted);
    EXPECT_EQ(admit("2001:db8:9::6"), ConnectionTable::Admission::AddressFull) << "beside the proxy, its /64 counts";
    // Id 1 was 2001:db8:1:2::1, so its /64 falls from two connections to one and has room again.
    table.Remove(1);
    EXPECT_EQ(admit("2001:db8:1:2::4"), ConnectionTable::Admission::Admitted);
}

class RouterLimitsTest : public StoreTest {
protected:
    // A path of no operation: the address's limit is judged before the answer that there is none.
    int Status(std::string_view path, std::string_view address, std::string_view body = "{}") {
        // Calls the router directly, without a socket, so a test can name any caller's address.
        return router.Handle({"POST", path, "", address, body}).status;
    }

    // Members are built in the order of their declaration and destroyed in reverse. The parts are
    // made from those above them and the router from the parts, metrics and watch, so the router
    // has to stay last.
    SessionKeeper sessions{*store};
    AccountServices accounts{*store, OpenFolderOutbox(folder.Path() + "/outbox"), PasswordPool::Settings{}};
    TitleData titleData;
    ServiceParts parts{*store, sessions, accounts, titleData};
    ServiceMetrics metrics;
    StoreWatch watch{*store};
    // Each limit is a rate per second and a burst. At 0.001 a token takes 1000 seconds to return,
    // so within a test only the bursts count: two calls and one sign-in.
    Router router{parts, {.perAddress = {0.001, 2}, .signInsPerAddress = {0.001, 1}}, metrics, watch};
};

TEST_F(RouterLimitsTest, CallsAndSignInsOfOneSlash64ShareTheLimitsOfAnAddress) {
    // A call answered with 404 spends a token like any other, so two of them empty the bucket of
    // this /64 and the third call gets 429.
    EXPECT_EQ(Status("/v1/nothing", "2001:db8:1:2::1"), 404);
    EXPECT_EQ(Status("/v1/nothing", "2001:db8:1:2::2"), 404);
    EXPECT_EQ(Status("/v1/nothing", "2001:db8:1:2:ffff::3"), 429);
    EXPECT_EQ(Status("/v1/nothing", "2001:db8:1:3::1"), 404) << "another /64";
    EXPECT_EQ(Status("/v1/nothing", "203.0.113.1"), 404);
    EXPECT_EQ(Status("/v1/nothing", "203.0.113.1"), 404);
    EXPECT_EQ(Status("/v1/nothing", "203.0.113.2"), 404) << "IPv4 addresses count one by one";

    const std::string signIn = R"({"CustomId": "guest_00112233445566aa", "CreateAccount": true})";
    // A /64 not used above, so its bucket of calls is full. The second sign-in is only its second
    // call, which the limit of calls would allow; the 429 therefore comes from the limit of
    // sign-ins.
    EXPECT_EQ(Status("/v1/login/custom-id", "2001:db8:5:6::1", signIn), 200);
    EXPECT_EQ(Status("/v1/login/custom-id", "2001:db8:5:6::2", signIn), 429);
}

}  // namespace
}  // namespace qv::test
