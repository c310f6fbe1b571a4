// The signals that end the service, as an operator or a terminal sends them: each that drains answers the calls in
// flight and ends well; SIGHUP stays ignored under nohup; a standard error stream that nobody reads any more stops
// no call.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "raw_connection.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

using testing::HasSubstr;

// A sign-in by password, which takes a hash's while to answer.
std::string PasswordSignIn() {
    const std::string body = R"({"Email":"nobody@example.com","Password":"not-the-password"})";
    return "POST /v1/login/email HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

TEST(ServiceSignalsTest, HangUpAndInterruptDrainAsTerminateDoes) {
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        const std::string errors = folder.Path() + "/errors.log";
        ServiceProcess service({folder.Path(), "", {}, errors});
        RawConnection call(service.Port());
        call.Send(PasswordSignIn());
        ASSERT_TRUE(ServiceHttp(service.Port()).AwaitCallsInFlight(1));
        service.Signal(signal);
        const std::string answer = call.Receive(10'000);
        EXPECT_EQ(StatusOf(answer), 400) << answer;  // no such account, answered after the hash's wait
        EXPECT_THAT(answer, HasSubstr("Connection: close"));
        EXPECT_EQ(service.AwaitEnd(), 0);
        EXPECT_THAT(FileText(errors), HasSubstr(std::string("stop: ") + (signal == SIGHUP ? "SIGHUP" : "SIGINT") +
                                                " drains the service, for 10 s at most\n"));
        EXPECT_THAT(FileText(errors), HasSubstr("drain: drained\n"));
    }
}

TEST(ServiceSignalsTest, UnderNohupAHangUpChangesNothing) {
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({.dataDir = folder.Path(), .errorFile = errors, .hangUpIgnored = true});
    service.Signal(SIGHUP);
    ServiceHttp http(service.Port());
    EXPECT_EQ(http.Get("/healthz").status, 200);
    EXPECT_EQ(service.Terminate(), 0);
    // Signals are taken in the order they came, so a hang-up that counted would have begun the drain itself.
    EXPECT_THAT(FileText(errors), HasSubstr("stop: SIGTERM drains the service"));
    EXPECT_THAT(FileText(errors), testing::Not(HasSubstr("SIGHUP")));
}

// The reader of its log went away (a terminal closed, a pipe's reader died): the lines that follow are dropped.
TEST(ServiceSignalsTest, ALogThatNobodyReadsStopsNoCall) {
    TempFolder folder;
    const std::string pipe = folder.Path() + "/log.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ServiceProcess service({folder.Path(), "", {}, pipe});
    ServiceHttp http(service.Port());
    const std::string ticket = http.SignInGuest("unheard-player").ticket;
    close(reader);
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(http.Post("/v1/time", Json::Object(), ticket).status, 200) << "call " << call;
    }
    EXPECT_EQ(service.Terminate(), 0);
}

}  // namespace
}  // namespace qv::test
