// BeginBattle and SubmitBattleResult: a battle that can earn rewards is approved before it starts, and its result is
// judged against that approval. The approval charges the stage's energy and is a ticket for one stage and one squad;
// the result of that ticket settles the battle whatever its outcome, so that a lost or abandoned battle frees the
// player's next start. A victory is the service's own: it plays the fight again from the seed and the squad that the
// start froze and the commands that the game sent, and pays what the offline game pays for the run's outcome. A weekly
// dungeon's battle is named for its rotation week and costs nothing; a faction battle costs no energy, is fought by the
// faction's own heroes, and spends a war order only when it is won.
#include "base/collections.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/rules/energy_rules.h"
#include "events/boss/rules/boss_definition.h"
#include "service/functions/arena_matches.h"
#include "service/functions/battle_pass.h"
#include "service/functions/battle_stage.h"
#include "service/functions/battle_tickets.h"
#include "service/functions/fight_verdicts.h"
#include "service/functions/frozen_fights.h"
#include "service/functions/function.h"
#include "service/functions/guild_perks.h"
#include "service/functions/level_gain.h"
#include "service/functions/limited_event_scores.h"
#include "service/functions/mission_progress.h"
#include "service/functions/ranking_stats.h"
#include "service/functions/server_clock_state.h"
#include "service/functions/trusted_snapshot.h"
#include "service/functions/verdict_tally.h"
#include "service/functions/weekly_event_scores.h"
#include "tutorial/rules/tutorial_steps.h"

namespace qv::service {
namespace {

constexpr size_t kMaxSquadSize = 3;
constexpr std::string_view kArenaPrefix = "PvP_";

FunctionAnswer Refuse(const FunctionCall& call, std::string_view code, std::string_view message) {
    Json record = RefusalRecord(call.parameter, code, message);
    record.Set("stageId", call.parameter["stageId"]);
    return FunctionAnswer::Result(std::move(record));
}

// Every hero once, each of them the player's own, and of the faction when the stage names one.
bool IsOwnedSquad(const PlayerProfile& profile, const std::vector<std::string>& squad,
                  std::optional<HeroFactionGroup> faction) {
    if (squad.empty() || squad.size() > kMaxSquadSize) return false;
    const std::vector<OwnedHero> owned = HeroDatabase::ResolveOwnedHeroes(profile);
    std::vector<const HeroData*> seen;
    return AllOf(squad, [&](const std::string& id) {
        const HeroData* hero = HeroDatabase::Resolve(id);
        return hero && (!faction || hero->IsFaction(*faction)) && AddUnique(seen, hero) &&
               FindBy(owned, &OwnedHero::data, hero);
    });
}

// A faction battle's approval shows the shared war orders; none is held back for it, since only a victory spends one.
void AddWarOrders(Json& approval, const PlayerProfile& profile) {
    approval.Set("factionOrders", profile.factionOrders);
    approval.Set("maxFactionOrders", profile.maxFactionOrders);
    approval.Set("factionOrderRegenSeconds", profile.factionOrderRegenSeconds);
    approval.Set("nextFactionOrderUtc", profile.nextFactionOrderUtc);
    approval.Set("factionCampaignEnabled", profile.factionCampaignEnabled);
    approval.Set("factionOrderReserved", false);
}

Json Approval(const OpenBattle& battle, const PlayerProfile& profile) {
    Json approval = Json::Object({{"success", true},
                                  {"ticket", battle.ticket},
                                  {"stageId", battle.stageId},
                                  {"battlePlausibilitySchemaVersion", 1},
                                  {"serverPartySnapshotId", battle.partySnapshotId},
                                  {"fightSeed", battle.fightSeed},
                                  {"energy", profile.energy},
                                  {"maxEnergy", profile.maxEnergy},
                                  {"lastEnergyRegenUtc", profile.lastEnergyRegenUtc}});
    const std::optional<BattleStage> stage = ResolveBattleStage(battle.stageId);
    if (stage && stage->faction) AddWarOrders(approval, profile);
    return approval;
}

FunctionAnswer BeginBattle(FunctionCall& call) {
    const std::optional<BattleSubmission> submission = FromJson<BattleSubmission>(call.parameter);
    if (!submission || submission->stageId.empty()) return Refuse(call, "invalid_request", "No battle was selected");
    const std::string& stageId = submission->stageId;
    if (stageId.starts_with(kArenaPrefix)) return BeginArenaBattle(call, *submission);
    const std::optional<BattleStage> stage = ResolveBattleStage(stageId);
    if (!stage) return Refuse(call, "invalid_stage", "This stage cannot be fought");
    // Judged on the profile brought to the service's clock, which a refusal leaves as it was.
    PlayerProfile profile = call.profile;
    CatchUpOnServerClock(profile, call.now);
    if (stage->dungeonWeek >= 0 && stage->dungeonWeek != profile.trustedDungeonProgressWeek)
        return Refuse(call, "dungeon_rotation_ended", "The dungeon's week has ended");
    if (!IsBattleStageOpen(*stage, profile))
        return Refuse(call, "stage_locked", "Clear the stages before this one first");
    if (!IsOwnedSquad(profile, submission->heroInstanceIds, stage->faction))
        return Refuse(call, "invalid_team", "Choose your own heroes");

    // The same start again, after an answer that never arrived, is the battle already paid for.
    const std::optional<OpenBattle> open = LoadOpenBattle(call.store, call.playerId);
    if (open && open->IsRepeatOf(stageId, submission->heroInstanceIds, call.now)) {
        return FunctionAnswer::Result(Approval(*open, profile));
    }
    // The tutorial's first battle is paid by no squad screen on the device, so it costs nothing here either.
    const int energyCost = TutorialState::IsOwedFirstBattle(profile, stageId) ? 0 : stage->energyCost;
    if (!EnergyRules::TrySpend(profile, energyCost, call.now)) {
        return Refuse(call, "not_enough_energy", "Not enough Energy");
    }
    const OpenBattle battle{.ticket = NewOpaqueId(),
                            .stageId = stageId,
                            .squad = submission->heroInstanceIds,
                            .partySnapshotId = PartySnapshotId(stageId, submission->heroInstanceIds),
                            .issuedMs = call.now.UnixMilliseconds(),
                            .energySpent = energyCost,
                            .fightSeed = NewFightSeed()};
    SaveOpenBattle(call.store, call.playerId, battle);
    SaveFrozenFight(call.store, kStageFights, call.playerId,
                    FreezeFight(profile, battle.ticket, battle.fightSeed, battle.squad));
    AdvanceRevision(profile);
    call.profile = std::move(profile);
    return FunctionAnswer::Result(Approval(battle, call.profile));
}

// The checks that a result must pass against its approval; empty when it passes.
std::string_view ImpossibleResult(const BattleSubmission& result, const OpenBattle& battle) {
    if (result.stageId != battle.stageId) return "request_mismatch";
    if (!result.serverPartySnapshotId.empty() && result.serverPartySnapshotId != battle.partySnapshotId) {
        return "request_mismatch";
    }
    if (result.heroInstanceIds != battle.squad) return "invalid_team";
    const int squadSize = static_cast<int>(battle.squad.size());
    if (result.victory && (result.livingHeroes < 1 || result.livingHeroes > squadSize || result.turnsTaken < 1)) {
        return "invalid_victory";
    }
    if (result.livingHeroes < 0 || result.livingHeroes > squadSize || result.turnsTaken < 0 ||
        result.clientElapsedMs < 0) {
        return "invalid_telemetry";
    }
    return "";
}

Json Settled(BattleResult result, const PlayerProfile& profile, DateTime now) {
    result.success = result.validated = true;
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, now));
    return ToJson(result);
}

// A won battle counts as the device counts it offline: a battle won, a stage cleared unless it was a boss's or a
// dungeon's, the gold it paid, and the pass's experience up to the day's cap.
void CountVictory(FunctionCall& call, const VictoryStage& stage, int gold) {
    RecordMissionProgress(call, MissionEvent::BattleWon, 1);
    if (!stage.boss && !stage.dungeonStage) RecordMissionProgress(call, MissionEvent::StageCleared, 1);
    RecordMissionProgress(call, MissionEvent::GoldGained, gold);
    CreditBattlePassWin(call);
}

BattleResult SettleVictory(FunctionCall& call, const FightVerdict& run, const OpenBattle& battle) {
    PlayerProfile& profile = call.profile;
    const std::optional<BattleStage> stage = ResolveBattleStage(battle.stageId);
    // A dungeon's stage is judged under its plain id, as the device's backend judges it.
    const JudgedVictory judged =
        JudgeVictory(stage && stage->victory.dungeonStage ? stage->victory.currentStageId : battle.stageId);
    BattleResult answer{.success = true,
                        .stageId = battle.stageId,
                        .tutorialAdvanceToStep = judged.tutorialAdvanceToStep,
                        .goldEarned = judged.gold,
                        .xpEarned = judged.xp};
    if (!stage) return answer;
    const StageVictory victory(profile, stage->victory, run.livingHeroes, static_cast<int>(battle.squad.size()));
    LevelGain levels(profile, call.now);
    const GuildPerkBonuses perks = GuildPerksOf(call.store, call.playerId);
    const VictoryEffects effects{.addXp = levels.Adder(), .goldBonus = perks.gold, .xpBonus = perks.xp};
    const BattlePayout payout = victory.Settle(answer, effects, call.now);
    answer.starsEarned = payout.starsEarned;
    answer.goldEarned = payout.goldEarned;
    answer.xpEarned = payout.xpEarned - TotalDisplayedBattleXp(0, victory.FirstClear(), stage->victory.boss);
    answer.levelReward = levels.Summary("battle");
    CatchUpOnServerClock(profile, call.now);
    CountRankingVictories(call, stage->victory, 1);
    CreditWeeklyEvents(call, battle.stageId, stage->victory.boss, stage->victory.bossStage, 1);
    CountVictory(call, stage->victory, payout.goldEarned);
    return answer;
}

// The verdict is kept with the ticket, so that a result sent again (after a lost answer, or from the journal at the
// next start of the game) gets the same verdict and nothing more, whatever else changed in its body.
FunctionAnswer Settle(FunctionCall& call, OpenBattle& battle, Json verdict) {
    SettleOpenBattle(call.store, call.playerId, battle, verdict.Dump());
    return FunctionAnswer::Result(std::move(verdict));
}

FunctionAnswer Replayed(const FunctionCall& call, const OpenBattle& battle) {
    Json verdict = Json::Parse(VerdictOf(call.store, call.playerId, battle)).value_or(Json::Object());
    verdict.Set("alreadyProcessed", true);
    return FunctionAnswer::Result(std::move(verdict));
}

Json Expired(OpenBattle& battle, PlayerProfile& profile, DateTime now) {
    profile.energy += battle.energySpent;
    BattleResult expired{.stageId = battle.stageId,
                         .energyRefunded = battle.energySpent > 0,
                         .errorCode = "ticket_expired",
                         .errorMessage = "The battle expired, so its energy was restored"};
    expired.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, now));
    return ToJson(expired);
}

FightSetup SetupOf(const OpenBattle& battle, const FrozenFight& fight, const std::string& playerId) {
    const std::optional<BattleStage> stage = ResolveBattleStage(battle.stageId);
    const BossDefinition* boss = stage ? stage->victory.boss : nullptr;
    FightSetup setup = FrozenSetup(boss ? FightKind::RelicBoss : FightKind::Stage, fight, playerId);
    setup.stageId = battle.stageId;
    if (boss) {
        setup.relicBossId = boss->bossId;
        setup.relicBossStage = stage->victory.bossStage;
    }
    return setup;
}

// The fight of a claimed victory, played again from what its start froze. A ticket issued before starts froze
// anything is played from the player as they are now.
FightDecision PlayTheFight(Transaction& store, const std::string& playerId, const PlayerProfile* profile,
                           const OpenBattle& battle, const FightLog& log) {
    std::optional<FightSetup> setup = StageFightSetup(store, playerId, battle.ticket);
    if (!setup && profile) {
        setup = SetupOf(battle, FreezeFight(*profile, battle.ticket, battle.fightSeed, battle.squad), playerId);
    }
    if (!setup) return {battle.ticket, {.logAgrees = false}};
    return {battle.ticket, PlayFightAgain(*setup, log)};
}

// Before the player is locked: the run of the fight whose victory a result claims. A ticket that froze nothing is
// played by the locked run, from the player as they are.
AheadWork PlayAhead(Transaction& committed, const std::string& playerId, const Json& parameter, DateTime) {
    std::optional<BattleSubmission> result = FromJson<BattleSubmission>(parameter);
    if (!result || !result->victory || result->ticket.empty()) return {};
    const std::optional<OpenBattle> battle = LoadOpenBattle(committed, playerId);
    if (!battle || battle->ticket != result->ticket || battle->IsSettled()) return {};
    std::optional<FightSetup> setup = StageFightSetup(committed, playerId, result->ticket);
    if (!setup) return {};
    return PlayLater(result->ticket, std::move(*setup), std::move(result->fightLog));
}

// Where the game's report and the service's run part: empty when they agree.
std::string_view Disagreement(const BattleSubmission& result, const FightVerdict& run) {
    if (!run.logAgrees) return "battle_integrity_review";
    if (!run.victory) return "invalid_victory";
    if (run.livingHeroes != result.livingHeroes || run.actions != result.turnsTaken) return "battle_integrity_review";
    return "";
}

// What the game reported of a victory, for the line of its refusal.
std::string Reported(const BattleSubmission& result) {
    return fmt::format("reported {} standing after {} actions", result.livingHeroes, result.turnsTaken);
}

FunctionAnswer TooEarly(const FunctionCall& call, int64_t waitMs) {
    Json refusal = Refuse(call, "battle_result_too_early", "The battle's result came before it could be played").result;
    refusal.Set("retryAfterMs", static_cast<int64_t>(std::min<int64_t>(waitMs, INT32_MAX)));
    return FunctionAnswer::Result(std::move(refusal));
}

FunctionAnswer SubmitBattleResult(FunctionCall& call) {
    const std::optional<BattleSubmission> result = FromJson<BattleSubmission>(call.parameter);
    if (!result) return Refuse(call, "schema_mismatch", "The battle result could not be read");
    if (result->ticket.empty()) return Refuse(call, "missing_ticket", "Missing verified battle ticket");
    std::optional<OpenBattle> battle = LoadOpenBattle(call.store, call.playerId);
    if (!battle || battle->ticket != result->ticket) return Refuse(call, "invalid_ticket", "This battle is not open");
    if (battle->IsSettled()) return Replayed(call, *battle);

    PlayerProfile& profile = call.profile;
    CatchUpOnServerClock(profile, call.now);
    if (battle->IsExpired(call.now)) {
        CountFightVerdict(call, JudgedFight::Stage, "ticket_expired");
        AdvanceRevision(profile);
        return Settle(call, *battle, Expired(*battle, profile, call.now));
    }
    // A refused result settles its battle too: that ticket can settle nothing more, and the next start is a new one.
    if (const std::string_view fault = ImpossibleResult(*result, *battle); !fault.empty()) {
        if (result->victory) {
            NoteRefusedClaim(call, JudgedFight::Stage, battle->stageId, fault, Reported(*result));
        } else {
            CountFightVerdict(call, JudgedFight::Stage, fault);
        }
        Json refusal = Refuse(call, fault, "This result does not belong to the battle that was approved").result;
        return Settle(call, *battle, std::move(refusal));
    }
    if (!result->victory) {
        AdvanceRevision(profile);
        CreditLimitedEvents(call, battle->ticket, battle->energySpent);
        return Settle(call, *battle, Settled({.stageId = battle->stageId}, profile, call.now));
    }
    const FightDecision* ahead = std::any_cast<FightDecision>(&call.ahead);
    const FightDecision decided = ahead && ahead->ticket == battle->ticket
                                      ? *ahead
                                      : PlayTheFight(call.store, call.playerId, &profile, *battle, result->fightLog);
    if (const std::string_view fault = Disagreement(*result, decided.run); !fault.empty()) {
        NoteRefusedClaim(call, JudgedFight::Stage, battle->stageId, fault,
                         Reported(*result) + "; " + RunSummary(decided.run));
        Json refusal = Refuse(call, fault, "The service's run of this battle does not agree with its result").result;
        return Settle(call, *battle, std::move(refusal));
    }
    // Sooner than the fight could be played: the game sends it again after the wait, with the same ticket.
    if (const int64_t waitMs = MillisecondsTooEarly(decided.run, battle->issuedMs, call.now); waitMs > 0) {
        CountFightVerdict(call, JudgedFight::Stage, "battle_result_too_early");
        return TooEarly(call, waitMs);
    }
    CountFightVerdict(call, JudgedFight::Stage, "paid");
    AdvanceRevision(profile);
    CreditLimitedEvents(call, battle->ticket, battle->energySpent);
    return Settle(call, *battle, Settled(SettleVictory(call, decided.run, *battle), profile, call.now));
}

}  // namespace

std::optional<FightSetup> StageFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket) {
    const std::optional<OpenBattle> battle = LoadOpenBattle(store, playerId);
    const std::optional<FrozenFight> fight = LoadFrozenFight(store, kStageFights, playerId, ticket);
    if (!battle || battle->ticket != ticket || !fight) return std::nullopt;
    return SetupOf(*battle, *fight, playerId);
}

namespace {

const FunctionRegistration begin{Read("BeginBattle", BeginBattle)};
// A result is known by its ticket, and the ticket's row keeps its verdict: the frame stores no answer of its own.
const FunctionRegistration submit{WithAhead(Read("SubmitBattleResult", SubmitBattleResult), PlayAhead)};

}  // namespace
}  // namespace qv::service
