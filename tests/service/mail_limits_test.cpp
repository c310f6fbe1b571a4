// A mailbox gets three mails at once and then one every ten minutes, however the asks for it are spread: over the
// services on one database, and over a restart.
#include <gtest/gtest.h>

#include <optional>

#include "mail_folder.h"
#include "service/accounts/mail_limits.h"
#include "store_fixture.h"
#include "support/postgres_cluster.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

TEST(MailLimitsTest, AMailboxGetsItsFewMailsOverEveryServiceAndEveryRestart) {
    PostgresCluster cluster;
    TempFolder folder;
    const std::vector<std::string> unlimited = {"--account-rate", "0", "--address-rate", "0"};
    const std::string folders[] = {folder.Path() + "/a", folder.Path() + "/b"};
    ServiceProcess first({folders[0], cluster.Url(), unlimited});
    ServiceProcess second({folders[1], cluster.Url(), unlimited});
    ServiceHttp https[] = {ServiceHttp(first.Port()), ServiceHttp(second.Port())};
    const auto guest = https[0].SignInGuest("guest_00112233445566aa");
    const auto ask = [&](ServiceHttp& http, int i) {
        // The "+" tags reach one mailbox.
        const std::string email = "victim+" + std::to_string(i) + "@example.org";
        return http.Post("/v1/account/add-username-password",
                         Json::Object({{"Email", email}, {"Password", "secret12"}, {"Username", "qvtester"}}),
                         guest.ticket);
    };
    // The victim's mails, once each service's mail thread has done all that it was asked.
    const auto settled = [&] {
        size_t mails = 0;
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(MailThreadCaughtUp(https[i], folders[i]));
            for (const std::string& mail : MailsIn(folders[i])) mails += mail.starts_with("To: victim");
        }
        return mails;
    };

    for (int i = 0; i < 20; ++i) ASSERT_TRUE(ask(https[i % 2], i).Ok()) << i;
    EXPECT_EQ(settled(), 3u) << "three between the two services, not three from each";

    EXPECT_EQ(first.Terminate(), 0);
    first.RestartOnTheSamePort();
    for (int i = 20; i < 24; ++i) ASSERT_TRUE(ask(https[0], i).Ok()) << i;
    EXPECT_EQ(settled(), 3u) << "the restarted service remembers them";
}

// Two services whose clocks are half an hour apart take turns, a minute apart, at one mailbox: between them it gets no
// more than one service would have sent it, however often the one behind counts after the one ahead.
class SkewedMailLimitsTest : public StoreTest {};

TEST_F(SkewedMailLimitsTest, AServiceBehindHandsTheOneAheadNoMails) {
    const int64_t start = 1'800'000'000'000;
    const int64_t skewMs = 30 * 60'000;
    const service::Mail mail{"victim@example.org", "Notice", "Nothing to tell.", {}};
    int kept = 0;
    for (int minute = 0; minute < 60; ++minute) {
        for (const int64_t nowMs : {start + minute * 60'000 + skewMs, start + minute * 60'000}) {
            auto tx = store->Begin();
            if (!service::KeepLimitedMail(*tx, mail, nowMs)) continue;
            tx->Commit();
            ++kept;
        }
    }
    // Three at once, and one every ten minutes of the clock ahead: ninety minutes of it.
    EXPECT_LE(kept, 3 + 9);
}

}  // namespace
}  // namespace qv::test
