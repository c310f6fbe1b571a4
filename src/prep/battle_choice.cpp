/*
 * Answers questions about the chosen battle by reading the raid, arena, boss and campaign contexts
 * afresh at each call, with no state of its own. A raid hides a relic boss, and the cost of the
 * current battle is settled in a fixed order: relic boss, faction battle, dungeon, hard tier, then
 * the ordinary price of the chapter.
 */
#include "prep/battle_choice.h"

#include "arena/pvp_context.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "economy/energy_manager.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_context.h"

namespace qv::BattleChoice {
namespace {

// The chapter to price by when CurrentBattleEnergyCost() finds none selected.
constexpr int kFullPriceChapter = 4;

bool IsOtherModeActive() { return RaidContext::IsActive() || PvPContext::IsActiveMatch() || BossContext::IsActive(); }

}  // namespace

const BossDefinition* RelicBoss() {
    return BossContext::IsActive() && !RaidContext::IsActive() ? BossContext::SelectedBoss() : nullptr;
}

bool IsCampaignStage() {
    return !IsOtherModeActive() && CampaignContext::SelectedChapter() && CampaignContext::SelectedStage();
}

// Does not itself look for a raid, arena match or relic boss; a caller to whom that matters tests
// it first, as CurrentBattleEnergyCost() does with RelicBoss().
bool IsHardTier() {
    return CampaignDifficultyProgression::IsHardActive() &&
           CampaignDifficultyProgression::SupportsChapter(CampaignContext::SelectedChapter());
}

bool IsDungeon() { return DungeonWeeklyRotation::IsDungeonChapter(CampaignContext::SelectedChapter()); }

// The chapter's own flag and its number must both say so. Unlike TryGetFactionRestriction(), this
// does not test for other modes.
bool IsFactionBattleSelected() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    return chapter && chapter->restrictToFaction &&
           FactionCampaignProgression::IsFactionChapter(chapter->chapterNumber);
}

std::optional<HeroFactionGroup> TryGetFactionRestriction() {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    if (IsOtherModeActive() || !chapter || !chapter->restrictToFaction) return std::nullopt;
    return chapter->requiredFaction;
}

// Empty when no relic boss is chosen and the rotation has no element to give.
std::optional<Element> BossElement() {
    if (const BossDefinition* boss = RelicBoss()) return boss->element;
    return DungeonWeeklyRotation::TryGetActiveBossElement();
}

int StageEnergyCost(int chapterNumber) {
    // Tested before the hard tier, so a dungeon keeps its flat cost whichever difficulty is
    // active.
    if (IsDungeon()) return DungeonWeeklyRotation::EnergyCost;
    if (IsHardTier()) return HardCampaignBalance::EnergyCost;
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    return EnergyManager::StageCost(chapter ? chapter->GameplayChapterNumber() : chapterNumber);
}

int CurrentBattleEnergyCost() {
    if (const BossDefinition* boss = RelicBoss()) return boss->energyCost;
    // The zero has to be decided here, because StageEnergyCost() knows nothing of faction battles
    // and would charge for the chapter.
    return IsFactionBattleSelected() ? 0 : StageEnergyCost(kFullPriceChapter);
}

}  // namespace qv::BattleChoice
