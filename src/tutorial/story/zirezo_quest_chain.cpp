/*
 * Moves a quest forward by one battle win at a time, with all its state kept on the player
 * profile. OnBattleWon is the entry point: it starts the chain if needed, lets CountWin credit the
 * current step, and compares the result with the goal from GetStepProgress. AdvanceStep then
 * either announces the next step or, after the fourth, grants the hero.
 */
#include "tutorial/story/zirezo_quest_chain.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/log.h"
#include "campaign/campaign_context.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/toast.h"

namespace qv::ZirezoQuestChain {
namespace {

constexpr const char* ZIREZO_ASSET_NAME = "Zirezo";
constexpr const char* PYRALIS_BOSS_ID = "RedDragon";
constexpr const char* SERAPHINE_HERO_ID = "Seraphine";
constexpr const char* CH9_FINAL_STAGE = "9-10";
constexpr int STEP1_BATTLE_GOAL = 20;
constexpr int STEP2_SERAPHINE_GOAL = 10;
constexpr int STEP3_BOSS_GOAL = 5;
constexpr int FINAL_STEP = 5;
constexpr const char* kStepTitles[] = {"Echoes in the Catacombs", "The Forbidden Library", "Withered Echoes",
                                       "The Hollow Vigil"};

// A win is credited to the current step alone, so boss wins during step 1 are not carried over to
// step 3. Step 2 needs Seraphine in the selected party, and step 4 needs one particular boss.
void CountWin(PlayerProfile& profile) {
    switch (profile.zirezoQuestStep) {
        case 1: ++profile.zirezoStep1Progress; break;
        case 2:
            if (Contains(CampaignContext::GetSelectedPartyIds(), SERAPHINE_HERO_ID)) ++profile.zirezoStep2Progress;
            break;
        case 3:
            if (BossContext::IsActive()) ++profile.zirezoStep3Progress;
            break;
        case 4:
            profile.zirezoStep4Done = BossContext::IsActive() && BossContext::SelectedBoss()->bossId == PYRALIS_BOSS_ID;
            break;
        default: break;  // before the chain starts and after it ends, a win counts for nothing
    }
}

// The flag is set before anything is granted, so a second call does nothing. A player who already
// owns the hero gets the toast but no second copy or starter gear.
void GrantZirezo(PlayerProfile& profile) {
    if (std::exchange(profile.zirezoQuestCompleteSeen, true)) return;
    if (!profile.FindOwnedHero(ZIREZO_ASSET_NAME)) {
        profile.ownedHeroes.push_back(OwnedHeroData::CreateNew(ZIREZO_ASSET_NAME));
        StarterGearGranter::GrantStarterGearAndRelic(profile, ZIREZO_ASSET_NAME);
        HeroUnlockAnnouncement::Queue(ZIREZO_ASSET_NAME);
    }
    Toast::Show("Zirezo the Hollow joins your ranks!");
    Log::Info("[ZirezoQuestChain] Zirezo granted via quest chain completion.");
}

// Going from 3 to 4 announces the fourth title; going from 4 to 5 grants the hero, as step 5 has
// no title.
void AdvanceStep(PlayerProfile& profile) {
    if (++profile.zirezoQuestStep == FINAL_STEP) return GrantZirezo(profile);
    Toast::Show(fmt::format("Step complete! Next: \"{}\"", GetStepTitle(profile.zirezoQuestStep)));
}

}  // namespace

bool IsUnlocked(const PlayerProfile& profile) { return Contains(profile.clearedStages, CH9_FINAL_STAGE); }
bool IsComplete(const PlayerProfile& profile) { return profile.zirezoQuestStep >= FINAL_STEP; }
int GetCurrentStep(const PlayerProfile& profile) { return profile.zirezoQuestStep; }

// Outside steps 1 to 4 this gives 0 of 0, which would pass a progress >= goal test, so check the
// step first.
StepProgress GetStepProgress(const PlayerProfile& profile) {
    switch (profile.zirezoQuestStep) {
        case 1: return {profile.zirezoStep1Progress, STEP1_BATTLE_GOAL};
        case 2: return {profile.zirezoStep2Progress, STEP2_SERAPHINE_GOAL};
        case 3: return {profile.zirezoStep3Progress, STEP3_BOSS_GOAL};
        case 4: return {profile.zirezoStep4Done ? 1 : 0, 1};
        default: return {};
    }
}

std::string GetStepTitle(int step) { return step >= 1 && step <= Count(kStepTitles) ? kStepTitles[step - 1] : ""; }

// The win that starts the quest also counts towards it: step 0 becomes 1, and CountWin then leaves
// the progress at 1 of 20.
void OnBattleWon() {
    const auto player = GameServices::Player();
    if (ZirezoArenaExclusive || !player || !IsUnlocked(*player) || IsComplete(*player)) return;
    if (player->zirezoQuestStep <= 0) {
        player->zirezoQuestStep = 1;
        Toast::Show(fmt::format("Quest started: \"The Hollow Awakens\" — {}", GetStepTitle(1)));
    }
    CountWin(*player);
    const StepProgress step = GetStepProgress(*player);
    if (step.progress >= step.goal) AdvanceStep(*player);
}

}  // namespace qv::ZirezoQuestChain
