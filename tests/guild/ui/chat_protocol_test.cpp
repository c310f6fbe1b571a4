// The chat's exchanges with the service, answered by the test: what a fetch shows, and what each refusal of a post
// does.
#include "engine/scene/scenes.h"
#include "engine/ui/input_field.h"
#include "guild/ui/chat_controller.h"
#include "guild/ui/ugc_terms_gate.h"
#include "platform/prefs.h"
#include "support/fake_service_client.h"
#include "support/signed_in_game_test.h"

namespace qv::test {
namespace {

// Every test here starts online, with the tutorial finished, the current community rules accepted
// and the main menu loaded. The fake service keeps each call in a queue until the test answers it,
// so a test can look at the screen between a request and its reply.
class ChatProtocolTest : public SignedInGameTest {
protected:
    ChatProtocolTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        GoOnline();
        Prefs::SetInt(std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion, 1);
        ChatController::Bootstrap();
        game.Load("MainMenu");
        game.Wait(2);
    }
    ChatController& Chat() { return *ChatController::Instance(); }
    // The oldest waiting call of that function; the poll's fetches may wait beside it.
    FakeServiceClient::Request Next(const std::string& function) {
        auto& queue = service->requests;
        const auto found = std::ranges::find_if(queue, [&](const FakeServiceClient::Request& request) {
            return request.body["FunctionName"].AsString() == function;
        });
        if (found == queue.end()) {
            // With nothing to return, the test is marked as failed but runs on. The request handed
            // back has callbacks that do nothing, so a caller such as AnswerNext can still answer
            // it without a crash.
            ADD_FAILURE() << "no " << function << " call is waiting";
            return {ServiceOperation::ExecuteCloudScript, Json(), [](const Json&) {}, [](const ServiceError&) {}};
        }
        // The request is moved out first because erasing its entry invalidates the iterator. A
        // caller that drops the result leaves that call without a reply.
        FakeServiceClient::Request request = std::move(*found);
        queue.erase(found);
        return request;
    }
    // Only counts and takes nothing off the queue, so a check for zero posts does not disturb the
    // fetches that a later Next expects.
    int Waiting(const std::string& function) const {
        return static_cast<int>(std::ranges::count_if(service->requests, [&](const FakeServiceClient::Request& r) {
            return r.body["FunctionName"].AsString() == function;
        }));
    }
    // The reply is wrapped in FunctionResult, and the short wait lets the game act on it before
    // the caller looks at the screen.
    void AnswerNext(const std::string& function, const Json& result) {
        Next(function).succeed(Json::Object({{"FunctionResult", result}}));
        game.Wait(0.2);
    }
    static Json Message(std::string id, std::string playerId, std::string name, std::string text, double ts) {
        return Json::Object({{"id", id}, {"playerId", playerId}, {"name", name}, {"text", text}, {"ts", ts}});
    }
    // Never answers the service: a post that results is still in the queue on return.
    void Send(const std::string& text) {
        game.Tap("@InputField_02");
        game.Type(text);
        game.Tap("SEND");
        game.Wait(0.2);
    }
    // This initializer runs before the constructor's body, so the fake is in place by the time
    // GoOnline is called. Rows sent by player-1 count as the player's own.
    std::shared_ptr<FakeServiceClient> service = FakeServiceClient::InstallFor("player-1");
};

TEST_F(ChatProtocolTest, AFetchShowsOwnRowsWhateverTheBlockListAndDropsBlockedSenders) {
    ChatController::AddBlocked("player-1");  // a player who once blocked their own id still sees their rows
    ChatController::AddBlocked("pest");
    Chat().Open();
    AnswerNext("GetChatMessages",
               Json::Object({{"ok", true},
                             {"messages", Json::Array({Message("m1", "player-1", "Tester", "mine", 1.8e12),
                                                       Message("m2", "pest", "Pest", "spam spam", 1.8e12),
                                                       Message("m3", "rook", "", "no name, no time", 1e30)})}}));
    // Three rows came in and m2 is dropped because pest is blocked, so index 1 is m3 from rook,
    // whose empty name is replaced by "Player".
    const auto list = Chat().CachedFor(ChatController::Channel::Global);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].own);
    EXPECT_EQ(list[1].name, "Player");
    EXPECT_EQ(list[1].time, "");  // not a time, yet the row is shown
    EXPECT_TRUE(Sees("mine"));
    EXPECT_TRUE(Sees("no name, no time"));
    EXPECT_FALSE(Sees("spam spam"));

    // A refusal of the global channel for membership changes nothing.
    Chat().RequestFetch(ChatController::Channel::Global);
    AnswerNext("GetChatMessages", Json::Object({{"ok", false}, {"error", "not_guild_member"}}));
    EXPECT_EQ(Chat().CachedFor(ChatController::Channel::Global).size(), 2u);
}

TEST_F(ChatProtocolTest, PostsAreTrimmedEchoedAtOnceAndEachRefusalSaysWhy) {
    Chat().Open();
    AnswerNext("GetChatMessages", Json::Object({{"ok", true}, {"messages", Json::Array({})}}));
    Send("   ");
    EXPECT_EQ(Waiting("PostChatMessage"), 0);  // blanks send nothing

    Send("  to the gate  ");
    // The post has no reply yet, so what is seen here can only be the local echo.
    EXPECT_TRUE(Sees("to the gate"));
    const auto post = Next("PostChatMessage");
    EXPECT_EQ(post.body["FunctionParameter"]["text"].AsString(), "to the gate");
    EXPECT_EQ(post.body["FunctionParameter"]["channel"].AsString(), "global");
    post.succeed(Json::Object({{"FunctionResult", Json::Object({{"ok", false}, {"error", "rate_limited"}})}}));
    game.Wait(0.2);
    EXPECT_TRUE(Sees("You are sending messages too quickly."));
    // Taken off the queue and left unanswered, so that it is not mistaken for the fetch that
    // follows the next post.
    Next("GetChatMessages");  // every post fetches its channel afterwards

    // The last code is one without a text of its own, which must fall back to the general message.
    const struct {
        const char* error;
        const char* toast;
    } refusals[] = {{"muted", "Chat is temporarily unavailable for this account."},
                    {"blocked_content", "That message cannot be posted. Please revise it."},
                    {"whatever", "Message was not sent."}};
    for (const auto& refusal : refusals) {
        game.Wait(3);  // the last toast is gone
        Send("again");
        AnswerNext("PostChatMessage", Json::Object({{"ok", false}, {"error", refusal.error}}));
        EXPECT_TRUE(Sees(refusal.toast)) << refusal.error;
        Next("GetChatMessages");
    }

    // The loop's last refusal and terms_required both show "Message was not sent.", so without
    // this pause the old toast could satisfy the check for the new one.
    game.Wait(3);
    Send("once more");
    AnswerNext("PostChatMessage", Json::Object({{"ok", false}, {"error", "terms_required"}}));
    EXPECT_TRUE(Sees("Message was not sent."));
    EXPECT_FALSE(UgcTermsGate::IsAccepted());  // the next send asks for the rules again
    Next("GetChatMessages");
    game.Wait(3);
    Send("after the rules");
    EXPECT_TRUE(Sees("COMMUNITY RULES"));
    EXPECT_EQ(Waiting("PostChatMessage"), 0);
}

TEST_F(ChatProtocolTest, WithoutAGuildTheGuildChannelOnlyInvitesAndSendsNothing) {
    ChatController::OpenGuild();
    Next("GetChatMessages");  // the global channel, drawn and fetched first
    game.Wait(0.2);
    EXPECT_EQ(Chat().ShownChannel(), ChatController::Channel::Guild);
    EXPECT_TRUE(Sees("Join or create a guild to chat with your guildmates."));
    Send("anyone here?");
    EXPECT_EQ(Waiting("PostChatMessage"), 0);
    // The words must not stay in the field, even though they were not sent.
    const Ref<InputField> input = Widget(Scenes::Find("InputField_02"));
    EXPECT_EQ(input->GetText(), "");
}

}  // namespace
}  // namespace qv::test
