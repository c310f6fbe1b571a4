// When each feature's introduction is owed, and where it is recorded as done. The pointers belong to the screens.
#include "app/game_services.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/skill_upgrade_manager.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/prefs.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {

using Onboarding::HasCleared;
using Onboarding::IsTutorialComplete;
using Onboarding::SaveFlag;
using OnboardingGate::Beat;

namespace {

// Apart from the dungeon's, these keys carry no player scope, so accounts that share the same
// Prefs share these flags.
constexpr const char* kArenaDone = "tut_arena_intro_done";
constexpr const char* kDungeonDonePrefix = "tut_dungeon_intro_done_v1_";
constexpr const char* kElementDone = "tut_element_intro_done";
constexpr const char* kEnergyDone = "tut_energy_intro_done_v2";
// Not read here; a replay reset removes it together with the current key.
constexpr const char* LEGACY_PREF_INTRO = "tut_energy_intro_done";
constexpr const char* PREF_FIRST_FREE_USED = "tut_energy_first_refill_used";
constexpr const char* kRelicBossDone = "tut_relicboss_intro_done";
constexpr const char* kShopDone = "tut_shop_chest_done";
constexpr const char* kSkillDone = "tut_skill_upgrade_done";

// Built on each call rather than kept, so that it follows the current player's scope.
std::string DungeonDoneKey() { return kDungeonDonePrefix + Onboarding::CurrentPlayerScope(); }

// True only with a profile.
bool MayIntroduce(Beat beat) { return OnboardingGate::AllowsContextualIntro(beat) && IsTutorialComplete(); }

}  // namespace

bool ArenaOnboarding::IsArenaUnlocked() { return HasCleared(UnlockClearKey); }
bool ArenaOnboarding::IntroDone() { return Prefs::GetBool(kArenaDone); }
// Three conditions must hold together: not yet seen, the gate and the finished tutorial agree, and
// the unlocking stage is cleared.
bool ArenaOnboarding::IsIntroPending() { return !IntroDone() && MayIntroduce(Beat::Arena) && IsArenaUnlocked(); }
void ArenaOnboarding::MarkIntroDone() { SaveFlag(kArenaDone); }
void ArenaOnboarding::ResetForTutorialReplay() { Prefs::DeleteKey(kArenaDone); }

bool DungeonOnboarding::IsUnlocked() {
    const auto player = GameServices::Player();
    // Without a profile the dungeon counts as locked.
    return player && DungeonWeeklyRotation::IsUnlocked(*player);
}
bool DungeonOnboarding::IntroDone() { return Prefs::GetBool(DungeonDoneKey()); }
// The done flag is read last, when MayIntroduce has already established that there is a profile.
bool DungeonOnboarding::IsIntroPending() { return MayIntroduce(Beat::Dungeon) && IsUnlocked() && !IntroDone(); }
void DungeonOnboarding::MarkIntroDone() { SaveFlag(DungeonDoneKey()); }
void DungeonOnboarding::ResetForTutorialReplay() { Prefs::DeleteKey(DungeonDoneKey()); }

void DungeonOnboarding::NotifyStageOneSelected() {
    // Once the introduction is marked done below, later taps on stage 1 stop here.
    if (!IsIntroPending()) return;
    if (TutorialPopup::IsAwaitingAction(kStageIntroSequence, StageOneAction)) {
        TutorialPopup::NotifyAction(StageOneAction);
    } else {
        // The player is ahead of the guide, which would cover the preview's buttons.
        TutorialPopup::HideIfSequenceStartsWith(kStageIntroSequence, "goal_met");
    }
    // Reached on both paths: choosing stage 1 completes the lesson whether the guide was waiting
    // for it or the player got there first.
    MarkIntroDone();
}

bool ElementOnboarding::IntroDone() { return Prefs::GetBool(kElementDone); }
bool ElementOnboarding::IsIntroPending() { return !IntroDone() && MayIntroduce(Beat::Elements); }
void ElementOnboarding::MarkIntroDone() { SaveFlag(kElementDone); }
void ElementOnboarding::ResetForTutorialReplay() { Prefs::DeleteKey(kElementDone); }

bool EnergyOnboarding::IntroDone() { return Prefs::GetBool(kEnergyDone); }
bool EnergyOnboarding::IsIntroPending() {
    // MayIntroduce has to stay ahead of the energy check, because it guarantees the profile that
    // is dereferenced there. With the threshold at 10, a player with 9 energy is owed the
    // introduction and one with 10 is not.
    return !IntroDone() && MayIntroduce(Beat::Energy) && GameServices::Player()->energy < EnergyThreshold;
}
void EnergyOnboarding::MarkIntroDone() { SaveFlag(kEnergyDone); }

bool EnergyOnboarding::FirstRefillFree() {
    const auto player = GameServices::Player();
    // Online, the profile alone decides and the local flag is ignored. Offline, or without a
    // profile, the local flag decides.
    if (player && GameServices::IsOnline()) return !player->tutorialEnergyRefillClaimed;
    return Prefs::GetInt(PREF_FIRST_FREE_USED) == 0;
}

void EnergyOnboarding::MarkFirstRefillUsed() {
    // Both records are written, so FirstRefillFree gives the same answer whichever of them it
    // consults next. Without a profile only the local one can be.
    if (const auto player = GameServices::Player()) player->tutorialEnergyRefillClaimed = true;
    SaveFlag(PREF_FIRST_FREE_USED);
}

void EnergyOnboarding::ResetForTutorialReplay() {
    Prefs::DeleteKey(kEnergyDone);
    Prefs::DeleteKey(LEGACY_PREF_INTRO);
}

int RelicBossOnboarding::UnlockLevel() {
    const BossDefinition* boss = BossDatabase::GetById(FirstBossId);
    // A requirement of 0 or less is raised to level 1, and a boss missing from the database falls
    // back to level 10.
    return boss ? std::max(1, boss->requiredPlayerLevel) : 10;
}
bool RelicBossOnboarding::IsUnlocked() {
    const auto player = GameServices::Player();
    // The level itself is enough: with a requirement of 10, a level 10 player is in.
    return player && player->playerLevel >= UnlockLevel();
}
bool RelicBossOnboarding::IntroDone() { return Prefs::GetBool(kRelicBossDone); }
bool RelicBossOnboarding::IsIntroPending() { return !IntroDone() && MayIntroduce(Beat::RelicBoss) && IsUnlocked(); }
void RelicBossOnboarding::MarkIntroDone() { SaveFlag(kRelicBossDone); }
void RelicBossOnboarding::ResetForTutorialReplay() { Prefs::DeleteKey(kRelicBossDone); }

bool ShopOnboarding::IsDone() {
    const auto player = GameServices::Player();
    // Either record is enough, so a claim known only to the profile still counts when the local
    // flag is absent.
    return Prefs::GetBool(kShopDone) || (player && player->shopTutorialChestClaimed);
}

bool ShopOnboarding::IsPending() {
    return !IsDone() && OnboardingGate::Allows(Beat::Shop) && IsTutorialComplete() && HasCleared(UnlockClearKey);
}

// Leaves out the gate that IsPending asks, so the chest stays free even while another beat keeps
// the shop's lesson from showing.
bool ShopOnboarding::IsChestFree() { return !IsDone() && IsTutorialComplete() && HasCleared(UnlockClearKey); }

void ShopOnboarding::NotifyChestClaimed() {
    // Sent on every claim, so a guide waiting for this action can advance whatever the records
    // say.
    TutorialPopup::NotifyAction("shop_chest_claimed");
    if (const auto player = GameServices::Player()) player->shopTutorialChestClaimed = true;
    SaveFlag(kShopDone);
}

// A replay repeats the lessons, never their gifts: a chest taken stays taken on the profile, whichever of the two
// records says so, as the server would never give it twice.
void ShopOnboarding::ResetForTutorialReplay() {
    const auto player = GameServices::Player();
    // Must come before the key is deleted, as IsDone reads that key. Afterwards the profile's
    // claim alone keeps the chest from being free again.
    if (player && IsDone()) player->shopTutorialChestClaimed = true;
    Prefs::DeleteKey(kShopDone);
}

bool SkillOnboarding::IsDone() { return Prefs::GetBool(kSkillDone); }

bool SkillOnboarding::IsPending() {
    // The affordability check comes last because it dereferences the player, whom MayIntroduce has
    // shown to exist. Since it is asked anew each time, the lesson stops being owed if the tomes
    // or gold are spent elsewhere.
    return !IsDone() && Prefs::GetBool(PendingPref) && MayIntroduce(Beat::Skill) &&
           HasAffordableDizaUpgrade(*GameServices::Player());
}

int SkillOnboarding::UltimateSkillIndex(const HeroData* hero) {
    // The cast comes before the subtraction so that an empty list gives -1 instead of wrapping
    // around.
    int index = hero ? static_cast<int>(hero->skills.size()) - 1 : -1;
    while (index >= 0 && !hero->skills[index]) --index;
    // The result is the last filled slot: with four slots and the last one empty, it is 2. A
    // missing hero or a list without skills gives -1.
    return index;
}

bool SkillOnboarding::HasAffordableDizaUpgrade(const PlayerProfile& profile) {
    using namespace SkillUpgradeManager;
    const HeroData* diza = HeroDatabase::GetById(DizaHeroId);
    const int ultimate = UltimateSkillIndex(diza);
    // Also covers a missing hero, since the index is then -1, and so protects the use of the
    // hero's rarity below.
    if (ultimate < 0) return false;
    const int level = profile.GetSkillLevel(DizaHeroId, ultimate);
    const int tomes = GetUpgradeCost(level);
    const ItemCategory tome = NormalizeTomeType(GetRequiredTome(diza->rarity));
    // A tome cost of zero or less means there is no upgrade to offer. Otherwise exact amounts
    // suffice: a cost of 3 tomes is met by holding 3, as long as the gold is there too.
    return tomes > 0 && profile.GetItemCount(ToString(tome)) >= tomes && profile.gold >= GetGoldCost(level);
}

void SkillOnboarding::NotifyUpgradePerformed() {
    TutorialPopup::NotifyAction("skill_upgraded");
    // The popup hears of every upgrade, but the flags change only on the first one.
    if (IsDone()) return;
    Prefs::SetBool(PendingPref, false);
    SaveFlag(kSkillDone);
}

void SkillOnboarding::ResetForTutorialReplay() {
    Prefs::DeleteKey(kSkillDone);
    // Clearing the done flag is not enough, because IsPending also requires this one, which
    // finishing the lesson switched off.
    SaveFlag(PendingPref);
}

}  // namespace qv
