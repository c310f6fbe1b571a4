/*
 * Plays the story with an account that grows from what its battles pay. ClearChapter drives it:
 * Play fights a stage, Collect books the pay of a victory, and Spend turns gold into hero levels
 * first and armour second. The squad's profile carries gold, gear and levels from one call to the
 * next.
 */
#include "balance/new_player.h"

#include "balance/encounter.h"
#include "base/collections.h"
#include "base/random.h"
#include "battle/rules/stage_reward_calculator.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/player_level_manager.h"

namespace qv::balance {
namespace {

constexpr int kStages = HardCampaignBalance::StagesPerChapter;
constexpr int kFirstClearXp = 100;
constexpr int kMostAttempts = 30;
// Who joins after which stage of the first chapter.
constexpr std::pair<int, const char*> kRecruits[] = {{3, "Warrior_01"}, {5, "Support_01"}};

// The lowest piece that can be paid for.
const OwnedGearData* NextArmourUpgrade(const PlayerProfile& profile) {
    // Stays null when no armour can be paid for, which ends the loop in Spend. Of equal levels the
    // first wins: among 3, 2 and 2, the second piece.
    const OwnedGearData* next = nullptr;
    for (const OwnedGearData& piece : profile.ownedGear) {
        if (piece.slot == GearSlot::Weapon || !GearUpgradeManager::CanAfford(profile, piece)) continue;
        if (!next || piece.level < next->level) next = &piece;
    }
    return next;
}

}  // namespace

NewPlayer::NewPlayer(std::uint64_t seed) : _seed(seed) {
    // Before the recruit, whose starter gear is rolled from this generator.
    Random::Seed(seed);
    _squad.Recruit("Archer_01");
}

bool NewPlayer::Play(int chapter, int stage) {
    // The battle count makes each retry a new fight: seed 7 gives 7001, then 7002.
    const auto outcome = Encounter::OfStory(chapter, stage).Fight(_squad, _seed * 1000 + ++_effort.battles);
    _effort.seconds += outcome.seconds;
    _effort.defeats += !outcome.victory;
    if (outcome.victory) Collect(chapter, stage);
    return outcome.victory;
}

bool NewPlayer::ClearChapter(int chapter) {
    for (int stage = 1; stage <= kStages; ++stage) {
        for (int attempts = 1; !Play(chapter, stage); ++attempts) {
            // The 30th defeat at one stage gives up, before another replay.
            if (attempts == kMostAttempts) return false;
            if (stage > 1) Play(chapter, stage - 1);
            if (stage == 1 && chapter > 1) Play(chapter - 1, kStages);
            Spend();
        }
        Spend();
    }
    return true;
}

bool NewPlayer::CanUpgradeArmour() const { return NextArmourUpgrade(_squad.Profile()); }

void NewPlayer::Collect(int chapter, int stage) {
    PlayerProfile& profile = _squad.Profile();
    const std::string stageId = fmt::format("{}-{}", chapter, stage);
    // Asked before the progress is recorded, or a first clear would pass for a replay and lose its
    // extra XP and recruit.
    const bool firstClear = !profile.IsStageCleared(stageId);
    profile.ApplyVerifiedStageProgress(stageId, 1);

    const auto pay = StageRewardCalculator::Compute(chapter, stage);
    profile.gold += pay.gold;
    for (const auto& drop : pay.materialDrops) profile.AddItem(ToString(drop.category), drop.amount);
    PlayerLevelManager::AddProjectedXp(pay.xp + (firstClear ? kFirstClearXp : 0), false);
    for (const auto& [afterStage, heroId] : kRecruits) {
        if (firstClear && chapter == 1 && stage == afterStage) _squad.Recruit(heroId);
    }
}

void NewPlayer::Spend() {
    PlayerProfile& profile = _squad.Profile();
    while (true) {
        OwnedHeroData& lowest = *std::ranges::min_element(profile.ownedHeroes, {}, &OwnedHeroData::level);
        const int cost = OptimisticUpgradeCoordinator::GetHeroLevelGoldCost(lowest.level);
        // With the lowest hero at the player's level, no other has room to grow either.
        if (lowest.level >= profile.playerLevel || profile.gold < cost) break;
        profile.gold -= cost;
        ++lowest.level;
    }
    while (const OwnedGearData* piece = NextArmourUpgrade(profile)) {
        // A refused piece would be picked again without end.
        if (!GearUpgradeManager::TryUpgrade(profile, *piece)) break;
    }
}

}  // namespace qv::balance
