/*
 * Grants a fixed gold and gem bonus once per UTC date while the game is offline, and announces it
 * later. CheckAndShow compares the stored date, credits the profile at once and leaves the amounts
 * in pendingReward; the scene-loaded handler then shows them when the main menu arrives and clears
 * them.
 */
#include "progression/legacy/daily_login_reward.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"

namespace qv::legacy {

QV_COMPONENT(DailyLoginReward);

void DailyLoginReward::CheckAndShow() {
    if (!GameServices::Instance() || !GameServices::ActiveBackend() || !GameServices::IsOffline()) {
        Log::Warning("[DailyReward] Ignored legacy client-authority login reward.");
        return;
    }
    const std::string today = Clock::UtcNow().DayKey();
    if (Prefs::GetString(LAST_LOGIN_KEY, "") == today) return;
    // The date is stored before the grant, so another call on the same date stops at the
    // comparison above.
    Prefs::SetString(LAST_LOGIN_KEY, today);
    Prefs::Save();
    // With the default values this is 1 * 500 = 500 gold and 1 * 10 = 10 gems.
    const int gold = dayBonusMultiplier * day1Gold;
    const int gems = dayBonusMultiplier * day1Gems;
    ApplyReward(gold, gems);
    pendingReward = PendingReward{gold, gems};
    // Dropping the old subscription first leaves exactly one when a new date is granted before the
    // menu has loaded.
    Scenes::Loaded().Unsubscribe(this);
    Scenes::Loaded().Subscribe(this, &DailyLoginReward::OnSceneLoaded);
}

void DailyLoginReward::ApplyReward(int gold, int gems) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    profile->gold += gold;
    MissionTracker::OnEvent(MissionEvent::GoldGained, gold);
    profile->gems += gems;
    // The save is started and its result is not awaited.
    if (const auto backend = GameServices::ActiveBackend()) (void)backend->SavePlayerProfile(profile);
    Log::Info("[DailyReward] Granted {} gold + {} gems", gold, gems);
}

void DailyLoginReward::OnSceneLoaded(const Scene& scene) {
    // Other scenes leave both the subscription and the amounts in place until the menu comes.
    if (!pendingReward || scene.name != "MainMenu") return;
    Scenes::Loaded().Unsubscribe(this);
    ShowRewardPanel(pendingReward->gold, pendingReward->gems);
    pendingReward.reset();
}

void DailyLoginReward::ShowRewardPanel(int gold, int gems) {
    Node& root = Node::Create("DailyRewardCanvas");
    // The panel outlives scene changes and stays until its button destroys it.
    root.KeepAcrossScenes();
    const Widget canvas = Widget(&root).Canvas(5000);
    canvas.Add("BG").Stretch(0).Image({0, 0, 0, 0.85f}).CatchTaps();
    const Widget card = canvas.Add("Card").Centered({800, 500}).Image({0.1f, 0.05f, 0.18f, 0.98f}).CatchTaps();
    card.Add("Accent").AlongTop(4).Image({1, 0.85f, 0.3f, 1});
    card.Add("Title").AlongTop(90, -30).Text("DAILY REWARD", {.size = 56, .bold = true, .color = {1, 0.85f, 0.3f, 1}});
    card.Add("Message").AlongTop(40, -130).Text("Welcome back, hero!", {.size = 28, .color = {0.85f, 0.8f, 0.95f, 1}});
    card.Add("Rewards").AlongMiddle(180, 20).Text(
        fmt::format("<color=#FFD700>+{} GOLD</color>\n<color=#C896FF>+{} GEMS</color>", gold, gems),
        {.size = 56, .bold = true});
    // Claiming here just plays the sound and closes the panel; the currency was credited before
    // the panel was built.
    card.Add("ClaimButton")
        .Bottom({380, 100}, {0, 40})
        .Image({0.4f, 0.2f, 0.6f, 1})
        .Button(Owner(kForever),
                [node = Ref<Node>(&root)] {
                    AudioManager::PlayCoin();
                    if (node) node->Destroy();
                })
        .Label("CLAIM", {.size = 36, .bold = true});
}

}  // namespace qv::legacy
