// RequestSweep: replays a stage that the player has cleared with three stars, several times at once, with the sweep
// rule of the offline game: the same energy, the same draws and the same grants. Story and hard stages and relic boss
// stages are swept; the weekly dungeon never is. Faction stages, which the device leaves to the service, are swept a
// war order a run, up to four, each run a victory towards the faction's tokens.
#include <algorithm>

#include "battle/rules/stage_data.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/war_orders.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "economy/rules/energy_rules.h"
#include "economy/rules/sweep_rules.h"
#include "events/boss/rules/boss_definition.h"
#include "service/functions/battle_stage.h"
#include "service/functions/function.h"
#include "service/functions/guild_perks.h"
#include "service/functions/level_gain.h"
#include "service/functions/mission_progress.h"
#include "service/functions/ranking_stats.h"
#include "service/functions/trusted_snapshot.h"
#include "service/functions/weekly_event_scores.h"

namespace qv::service {
namespace {

FunctionAnswer Refuse(const FunctionCall& call, std::string_view code, std::string_view message) {
    Json record = RefusalRecord(call.parameter, code, message);
    record.Set("stageId", call.parameter["stageId"]);
    return FunctionAnswer::Result(std::move(record));
}

SweepRules::SweptStage SweptStageOf(const VictoryStage& stage) {
    return {stage.chapter, stage.stage, stage.chapter->chapterNumber, stage.stage->stageNumber, stage.hard};
}

bool MaySweep(const VictoryStage& stage, const PlayerProfile& profile) {
    if (stage.boss) return profile.GetStarsForStage(stage.currentStageId) >= SweepRules::kRequiredStars;
    return SweepRules::CanSweep(SweptStageOf(stage), profile);
}

ServerSweepResult Answer(const SweepRequest& request, const SweepRules::SweepResult& swept) {
    ServerSweepResult answer{.success = true,
                             .requestId = request.requestId,
                             .stageId = request.stageId,
                             .battlesRun = swept.battlesRun,
                             .energySpent = swept.energySpent,
                             .totalGold = swept.totalGold,
                             .totalXp = swept.totalXp,
                             .commonTomesEarned = swept.commonTomesEarned,
                             .rareTomesEarned = swept.rareTomesEarned,
                             .shardsEarned = swept.shardsEarned,
                             .materialsEarned = swept.materialsEarned};
    static_cast<FactionOrderResult&>(answer) = swept;
    return answer;
}

constexpr std::string_view kNoOrders = "not_enough_war_orders";

// What the runs cost and the player lacks, or empty. Only a faction's battles are paid in war orders.
std::string_view Shortage(const BattleStage& stage, int count, PlayerProfile& profile, DateTime now) {
    if (stage.faction) {
        WarOrders::CatchUp(profile, now);
        return profile.factionOrders < count ? kNoOrders : "";
    }
    EnergyRules::Regenerate(profile, now);
    return profile.energy < stage.energyCost * count ? "not_enough_energy" : "";
}

std::optional<SweepRules::SweepResult> Sweep(const BattleStage& stage, int count, PlayerProfile& profile, DateTime now,
                                             const SweepRules::SweepEffects& effects) {
    const VictoryStage& won = stage.victory;
    if (won.boss) return SweepRules::SweepBoss(*won.boss, won.bossStage, count, profile, now, effects);
    if (stage.faction) return SweepRules::SweepFaction(SweptStageOf(won), count, profile, now, effects);
    return SweepRules::Sweep(SweptStageOf(won), count, profile, now, effects);
}

FunctionAnswer RequestSweep(FunctionCall& call) {
    const std::optional<SweepRequest> request = FromJson<SweepRequest>(call.parameter);
    if (!request || request->stageId.empty() || request->count < 1 || request->count > SweepRules::kMaxCount) {
        return Refuse(call, "invalid_request", "Invalid sweep request");
    }
    const std::optional<BattleStage> stage = ResolveBattleStage(request->stageId);
    if (!stage || stage->victory.dungeonStage > 0)
        return Refuse(call, "invalid_stage", "This stage cannot be simulated");
    PlayerProfile& profile = call.profile;
    if (!MaySweep(stage->victory, profile)) {
        return Refuse(call, "not_enough_stars", "Clear this stage with 3 stars to simulate it");
    }
    if (stage->faction && request->count > SweepRules::kMaxFactionCount)
        return Refuse(call, "invalid_request", "Invalid sweep request");
    if (const std::string_view shortage = Shortage(*stage, request->count, profile, call.now); !shortage.empty())
        return Refuse(call, shortage, shortage == kNoOrders ? "Not enough War Orders" : "Not enough Energy");

    LevelGain levels(profile, call.now);
    const GuildPerkBonuses perks = GuildPerksOf(call.store, call.playerId);
    const SweepRules::SweepEffects effects{.addXp = levels.Adder(), .goldBonus = perks.gold, .xpBonus = perks.xp};
    const std::optional<SweepRules::SweepResult> swept = Sweep(*stage, request->count, profile, call.now, effects);
    if (!swept) return Refuse(call, "not_enough_energy", "Not enough Energy");
    // As on the device: a boss sweep clears one stage for the missions, a story sweep one for each run.
    RecordMissionProgress(call, MissionEvent::StageCleared, stage->victory.boss ? 1 : std::max(1, swept->battlesRun));
    RecordMissionProgress(call, MissionEvent::GoldGained, swept->totalGold);
    CreditWeeklyEvents(call, request->stageId, stage->victory.boss, stage->victory.bossStage, swept->battlesRun);
    AdvanceRevision(profile);
    CountRankingVictories(call, stage->victory, swept->battlesRun);
    ServerSweepResult answer = Answer(*request, *swept);
    answer.levelReward = levels.Summary("sweep");
    answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return FunctionAnswer::Result(ToJson(answer));
}

const FunctionRegistration registration{Mutation("RequestSweep", RequestSweep)};

}  // namespace
}  // namespace qv::service
