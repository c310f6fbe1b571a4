// Approving and judging battles. The battle scene, not this backend, writes a victory's rewards to the profile.
#include "app/game_services.h"
#include "arena/rules/arena_combat_snapshot_contract.h"
#include "backend/offline/arena/local_arena_matches.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "backend/offline/local_mock_backend.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "battle/rules/stage_victory.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/rules/stage_position.h"
#include "core/definitions/hero_database.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/energy_manager.h"

namespace qv {
namespace {

// Also the highest number of stars, since a victory earns one for each hero left alive.
constexpr int kMaxSquadSize = 3;
// This and the XP below are reported for a defeat; a victory replaces both.
constexpr int kDefeatGold = 50;
constexpr int kDefeatXp = 25;

bool IsValidFactionSquad(const std::vector<std::string>& heroIds, HeroFactionGroup faction) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || heroIds.empty() || Count(heroIds) > kMaxSquadSize) return false;
    const std::vector<OwnedHero> owned = HeroDatabase::ResolveOwnedHeroes(*profile);
    // Holds the heroes accepted so far. They are compared as resolved heroes and not as ids, so
    // two ids that lead to the same hero count as a duplicate and fail the squad.
    std::vector<const HeroData*> squad;
    return AllOf(heroIds, [&](const std::string& id) {
        const HeroData* hero = HeroDatabase::Resolve(id);
        // The null check has to come first, as the later tests use the hero. Ownership means that
        // an owned entry points to this same hero data.
        return hero && hero->IsFaction(faction) && AddUnique(squad, hero) && FindBy(owned, &OwnedHero::data, hero);
    });
}

// Only faction chapters have conditions: an exact stage id, and a squad of their own faction.
bool MayStart(const BattleSubmission& submission) {
    const std::string& stageId = submission.stageId;
    const size_t dash = stageId.find('-');
    // Reads 12-3 as chapter 12; without a dash or a number in front the chapter is 0. This loose
    // reading just decides whether faction rules apply.
    const int chapter = dash == std::string::npos ? 0 : ParseInt(stageId.substr(0, dash)).value_or(0);
    const std::optional<HeroFactionGroup> faction = FactionCampaignProgression::TryGetRequiredFaction(chapter);
    if (!faction) return true;
    // For a faction chapter the id must now parse in full, and its stage must lie between 1 and
    // StagesPerArea.
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    return position && position->stage >= 1 && position->stage <= FactionCampaignProgression::StagesPerArea &&
           IsValidFactionSquad(submission.heroInstanceIds, *faction);
}

// Hard and dungeon battles record their progress under an id of their own.
bool IsFirstClear(const BattleSubmission& submission, bool isHard) {
    // Must be asked before the victory is written to the profile, or the stage would already have
    // its stars. Either stars or an entry in clearedStages is enough to rule out a first clear.
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    std::string key = OrElse(submission.analyticsGameplayStageId, submission.stageId);
    // Without a progression id the key chosen above stays in use.
    if (isHard || submission.analyticsDungeonChapter) key = OrElse(submission.analyticsProgressionStageId, key);
    return profile && !key.empty() && profile->GetStarsForStage(key) < 1 && !Contains(profile->clearedStages, key);
}

int EnergySpent(int chapter, bool isHard) {
    if (isHard) return HardCampaignBalance::EnergyCost;
    // A chapter outside the campaign costs 0, and RecordExpedition ignores anything below 1, so
    // such battles add nothing to the event.
    return chapter >= 1 && chapter <= HardCampaignBalance::ChapterCount ? EnergyManager::StageCost(chapter) : 0;
}

}  // namespace

Task<bool> LocalMockBackend::BeginBattle(std::shared_ptr<BattleSubmission> submission) {
    if (!submission) return FromResult(false);
    // Arena battles are approved by the arena's own Begin and leave _battleTicket as it was.
    if (submission->stageId.starts_with(ArenaCombatSnapshotContract::kStagePrefix)) {
        const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
        return FromResult(profile && ArenaOf(*profile).Begin(*profile, *submission));
    }
    if (!MayStart(*submission)) return FromResult(false);
    // A new ticket for each approval. It is later the source id of the expedition score, where a
    // ticket used before would score nothing.
    submission->ticket = _battleTicket = "local-" + Guid::New();
    return FromResult(true);
}

Task<BattleResult> LocalMockBackend::SubmitBattleResult(std::shared_ptr<BattleSubmission> submission) {
    if (!submission) return FromResult(BattleResult{});
    // The result comes in a new submission, which knows nothing of the approval.
    if (submission->ticket.empty()) submission->ticket = _battleTicket;

    const std::string& stageId = submission->stageId;
    // Whether this parses is the hard flag for the rest of the method: it selects the progress key
    // and the energy cost.
    const std::optional<StagePosition> hard = CampaignDifficultyProgression::TryParseHardBattleStageId(stageId);
    StagePosition position = LooseStagePosition(stageId);
    BattleResult result{
        .success = true, .validated = true, .stageId = stageId, .goldEarned = kDefeatGold, .xpEarned = kDefeatXp};
    if (submission->victory) {
        const JudgedVictory judged = JudgeVictory(stageId);
        // The judged position replaces the loosely read one, so the energy below is counted for
        // the same stage as the rewards.
        position = judged.priced;
        result.goldEarned = judged.gold;
        result.xpEarned = judged.xp;
        result.tutorialAdvanceToStep = judged.tutorialAdvanceToStep;
        // A victory gives at least one star: 0 living heroes count as 1, 2 stay 2, and 5 would be
        // cut to 3.
        result.starsEarned = Clamp(submission->livingHeroes, 1, kMaxSquadSize);
        result.firstClear = IsFirstClear(*submission, hard.has_value());
    }
    // Runs after a defeat as well as a victory. With the ticket as source, sending the same result
    // twice scores once, and a battle without a ticket does not score.
    LocalLimitedProgressEventState::RecordExpedition(_playerId, submission->ticket,
                                                     EnergySpent(position.chapter, hard.has_value()));
    return FromResult(std::move(result));
}

}  // namespace qv
