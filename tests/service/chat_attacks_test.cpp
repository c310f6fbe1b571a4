// The chat's reports over the wire of the running service, as a crowd of strangers plays them: guests cost nothing,
// and so does every step that makes one look like a player (the community rules, a name, the lessons), so that no
// number of them from any number of addresses hides a message or mutes its author. Players of standing still can.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "guild/rules/chat_rules.h"
#include "service/store/store.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/veteran_account.h"

namespace qv::test {
namespace {

constexpr int kGuests = 30;

// Three players of standing, made before the service starts; they sign in by their custom ids.
std::string WithVeterans(const std::string& folder) {
    auto store = service::OpenStore({folder, ""});
    for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
        const std::string veteran = "chat-veteran-" + std::to_string(i);
        AddVeteran(*store, veteran, veteran, Clock::UtcNow());
    }
    return folder;
}

TEST(ChatAttacksTest, AGuestCrowdOnManyAddressesWithEveryFreeStepDoneSilencesNobody) {
    TempFolder folder;
    ServiceProcess service({WithVeterans(folder.Path()), "", {}});
    ServiceHttp http(service.Port());
    const Json terms = Json::Object({{"version", ChatRules::kTermsVersion}});
    const auto author = http.SignInGuest("chat-author");
    http.Call("AcceptUgcTerms", terms, author.ticket);
    const auto bystander = http.SignInGuest("chat-bystander");
    const Json posted =
        http.Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "gg all"}}), author.ticket)
            .body["FunctionResult"];
    ASSERT_TRUE(posted["ok"].AsBool()) << posted.Dump();
    const Json report = Json::Object({{"channel", "global"},
                                      {"messageId", posted["messageId"]},
                                      {"reportedPlayerId", author.playerId},
                                      {"reason", "inappropriate"}});
    const auto shown = [&] {
        const Json read = http.Call("GetChatMessages", Json::Object({{"channel", "global"}}), bystander.ticket).body;
        return read["FunctionResult"]["messages"].Items().size();
    };

    for (int i = 0; i < kGuests; ++i) {
        SCOPED_TRACE(i);
        ServiceHttp from(service.Port(), "127.0.1." + std::to_string(i + 1));
        const auto guest = from.SignInGuest("chat-crowd-" + std::to_string(i));
        ASSERT_TRUE(from.Call("AcceptUgcTerms", terms, guest.ticket).body["FunctionResult"]["ok"].AsBool());
        EXPECT_TRUE(from.Post("/v1/account/display-name", Json::Object({{"DisplayName", "Crowd" + std::to_string(i)}}),
                              guest.ticket)
                        .Ok());
        const Json lessons = Json::Object({{"Data", Json::Object({{"tutorialComplete", "true"}})}});
        EXPECT_TRUE(from.Post("/v1/user-data/update", lessons, guest.ticket).Ok());
        const Json level = Json::Object({{"Data", Json::Object({{"playerLevel", "60"}})}});
        EXPECT_FALSE(from.Post("/v1/user-data/update", level, guest.ticket).Ok()) << "a level is never written";
        const Json answer = from.Call("ReportChatMessage", report, guest.ticket).body["FunctionResult"];
        EXPECT_TRUE(answer["ok"].AsBool()) << answer.Dump();
        EXPECT_FALSE(answer["autoModerated"].AsBool());
    }
    EXPECT_EQ(shown(), 1u);
    EXPECT_TRUE(
        http.Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "still here"}}), author.ticket)
            .body["FunctionResult"]["ok"]
            .AsBool());

    for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
        ServiceHttp from(service.Port(), "127.0.2." + std::to_string(i + 1));
        const auto veteran = from.SignInGuest("chat-veteran-" + std::to_string(i));
        from.Call("AcceptUgcTerms", terms, veteran.ticket);
        const Json answer = from.Call("ReportChatMessage", report, veteran.ticket).body["FunctionResult"];
        EXPECT_EQ(answer["autoModerated"].AsBool(), i + 1 == ChatRules::kReportsToHide) << answer.Dump();
    }
    EXPECT_EQ(shown(), 1u) << "the author's second message alone";
    EXPECT_EQ(http.Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "hello?"}}), author.ticket)
                  .body["FunctionResult"]["error"]
                  .AsString(),
              "muted");
}

}  // namespace
}  // namespace qv::test
