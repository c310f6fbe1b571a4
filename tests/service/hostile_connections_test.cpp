// Attacks on the service's connections, at small scale on loopback: idle connections that would take every descriptor,
// one address that opens too many, malformed HTTP, a forged X-Forwarded-For, and a stop with calls in flight. Each
// is bounded in count and time.
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

// The processor time that the process has used so far, in seconds.
double ProcessorSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<std::unique_ptr<RawConnection>> OpenIdle(uint16_t port, int count, const char* from) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<RawConnection>(port, from));
    return connections;
}

std::string LoginRequest(const std::string& customId) {
    const std::string body = Json::Object({{"CustomId", customId}, {"CreateAccount", true}}).Dump();
    return "POST /v1/login/custom-id HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// While 127.0.0.1 holds `count` idle connections, 127.0.0.2 signs in within a second, and accepting does not spin.
void ExpectRoomForAnotherAddress(const ServiceProcess::Options& options, int count, const char* figure = nullptr) {
    ServiceProcess service(options);
    ASSERT_TRUE(service.IsRunning());
    const auto idle = OpenIdle(service.Port(), count, "127.0.0.1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const double before = ProcessorSeconds(service.Pid());
    const Clock::time_point start = Clock::now();
    ServiceHttp other(service.Port(), "127.0.0.2");
    const ServiceReply reply =
        other.Post("/v1/login/custom-id", Json::Object({{"CustomId", "other-player"}, {"CreateAccount", true}}));
    EXPECT_EQ(reply.status, 200) << reply.text;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_LT(ProcessorSeconds(service.Pid()) - before, 0.3);
    if (figure) EXPECT_THAT(other.Get("/metrics").text, testing::Not(HasSubstr(figure)));
}

TEST(HostileConnectionsTest, IdleConnectionsThatWouldTakeEveryDescriptorLeaveRoomForAnotherAddress) {
    TempFolder folder;
    // 256 descriptors, and no cap per address: only the reserve and the closing of the longest idle protect.
    ExpectRoomForAnotherAddress({folder.Path(), "", {"--connections-per-address", "0"}, "", 256}, 400);
}

TEST(HostileConnectionsTest, WhenAcceptingRunsOutOfDescriptorsItPausesAndMakesRoom) {
    TempFolder folder;
    // Something else holds most of the reserve, so that accepting meets the limit before the table is full.
    ServiceProcess::Options options{folder.Path(), "", {"--connections-per-address", "0"}, "", 256};
    options.descriptorsTaken = 150;
    ExpectRoomForAnotherAddress(options, 300, "\nquorvane_accept_pauses_total 0\n");
}

TEST(HostileConnectionsTest, AnAddressOverItsShareIsClosedAtOnceAndOthersAreServed) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {"--connections-per-address", "8"}});
    const auto held = OpenIdle(service.Port(), 12, "127.0.0.1");
    // The connections over the share are closed as they are accepted, long before an idle one would be.
    for (size_t i = 0; i < held.size(); ++i) {
        held[i]->Receive(i < 8 ? 50 : 10'000);
        EXPECT_EQ(held[i]->Closed(), i >= 8) << "connection " << i;
    }
    held[0]->Send(LoginRequest("first-player"));
    EXPECT_EQ(StatusOf(held[0]->Receive(2000)), 200);
    ServiceHttp other(service.Port(), "127.0.0.2");
    EXPECT_EQ(other.SignInGuest("other-player").playerId.empty(), false);
}

TEST(HostileConnectionsTest, MalformedHttpIsAnsweredWithItsStatus) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {}});
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::string tail = "Host: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    const Case cases[] = {
        {"not HTTP", "HELLO THERE\r\n\r\n", 400},
        {"a field without a colon", "POST /v1/time HTTP/1.1\r\nBroken field\r\n" + tail, 400},
        {"a length that is no number", "POST /v1/time HTTP/1.1\r\nHost: x\r\nContent-Length: many\r\n\r\n{}", 400},
        {"HTTP/2.0", "POST /v1/time HTTP/2.0\r\n" + tail, 505},
        {"HTTP/3", "POST /v1/time HTTP/3\r\n" + tail, 505},
        {"bare line feeds", "POST /v1/time HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 2\n\n{}", 400},
        {"a bare line feed after the version", "GET /healthz HTTP/1.1\n\r\n", 400},
        {"a bare line feed between fields", "POST /v1/time HTTP/1.1\r\nHost: x\nContent-Length: 2\r\n\r\n{}", 400},
        {"a header of 20 KB", "POST /v1/time HTTP/1.1\r\nX-Filler: " + std::string(20'000, 'a') + "\r\n" + tail, 431},
        {"a path of 20 KB", "POST /" + std::string(20'000, 'a') + " HTTP/1.1\r\n" + tail, 431},
        {"a body of 2 MB",
         "POST /v1/time HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n" + std::string(2'000'000, 'a'), 413},
    };
    for (const Case& c : cases) {
        RawConnection connection(service.Port());
        connection.Send(c.request);
        const std::string answer = connection.Receive(3000);
        EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 200);
        EXPECT_THAT(answer, HasSubstr("\"errorCode\":1000")) << c.what;
        EXPECT_TRUE(connection.Closed()) << c.what;
    }
    ServiceHttp http(service.Port());
    EXPECT_EQ(http.Post("/v1/time", Json::Object()).Error(), "NotAuthenticated");
}

// One call a second from one address, two at once: slow enough that the calls outrun it on a busy machine too.
int FirstRefusedCall(ServiceHttp& http, const std::string& forwardedFor) {
    for (int call = 1; call <= 8; ++call) {
        const ServiceReply reply = http.PostWith("/v1/time", Json::Object(), "", {{"X-Forwarded-For", forwardedFor}});
        if (reply.status == 429) return call;
    }
    return 0;
}

TEST(HostileConnectionsTest, OnlyATrustedProxyNamesTheCallerAndTheLimitsFollowThatAddress) {
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service(
        {folder.Path(),
         "",
         {"--address-rate", "1", "--trusted-proxy", "127.0.0.3", "127.0.0.1", "--trusted-proxy", "127.0.0.4"},
         errors});
    ServiceHttp proxy(service.Port(), "127.0.0.1");
    EXPECT_EQ(FirstRefusedCall(proxy, "203.0.113.1"), 3);
    // Another player behind the same proxy has limits of its own.
    EXPECT_EQ(FirstRefusedCall(proxy, "203.0.113.2"), 3);

    // A caller that is no proxy of ours cannot pass for others.
    ServiceHttp stranger(service.Port(), "127.0.0.2");
    EXPECT_EQ(FirstRefusedCall(stranger, "203.0.113.3"), 3);
    EXPECT_EQ(FirstRefusedCall(stranger, "203.0.113.4"), 1);

    std::ifstream log(errors);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("access: 203.0.113.2 POST /v1/time 429"));
    EXPECT_THAT(text, HasSubstr("access: 127.0.0.2 POST /v1/time 429"));
    EXPECT_THAT(text, testing::Not(HasSubstr("access: 203.0.113.3")));
}

std::string EmailLoginRequest(int i) {
    const std::string body =
        Json::Object({{"Email", "nobody" + std::to_string(i) + "@example.com"}, {"Password", "not-the-password"}})
            .Dump();
    return "POST /v1/login/email HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HostileConnectionsTest, SigtermAnswersEveryCallInFlightAndClosesTheIdle) {
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({folder.Path(), "", {"--drain-seconds", "20"}, errors});
    const auto idle = OpenIdle(service.Port(), 4, "127.0.0.1");
    // A password check each, which takes a while.
    std::vector<std::unique_ptr<RawConnection>> calls;
    for (int i = 0; i < 32; ++i) {
        calls.push_back(std::make_unique<RawConnection>(service.Port(), "127.0.0.2"));
        calls.back()->Send(EmailLoginRequest(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(service.IsRunning());
    service.Signal(SIGTERM);

    for (const auto& connection : idle) {
        connection->Receive(5000);
        EXPECT_TRUE(connection->Closed());
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string answer = calls[i]->Receive(20'000);
        EXPECT_GT(StatusOf(answer), 0) << "call " << i << ": " << answer;
        EXPECT_THAT(answer, HasSubstr("Connection: close")) << "call " << i;
    }
    EXPECT_EQ(service.AwaitEnd(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    std::ifstream log(errors);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("drain: drained"));
}

}  // namespace
}  // namespace qv::test
