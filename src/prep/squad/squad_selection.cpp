/*
 * Works out which owned heroes the chosen battle admits, holds the party picked from them, and
 * decides whether it may fight and how strong it is. LoadOwnedHeroes must run before RestoreParty,
 * which checks the restored ids against the roster and faction that it sets. In a raid the used
 * heroes are reported separately, through ExcludeRaidUsedHeroes, and leave both the roster and the
 * slots. Block reasons, caption and power are worked out anew from slots and roster on each call.
 */
#include "prep/squad/squad_selection.h"

#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/collections.h"
#include "base/format.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/hero_faction_utility.h"
#include "core/power/arena_power_model_v2.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "events/boss/boss_context.h"
#include "prep/battle_choice.h"
#include "prep/squad/squad_memory.h"
#include "raid/raid_context.h"

namespace qv {
namespace {

// Restored parties may carry either name, so both are accepted.
bool Matches(const OwnedHero& hero, std::string_view id) { return id == hero.data->heroName || id == hero.data->name; }

bool IsFullSquadStage() {
    return BattleChoice::IsCampaignStage() &&
           CampaignContext::SelectedChapter()->chapterNumber == SquadSelection::FULL_SQUAD_CHAPTER &&
           CampaignContext::SelectedStage()->stageNumber == SquadSelection::FULL_SQUAD_STAGE;
}

}  // namespace

void SquadSelection::LoadOwnedHeroes() {
    // Set even when there is no player, since RestoreParty and the faction messages read it later.
    _requiredFaction = BattleChoice::TryGetFactionRestriction();
    _ownedHeroes.clear();
    _arenaOmittedHeroIds.clear();
    const auto player = GameServices::Player();
    if (!player) return;

    for (const OwnedHero& hero : HeroDatabase::ResolveOwnedHeroes(*player)) {
        if (PvPContext::IsActiveMatch() && !ArenaCombatSnapshotContract::SupportsHero(hero.data->name)) {
            // Noted before the hero is skipped, so that RestoreParty can tell which slots lost a
            // hero to the arena.
            AddUnique(_arenaOmittedHeroIds, hero.data->name);
            continue;
        }
        if (_requiredFaction && !hero.data->IsFaction(*_requiredFaction)) continue;
        // A second copy under the same display name is dropped; the first one stays.
        if (!FindHeroById(hero.data->heroName)) _ownedHeroes.push_back(hero);
    }
    // A reload brings every hero back, so the used ones already reported are removed again.
    RemoveRaidUsedHeroes();
}

void SquadSelection::ExcludeRaidUsedHeroes(std::vector<std::string> heroNames) {
    _raidUsedHeroes = std::move(heroNames);
    // Set for an empty list too: the report itself ends the loading state, even if no hero has
    // been used.
    _raidRosterReady = true;
    RemoveRaidUsedHeroes();
}

void SquadSelection::RemoveRaidUsedHeroes() {
    // The slots go first, because the roster is needed to turn an asset name into the display name
    // in the used list. Once the hero is erased, only the raw id would be left to compare.
    for (std::string& id : slots) {
        const OwnedHero* hero = FindHeroById(id);
        if (Contains(_raidUsedHeroes, hero ? hero->data->heroName : id)) id.clear();
    }
    std::erase_if(_ownedHeroes, [&](const OwnedHero& hero) { return Contains(_raidUsedHeroes, hero.data->heroName); });
}

// The result points into the roster, so it must not be kept across a reload or a removal of used
// heroes.
const OwnedHero* SquadSelection::FindHeroById(std::string_view id) const {
    if (id.empty()) return nullptr;
    return FindIf(_ownedHeroes, [&](const OwnedHero& hero) { return Matches(hero, id); });
}

std::vector<std::string> SquadSelection::RosterNames() const {
    std::vector<std::string> names;
    for (const OwnedHero& hero : _ownedHeroes) names.push_back(hero.data->heroName);
    return names;
}

bool SquadSelection::IsRaidRosterLoading() const { return RaidContext::IsActive() && !_raidRosterReady; }

namespace {

// The refused hero that a restored slot names, by its asset name or the name that the picker shows.
const std::string* OmittedHeroNamed(const std::vector<std::string>& omitted, std::string_view id) {
    for (const std::string& name : omitted) {
        // A refused hero is absent from the roster, so its display name has to come from the
        // catalogue.
        const HeroData* hero = HeroDatabase::GetById(name);
        if (name == id || (hero && hero->heroName == id)) return &name;
    }
    return nullptr;
}

}  // namespace

void SquadSelection::RestoreParty() {
    _arenaPrunedHeroIds.clear();
    bool keptFromEarlierRun = false;
    if (CampaignContext::HasPartySelected()) {
        const auto& squad = CampaignContext::SquadHeroIds();
        slots = {CampaignContext::LeaderHeroId(), squad[0], squad[1]};
    } else if (const std::optional<SquadMemory::Slots> kept = SquadMemory::RecallOnce()) {
        slots = *kept;
        // For the rest of the run, as the squad of a battle is, or the next opening would find the slots empty.
        keptFromEarlierRun = true;
    }
    for (std::string& id : slots) {
        // The picker, the battle and the raid go by display name; under its asset name a hero could take a second
        // slot. The catalogue names it even while the roster has yet to arrive, so no later roster finds it otherwise.
        if (const HeroData* hero = HeroDatabase::GetByNameOrId(id)) id = hero->heroName;
        // Only arena and faction battles clear an id that the roster does not know. Elsewhere it
        // keeps its slot, and then SelectedPartySize counts it while Party skips it.
        if (!FindHeroById(id) && (PvPContext::IsActiveMatch() || _requiredFaction)) {
            if (const std::string* refused = OmittedHeroNamed(_arenaOmittedHeroIds, id))
                AddUnique(_arenaPrunedHeroIds, *refused);
            id.clear();
        }
    }
    // Pruning for the arena alone is not written back, so CampaignContext still holds the full
    // party for the next battle.
    if (_requiredFaction || keptFromEarlierRun) StoreParty();
}

void SquadSelection::StoreParty() const { CampaignContext::SetParty(slots[0], slots[1], slots[2]); }

int SquadSelection::SelectedPartySize() const { return Count(FilledSlotIds()); }

bool SquadSelection::IsHeroSelected(std::string_view id) const { return Contains(slots, id); }

// Looks past the leader slot: a squad with only slot 0 empty gives -1.
int SquadSelection::FirstEmptySquadSlot() const { return IsSquadSlotEmpty(1) ? 1 : IsSquadSlotEmpty(2) ? 2 : -1; }

bool SquadSelection::IsSquadSlotEmpty(int slot) const {
    // The range is checked before the index, so -1 or 3 is simply not empty.
    return slot > kLeaderSlot && slot < kSlotCount && slots[slot].empty();
}

std::vector<std::string> SquadSelection::FilledSlotIds() const {
    std::vector<std::string> ids(slots.begin(), slots.end());
    std::erase(ids, "");
    return ids;
}

std::vector<OwnedHero> SquadSelection::Party() const {
    std::vector<OwnedHero> party;
    for (const std::string& id : slots) {
        if (const OwnedHero* hero = FindHeroById(id)) party.push_back(*hero);
    }
    return party;
}

std::vector<std::string> SquadSelection::SelectedHeroAssetIds() const {
    std::vector<std::string> ids;
    for (const OwnedHero& hero : Party()) ids.push_back(hero.data->name);
    return ids;
}

std::string SquadSelection::FullSquadBlockReason() const {
    const auto player = GameServices::Player();
    // A player who owns fewer than three heroes could not fill the squad, and is let through.
    if (!IsFullSquadStage() || !player || Count(player->ownedHeroes) < kSlotCount) return {};
    if (SelectedPartySize() < kSlotCount) return "Frostspire demands a full squad - fill all three slots.";
    // Asked for only when the player owns him, so the rule can be met.
    if (player->OwnsHero(FULL_SQUAD_HERO) && !IsHeroSelected(FULL_SQUAD_HERO)) {
        return "Frostspire demands Cassian - without a healer the squad will not last.";
    }
    return {};
}

std::string SquadSelection::FullSquadButtonLabel() const {
    // Meaningful only while FullSquadBlockReason gives a reason; with three slots filled, that
    // reason can only be the missing hero.
    return SelectedPartySize() < kSlotCount ? "FULL SQUAD REQUIRED" : "CASSIAN REQUIRED";
}

std::string SquadSelection::RaidPartyBlockReason() const {
    if (!RaidContext::IsActive() || !_raidRosterReady) return {};
    // With five unused heroes three are required, with two only two, and with none the check
    // passes.
    if (SelectedPartySize() >= std::min(Count(_ownedHeroes), kSlotCount)) return {};
    return "Raid attempts use a full party while three unused heroes remain.";
}

bool SquadSelection::SelectedPartyMatchesFaction() const {
    // The roster holds no other faction.
    return SelectedPartySize() > 0 && Count(Party()) == SelectedPartySize();
}

std::string SquadSelection::FactionBlockReason() const {
    return _requiredFaction && !SelectedPartyMatchesFaction() ? RefusedPickMessage() : "";
}

std::string SquadSelection::PartyBlockReason() const {
    // All three are evaluated before the loop starts, and their order decides which message is
    // shown.
    for (std::string reason : {FullSquadBlockReason(), RaidPartyBlockReason(), FactionBlockReason()})
        if (!reason.empty()) return reason;
    return {};
}

std::string SquadSelection::RefusedPickMessage() const {
    if (!_requiredFaction) return "That hero is no longer available.";
    return "Only owned " + HeroFactionUtility::GetLeaderTargetName(*_requiredFaction) +
           " heroes can enter this campaign.";
}

std::string SquadSelection::BattleCaption() const {
    // The order matters: until the raid roster is ready RaidPartyBlockReason stays empty, so
    // loading has to be tested first.
    if (IsRaidRosterLoading()) return "LOADING RAID ROSTER";
    if (!HasLeader()) return "SELECT LEADER";
    if (!RaidPartyBlockReason().empty()) return "FULL RAID PARTY";
    if (!FullSquadBlockReason().empty()) return FullSquadButtonLabel();
    if (PvPContext::IsActiveMatch()) return "BATTLE | " + Grouped(TotalSelectedTeamPower()) + " POWER";
    return "BATTLE";
}

// The arena has a power model of its own, which takes asset ids instead of the heroes themselves.
int SquadSelection::TotalSelectedTeamPower() const {
    const auto player = GameServices::Player();
    const std::vector<OwnedHero> party = Party();
    if (!player || party.empty()) return 0;
    return std::max(0, PvPContext::IsActiveMatch()
                           ? ArenaPowerModelV2::ComputeOwnedTeamPower(SelectedHeroAssetIds(), *player)
                           : PowerModel::ComputePartyCP(party, player.get()));
}

// The first rule that applies gives the figure, and 0 stands for no recommendation. The campaign
// rules come after the arena and Relic Boss cases, because they read the selected chapter and
// stage.
int SquadSelection::RecommendedPowerForContext() {
    if (PvPContext::IsActiveMatch()) return 0;
    if (const BossDefinition* boss = BattleChoice::RelicBoss()) {
        return PowerModel::ComputeBossRecommendedCP(*boss, BossContext::SelectedStage());
    }
    if (!BattleChoice::IsCampaignStage()) return 0;

    const ChapterData& chapter = *CampaignContext::SelectedChapter();
    const StageData& stage = *CampaignContext::SelectedStage();
    // Tested before the stage's own figure, which would otherwise be used for the hard tier as
    // well.
    if (BattleChoice::IsHardTier()) {
        return HardCampaignBalance::ComputeReadinessPower(chapter.chapterNumber, stage.stageNumber);
    }
    // A hard dungeon's stage aims at the power that its preview shows, not at that of the story stage whose numbers
    // its waves borrow.
    if (HardDungeonBalance::SupportsChapter(&chapter))
        return HardDungeonBalance::ComputeRecommendedPower(stage.stageNumber);
    if (FactionCampaignProgression::IsAscendantChapter(chapter.chapterNumber)) {
        return FactionCampaignProgression::ComputeRecommendedPower(chapter.chapterNumber, stage.stageNumber);
    }
    // A figure set on the stage wins over the formulas below; 0 or less means it has none.
    if (stage.recommendedPower > 0) return stage.recommendedPower;
    // The formulas use the chapter and stage that the balance is taken from, which can differ from
    // the numbers shown to the player.
    const int balanceChapter = stage.ResolveBalanceChapterNumber(chapter.GameplayChapterNumber());
    return CampaignDifficultyProgression::SupportsChapter(&chapter)
               ? HardCampaignBalance::ComputeNormalCampaignRecommendedPower(balanceChapter, stage.BalanceStageNumber())
               : StageRewardCalculator::ComputeRecommendedPower(balanceChapter, stage.BalanceStageNumber());
}

}  // namespace qv
