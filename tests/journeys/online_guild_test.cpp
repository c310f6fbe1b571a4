// Online, three players on one service that the test starts, each on a device of their own: one founds an invite-only
// guild, one applies and is taken in, one is turned down; they talk in the guild and global channels, a report hides a
// message, three reports by players of standing mute its sender, posting too fast is refused, and a member's forged
// officer request is refused by the service. A kill in the middle of a founding and of a gift loses nothing and pays
// nothing twice.
#include <fmt/format.h>

#include "app/game_services.h"
#include "backend/server/request_frame.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "guild/rules/chat_rules.h"
#include "guild/service/guild_manager.h"
#include "guild/ui/ugc_terms_gate.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "service/store/store.h"
#include "support/service_http.h"
#include "support/test_time.h"
#include "support/veteran_account.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class OnlineGuild : public test::OnlineJourney {
protected:
    // A new account on the service, past its first chapter, under this name and on this folder.
    void MakePlayer(const std::string& folder, const std::string& name) {
        UseDataFolder(folder);
        MakeAccountOnTheService([&](PlayerProfile& player) {
            player.displayName = name;
            test::Steps::PastTheTutorial(player, 8, 7);  // below the bosses, whose introduction would come first
            player.gems = 1000;
            player.gold = 50'000;
        });
        service.Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(PlayerId());
        transaction->SetDisplayName(PlayerId(), name);
        transaction->Commit();
        service.Restart();
    }
    // The next launches play as this player, against the service where it listens now.
    void As(const std::string& folder) {
        UseDataFolder(folder);
        PlayOnline();
    }
    void ToTheGuildBrowser() {
        ToTheMenu();
        TapAndWait("GUILD");
        game.UntilScene("Guild", 10);
        game.Wait(1);
    }
    // The founding's form, filled in with this name and not yet sent.
    void ToTheFounding(const std::string& name) {
        ToTheGuildBrowser();
        test::Steps::FillInTheFounding(game, name);
    }
    // The same, by a player who accepted the community rules before.
    void ToTheFoundingOnceMore(const std::string& name) {
        ToTheGuildBrowser();
        TapAndWait("+  CREATE GUILD");
        TapAndWait("@CreateModal/Box/Input");
        game.Type(name);
    }
    void ToMyGuild() {
        ToTheMenu();
        TapAndWait("GUILD");
        game.UntilScene("QV_GuildHome_Pro", 10);
        game.Wait(1);
        TapAndWait("GUILD HALL");
        game.UntilScene("Guild", 10);
        game.Wait(1);
    }
    void ApplyTo(const std::string& guildName) {
        ToTheGuildBrowser();
        TapAndWait(guildName);
        TapAndWait("APPLY TO JOIN");
        game.Wait(1);
    }
    void OpenChat(const std::string& tab) {
        ToTheMenu();
        TapAndWait("Community");
        TapAndWait("@Tab_" + tab);
        game.Wait(2);
    }
    void Say(const std::string& text) {
        game.Tap("@InputField_02");
        game.Type(text);
        game.Tap("SEND");
        game.Wait(0.5);
        if (game.Sees("ACCEPT")) TapAndWait("ACCEPT");  // the community rules, once
    }
    void ReportMessageOf(const std::string& author) {
        TapAndWait(author);
        TapAndWait("Report message");
    }

    test::TempFolder applicantFolder;
    test::TempFolder refusedFolder;
};

TEST_F(OnlineGuild, ThreePlayersMeetInAnInviteOnlyGuildAndItsChatWhereTheServiceJudgesEveryRequest) {
    const std::string leaderFolder = DataPath();
    MakePlayer(refusedFolder.Path(), "Corvin");
    MakePlayer(applicantFolder.Path(), "Bryn");
    MakePlayer(leaderFolder, "Aldric");
    const std::string leaderId = PlayerId();

    As(leaderFolder);
    Launch([&] {
        ToTheFounding("Lantern Keep");  // the community rules recorded by the service
        TapAndWait("INVITE ONLY");
        Shot("online_guild_create");
        game.Tap("CREATE");
        game.Wait(2);
        EXPECT_TRUE(Sees("Lantern Keep"));
        EXPECT_EQ(Player().gems, 800);
    });

    for (const test::TempFolder* folder : {&applicantFolder, &refusedFolder}) {
        As(folder->Path());
        Launch([&] {
            ApplyTo("Lantern Keep");
            EXPECT_TRUE(Sees("Application sent. The leader or an officer must approve."));
            Shot("online_guild_applied");
            EXPECT_TRUE(Player().playerGuildId.empty());
        });
    }

    As(leaderFolder);
    Launch([&] {
        ToMyGuild();
        EXPECT_TRUE(Sees("Bryn"));
        EXPECT_TRUE(Sees("Corvin"));
        Shot("online_guild_applications");
        TapAndWait("@Applicant_Bryn/Mini_REVIEW");
        Shot("online_guild_application");
        TapAndWait("Approve");
        game.Wait(1);
        TapAndWait("@Applicant_Corvin/Mini_REVIEW");
        TapAndWait("Refuse");
        game.Wait(1);
        EXPECT_TRUE(Sees("2/20"));
        EXPECT_EQ(TextAt("Applicant_Corvin"), "(absent)");
        Shot("online_guild_home");
    });

    As(applicantFolder.Path());
    Launch([&] {
        ToMyGuild();
        EXPECT_TRUE(Sees("Lantern Keep"));
        EXPECT_FALSE(Player().playerGuildId.empty());
        // A member who forges an officer's request is answered as the member that the roster says they are.
        const auto forged = request_frame::CallCloudScript(
            "GuildKick", Json::Object({{"targetPlayerId", leaderId}, {"rolePriority", 0}, {"actorRole", 0}}), false);
        game.Wait(1);
        ASSERT_TRUE(forged.IsCompleted());
        const Json answer = forged.Result().answer.FunctionResult();
        EXPECT_FALSE(answer["ok"].AsBool());
        EXPECT_EQ(answer["errorCode"].AsString(), "NotAuthorized");
    });
    As(applicantFolder.Path());
    Launch([&] {
        OpenChat("Guild");
        Say("Hail, Lantern Keep");
        game.Wait(6);
        EXPECT_TRUE(Sees("Hail, Lantern Keep"));
        TapAndWait("@Tab_Global");
        Say("Hello, realm");
        game.Wait(6);
        EXPECT_TRUE(Sees("Hello, realm"));
        for (int post = 1; post <= 5; ++post) Say(fmt::format("Quick note {}", post));
        EXPECT_TRUE(Sees("You are sending messages too quickly."));
    });

    As(refusedFolder.Path());
    Launch([&] {
        OpenChat("Global");
        EXPECT_TRUE(Sees("Hello, realm"));
        Say("Buy cheap gold, friends");
        game.Wait(6);
    });
    As(leaderFolder);
    Launch([&] {
        OpenChat("Guild");
        EXPECT_TRUE(Sees("Hail, Lantern Keep"));
        TapAndWait("@Tab_Global");
        EXPECT_TRUE(Sees("Buy cheap gold, friends"));
        Shot("online_guild_chat");
        ReportMessageOf("Corvin");
        EXPECT_TRUE(Sees("Reported - thanks, our team will review it."));
        game.Wait(6);
        EXPECT_FALSE(Sees("Buy cheap gold, friends"));  // hidden from its reporter at once
    });
    As(applicantFolder.Path());
    Launch([&] {
        OpenChat("Global");
        ReportMessageOf("Corvin");
        game.Wait(6);
    });
    // The players' own reports do not weigh: their accounts are new. Three players of standing, each on an address
    // of its own, report the message over the wire, and the third report mutes its sender.
    service.Kill();
    {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
            const std::string watcher = "guild-watcher-" + std::to_string(i);
            test::AddVeteran(*store, watcher, watcher, Clock::UtcNow());
        }
    }
    service.Restart();
    std::vector<std::unique_ptr<test::ServiceHttp>> watchers;
    std::vector<std::string> tickets;
    for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
        watchers.push_back(std::make_unique<test::ServiceHttp>(service.Port(), "127.0.0." + std::to_string(i + 3)));
        tickets.push_back(watchers.back()->SignInGuest("guild-watcher-" + std::to_string(i)).ticket);
        watchers.back()->Call("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}), tickets.back());
    }
    const Json heard = watchers[0]->Call("GetChatMessages", Json::Object({{"channel", "global"}}), tickets[0]).body;
    std::string spamId;
    std::string spammerId;
    for (const Json& message : heard["FunctionResult"]["messages"].Items()) {
        if (message["text"].AsString() == "Buy cheap gold, friends") {
            spamId = message["id"].AsString();
            spammerId = message["playerId"].AsString();
        }
    }
    ASSERT_FALSE(spamId.empty());
    const Json report = Json::Object({{"channel", "global"}, {"messageId", spamId}, {"reportedPlayerId", spammerId}});
    for (int i = 0; i < ChatRules::kReportsToHide; ++i) {
        const Json answer = watchers[i]->Call("ReportChatMessage", report, tickets[i]).body["FunctionResult"];
        EXPECT_EQ(answer["autoModerated"].AsBool(), i + 1 == ChatRules::kReportsToHide) << answer.Dump();
    }

    As(refusedFolder.Path());
    Launch([&] {
        OpenChat("Global");
        EXPECT_FALSE(Sees("Buy cheap gold, friends"));  // hidden from everyone now
        Say("Am I heard?");
        game.Wait(1);
        EXPECT_TRUE(Sees("Chat is temporarily unavailable for this account."));
        Shot("online_guild_muted");
        TapAndWait("@Tab_Guild");
        EXPECT_TRUE(Sees("Join or create a guild to chat with your guildmates."));
    });
}

// A name that only looks like a guild's, and one that shows nothing, are refused in words and cost nothing; neither
// stays behind to be sent again, so the next founding is the name asked then.
TEST_F(OnlineGuild, ANameThatImitatesAGuildOrShowsNothingIsRefusedInWordsAndCostsNothing) {
    const std::string leaderFolder = DataPath();
    MakePlayer(applicantFolder.Path(), "Bryn");
    MakePlayer(leaderFolder, "Aldric");
    As(leaderFolder);
    Launch([&] {
        ToTheFounding("Lantern Keep");
        game.Tap("CREATE");
        game.Wait(2);
        EXPECT_TRUE(Sees("Lantern Keep"));
    });

    As(applicantFolder.Path());
    Launch([&] {
        UgcTermsGate::Invalidate();          // accepted on this device by the other account
        ToTheFounding("L\u0430ntern Keep");  // a Cyrillic "а"
        game.Tap("CREATE");
        game.Wait(1);
        EXPECT_TRUE(Sees("A guild with that name already exists"));
        Shot("online_guild_name_imitated");
        EXPECT_EQ(Player().gems, 1000);
    });
    Launch([&] {
        ToTheFoundingOnceMore("\u200B\u200B\u200B");
        game.Tap("CREATE");
        game.Wait(1);
        EXPECT_TRUE(Sees("A guild name needs characters that show."));
        Shot("online_guild_name_invisible");
        EXPECT_FALSE(DurablePendingEconomy::GetPending("guild_create", "create"));
    });
    Launch([&] {
        ToTheFoundingOnceMore("Ember Hold");
        game.Tap("CREATE");
        game.Wait(2);
        EXPECT_TRUE(Sees("Ember Hold"));
        EXPECT_EQ(Player().gems, 800);
    });
}

// A gift that the service refuses is refused for good: the player reads the service's words, and the journal
// forgets it rather than send it again at the next start.
TEST_F(OnlineGuild, AGiftBeyondTheDaysLimitIsRefusedInWordsAndNeverSentAgain) {
    MakePlayer(DataPath(), "Aldric");
    PlayOnline();
    const auto give = [&](int amount) {
        const Task<GuildOpResult> gift = GuildManager::DonateGoldAsync(amount);  // no screen gives gold
        game.Wait(2);
        EXPECT_TRUE(gift.IsCompleted());
        return gift.IsCompleted() ? gift.Result() : GuildOpResult{};
    };
    Launch([&] {
        ToTheFounding("Ember Hold");
        game.Tap("CREATE");
        game.Wait(2);
        EXPECT_TRUE(Sees("Ember Hold"));
        for (int gift = 0; gift < 2; ++gift) EXPECT_TRUE(give(10'000).success);
        const GuildOpResult refused = give(10'000);
        EXPECT_EQ(refused.error, GuildErrorCode::Unknown);
        EXPECT_EQ(refused.message, "You can donate at most 20,000 gold a day.");
        EXPECT_FALSE(DurablePendingEconomy::GetPending("guild_donation", "donate"));
        EXPECT_EQ(Player().gold, 30'000);
    });
}

TEST_F(OnlineGuild, AFoundingAndAGiftCutOffByAKillAreFinishedOnceByTheNextStart) {
    MakePlayer(DataPath(), "Aldric");
    PlayOnline();
    Launch(
        [&] {
            ToTheFounding("Ember Hold");
            service.Kill();  // the founding is sent, and its answer never comes
            game.Tap("CREATE");
            game.Wait(3);
            EXPECT_TRUE(Sees("Guild creation is still being confirmed."));
            Shot("online_guild_create_pending");
            EXPECT_EQ(Player().gems, 1000);
        },
        Ending::Kill);
    service.Restart();
    PlayOnline();
    Launch(
        [&] {
            ToMyGuild();  // the start finished the saved founding
            EXPECT_TRUE(Sees("Ember Hold"));
            EXPECT_EQ(Player().gems, 800);
            EXPECT_EQ(Player().gold, 50'000);
            service.Kill();
            // No screen gives gold; the facade's gift is journalled all the same.
            const Task<GuildOpResult> gift = GuildManager::DonateGoldAsync(1'000);
            game.Wait(3);
            ASSERT_TRUE(gift.IsCompleted());
            EXPECT_EQ(gift.Result().error, GuildErrorCode::PendingVerification);
        },
        Ending::Kill);
    service.Restart();
    PlayOnline();
    Launch([&] {
        ToMyGuild();
        game.Wait(2);
        EXPECT_EQ(Player().gems, 800);
        EXPECT_EQ(Player().gold, 49'000);
        EXPECT_EQ(Player().playerGuildContribution, 1'000);
    });
    Launch([&] {
        ToMyGuild();  // and nothing more on the start after
        EXPECT_EQ(Player().gems, 800);
        EXPECT_EQ(Player().gold, 49'000);
    });
    service.Kill();
    const PlayerProfile stored = StoredProfile();
    EXPECT_EQ(stored.gems, 800);
    EXPECT_EQ(stored.gold, 49'000);
}

TEST_F(OnlineGuild, AKillRightAfterTheFoundingAndTheGiftAreSentPaysEachOnce) {
    MakePlayer(DataPath(), "Aldric");
    PlayOnline();
    Launch(
        [&] {
            ToTheFounding("Ember Hold");
            game.Tap("CREATE");  // and the game is gone before it hears back
        },
        Ending::Kill);
    Launch(
        [&] {
            ToMyGuild();
            EXPECT_TRUE(Sees("Ember Hold"));
            EXPECT_EQ(Player().gems, 800);
            // Gone as soon as the gift is journalled, which is just before it is sent.
            const Task<GuildOpResult> gift = GuildManager::DonateGoldAsync(2'000);
            while (!DurablePendingEconomy::GetPending("guild_donation", "donate") && !gift.IsCompleted()) {
                test::StepFrames(1);
            }
        },
        Ending::Kill);
    Launch([&] {
        ToMyGuild();
        for (int second = 0; second < 30 && Player().gold != 48'000; ++second) game.Wait(1);  // the start's recovery
        EXPECT_EQ(Player().gems, 800);
        EXPECT_EQ(Player().gold, 48'000);
    });
    Launch([&] {
        ToMyGuild();
        game.Wait(2);
        EXPECT_TRUE(Sees("donated 2,000 gold"));
        EXPECT_EQ(Player().gems, 800);
        EXPECT_EQ(Player().gold, 48'000);
        EXPECT_EQ(Player().playerGuildContribution, 2'000);
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().gold, 48'000);
}

}  // namespace
}  // namespace qv
