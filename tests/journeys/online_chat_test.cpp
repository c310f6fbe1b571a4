// Online, the community chat against a service that the test starts: a player accepts the rules, posts, reads another
// player's message and reports it, and a kill in the middle loses nothing that the service acknowledged.
#include <fmt/format.h>

#include <fstream>

#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "service/store/store.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class OnlineChat : public test::OnlineJourney {
protected:
    // A new account on the service, past its first battle.
    void PrepareOnTheService() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            test::Steps::PastTheTutorial(player, 8, 7);  // below the bosses, whose introduction would come first
        });
        PlayOnline();
    }
    void ToTheChat() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        game.Tap("Community");
        game.Wait(1);
    }
    // Another player of the same service, over the wire.
    test::ServiceHttp::SignedIn Other(test::ServiceHttp& http) {
        auto other = http.SignInGuest("chat-friend");
        http.Post("/v1/account/display-name", Json::Object({{"DisplayName", "Rook"}}), other.ticket);
        http.Call("AcceptUgcTerms", Json::Object({{"version", "2026-07-14"}}), other.ticket);
        return other;
    }
};

TEST_F(OnlineChat, APostReadAndReportedThroughAKillIsKeptOnceByTheService) {
    PrepareOnTheService();
    Launch(
        [&] {
            ToTheChat();
            EXPECT_FALSE(Sees("Chat needs the game server."));
            game.Tap("@InputField_02");
            game.Type("Hello from the keep");
            game.Tap("SEND");
            game.Wait(0.5);
            game.Tap("ACCEPT");  // the community rules, recorded by the service
            game.Wait(1);
            EXPECT_TRUE(Sees("Hello from the keep"));
            game.Wait(6);  // the poll confirms the post
        },
        Ending::Kill);

    test::ServiceHttp http(service.Port());
    const auto other = Other(http);
    const Json heard = http.Call("GetChatMessages", Json::Object({{"channel", "global"}}), other.ticket).body;
    ASSERT_EQ(heard["FunctionResult"]["messages"].Size(), 1u);
    EXPECT_EQ(heard["FunctionResult"]["messages"].At(0)["text"].AsString(), "Hello from the keep");
    http.Call("PostChatMessage", Json::Object({{"channel", "global"}, {"text", "Rude reply"}}), other.ticket);

    Launch([&] {
        ToTheChat();
        game.Wait(6);
        EXPECT_TRUE(Sees("Hello from the keep"));
        EXPECT_TRUE(Sees("Rude reply"));
        Shot("online_chat");
        game.Tap("Rook");
        game.Wait(0.5);
        Shot("online_chat_moderation");
        game.Tap("Report message");
        game.Wait(1);
        EXPECT_TRUE(Sees("Reported - thanks, our team will review it."));
        game.Wait(6);
        EXPECT_FALSE(Sees("Rude reply"));  // hidden from its reporter
    });
    // The reported message is still there for everyone else, and the first post was stored once.
    const Json after = http.Call("GetChatMessages", Json::Object({{"channel", "global"}}), other.ticket).body;
    EXPECT_EQ(after["FunctionResult"]["messages"].Size(), 2u);
}

}  // namespace
}  // namespace qv
