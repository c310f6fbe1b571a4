// The week's expedition online, as a veteran meets it: the event hub's Events row opens it with the service's score,
// a claim of the reached milestone is cut short by a kill, and after the restart the milestone is paid exactly once.
#include <filesystem>
#include <fstream>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "events/limited_progress_event_popup.h"
#include "events/rules/limited_progress_event_progress.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "service/store/store.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

const DateTime kFriday = *DateTime::Parse("2027-01-01T12:00:00Z");
constexpr const char* kExpedition = "astral_expedition_20270101";
constexpr int kFirstMilestoneGold = 25000;

class OnlineLimitedEventJourney : public LaterJourney {
protected:
    OnlineLimitedEventJourney() {
        std::ofstream(ClockFile()) << kFriday.ToIso() << '\n';
        // The game's virtual seconds pass many to a real one, which the per-account rate limit counts in.
        service = std::make_unique<test::ServiceProcess>(test::ServiceProcess::Options{
            serviceFolder.Path(), "", {"--clock-file", ClockFile(), "--account-rate", "0"}});
    }
    std::string ClockFile() const { return clockFolder.Path() + "/now"; }
    void PlayOnline() { std::ofstream(DataPath() + "/server_address", std::ios::trunc) << service->Url() << '\n'; }
    std::string PlayerId() const {
        std::string id;
        std::ifstream(DataPath() + "/player-id") >> id;
        return id;
    }
    // A new account on the service, made a veteran who has settled the one-time offers and has walked the week's
    // expedition far enough for its first milestone.
    void PrepareOnTheService() {
        PlayOnline();
        Launch([&] {
            Clock::SetVirtual(kFriday);
            Boot();
            game.UntilScene("Battle");
            std::ofstream(DataPath() + "/player-id") << GameServices::SignedInPlayerId();
            test::Steps::MeetTheModesLessons();
        });
        service->Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto transaction = store->BeginForPlayer(PlayerId());
        PlayerProfile player = FromJsonText<PlayerProfile>(transaction->LoadProfile(PlayerId())->recordJson).value();
        player.tutorialComplete = true;
        player.tutorialStep = TutorialState::STEP_COMPLETE;
        player.playerLevel = 40;
        player.rouletteFreeSpinUsed = true;
        player.shopTutorialChestClaimed = true;
        player.welcomeOfferPurchased = player.ruvavirAscensionOfferPurchased = true;
        for (int i = 0; i < 10; ++i) player.ApplyVerifiedStageProgress(fmt::format("1-{}", i + 1), 3);
        Recruit(player, {"Warrior_01", "Support_01"});
        ++player.progressionRevision;
        transaction->SaveProfile(PlayerId(), {player.progressionRevision, ToJsonText(player)});
        const LimitedProgressEventRules::Progress walked{.eventId = kExpedition, .score = 180};
        transaction->SaveRow("limited_events", {PlayerId() + ":" + kExpedition, ToJsonText(walked)});
        transaction->Commit();
        service->Restart();
    }
    PlayerProfile StoredProfile() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto record = store->BeginRead()->LoadProfile(PlayerId());
        return record ? FromJsonText<PlayerProfile>(record->recordJson).value_or(PlayerProfile{}) : PlayerProfile{};
    }
    LimitedProgressEventRules::Progress StoredProgress() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto row = store->BeginRead()->FindRow("limited_events", PlayerId() + ":" + kExpedition);
        return FromJsonText<LimitedProgressEventRules::Progress>(row.value_or(""))
            .value_or(LimitedProgressEventRules::Progress{});
    }
    void OpenTheExpedition() {
        Clock::SetVirtual(kFriday);
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
        CloseTheLoginRewards();
        TapAndWait("@Hub_Events");
        TapAndWait("@LimitedProgressEventRow");
        game.Wait(1);
    }

    TempFolder clockFolder;
    TempFolder serviceFolder;
    std::unique_ptr<test::ServiceProcess> service;
};

TEST_F(OnlineLimitedEventJourney, AClaimCutShortByAKillPaysItsMilestoneOnce) {
    PrepareOnTheService();
    const int64_t goldBefore = StoredProfile().gold;
    PlayOnline();
    Launch(
        [&] {
            OpenTheExpedition();
            Shot("limited_event_online");
            ASSERT_TRUE(LimitedProgressEventPopup::IsOpen());
            EXPECT_TRUE(Sees("180"));
            EXPECT_TRUE(Sees("CLAIM REWARDS"));
            game.Tap("CLAIM REWARDS");
            game.Wait(0.05);
        },
        Ending::Kill);
    Launch([&] {
        OpenTheExpedition();
        // Whether the claim reached the service before the kill or not, it is finished once here.
        if (game.Sees("CLAIM REWARDS")) {
            game.Tap("CLAIM REWARDS");
            game.UntilText("Event rewards received!", 10);
        }
        Shot("limited_event_online_after_kill");
        EXPECT_FALSE(game.Sees("CLAIM REWARDS"));
        EXPECT_EQ(Player().gold, goldBefore + kFirstMilestoneGold);
    });
    service->Kill();
    EXPECT_EQ(StoredProfile().gold, goldBefore + kFirstMilestoneGold);
    EXPECT_EQ(StoredProgress().claimedMask, 1);
    EXPECT_EQ(StoredProgress().score, 180);
}

}  // namespace
}  // namespace qv
