/*
 * Assembles everything a preview displays, from the title to the energy cost, for a stage by way
 * of PreviewedStage or directly for a relic boss. GuidanceFor() may add a hint, whose text becomes
 * the header and whose id is kept in the preview. That id is later handed to PreviewGuidance,
 * which sends an analytics event when the preview is shown or the battle starts, and does nothing
 * for an empty id.
 */
#include "prep/preview/reward_preview.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_numbering.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/power_model.h"
#include "core/power/progression_advisor.h"
#include "core/profile/player_profile.h"
#include "economy/rules/sweep_rules.h"
#include "events/boss/rules/boss_definition.h"
#include "prep/battle_choice.h"
#include "prep/prep_display.h"
#include "prep/preview/reward_boxes.h"

namespace qv {
namespace {

using namespace PrepDisplay;
using Kind = PreviewedStage::Kind;

constexpr const char* kSuggestedPower = "SUGGESTED POWER";
constexpr int kRecruitShards = 15;  // what a victory of chapter 1 gives a hero that joins there

// Both fields are empty when a stage has no hint; the id then also turns tracking off.
struct Guidance {
    std::string id;
    std::string text;
};

// Prints the recommended power and colours it by the best party the player could field from owned
// heroes, not by the squad now chosen.
std::string BuildSuggestedPowerLine(std::string_view caption, int recommended) {
    const int power = StageRewardCalculator::ComputeBestOwnedPartyPower();
    return fmt::format(
        "<size=84%><cspace=0.12em><color=#C9B37E>{}</color></cspace></size>\n<size=165%><b>{}</b></size>", caption,
        ReadinessFigure(recommended, power, recommended));
}

std::string TitleOf(const PreviewedStage& stage) {
    std::string suffix;
    // Falls back to a coloured word when the font cannot draw the star.
    if (stage.rewards.isBoss) suffix = CanDraw(U'★') ? "  ★ BOSS ★" : "  <color=#FFD060>BOSS</color>";
    // Dungeons show the bare stage number; the other kinds go through StageNumbering, so the title
    // may differ from StageId().
    if (stage.kind == Kind::Dungeon) return fmt::format("DUNGEON STAGE {}{}", stage.stageNum, suffix);
    return fmt::format("{}{}{}", stage.kind == Kind::Hard ? "HARD STAGE " : "STAGE ",
                       StageNumbering::ForPlayer(stage.chapterNum, stage.stageNum), suffix);
}

// With 10 shards for the first clear and 2 a day, an uncompleted stage promises +10 and then +2 on
// each day's first win, and a completed one only the +2. Without a daily amount the second part is
// dropped, and after completion the header says the shards are claimed.
std::string HardShardHeader(const HardCampaignBalance::HeroShardReward& reward, bool completed) {
    const std::string hero = ToUpper(reward.HeroName);
    if (completed) {
        if (reward.DailyAmount < 1) return "FIRST-CLEAR HERO SHARDS CLAIMED";
        return fmt::format("FIRST WIN EACH UTC DAY: +{} {} SHARDS", reward.DailyAmount, hero);
    }
    std::string text = fmt::format("FIRST CLEAR: +{} {} SHARDS", reward.FirstClearAmount, hero);
    if (reward.DailyAmount > 0) text += fmt::format("  •  THEN +{} ON THE FIRST WIN EACH UTC DAY", reward.DailyAmount);
    return text;
}

// The first match wins. Hints that depend on the player are skipped when there is no profile.
Guidance GuidanceFor(const PreviewedStage& stage) {
    const auto reward = HardCampaignBalance::TryGetHeroShardReward(stage.chapterNum, stage.stageNum);
    // Has to come first: StageId() ignores the tier, so a hard 1-3 with a shard reward would
    // otherwise get the hint meant for the normal stage.
    if (stage.kind == Kind::Hard && reward) {
        return {fmt::format("hard_campaign_shard_{}_{}", stage.chapterNum, stage.stageNum),
                HardShardHeader(*reward, stage.IsHardCompleted())};
    }
    const auto player = GameServices::Player();
    const std::string id = stage.StageId();
    // Depends on owning the hero, not on having cleared the stage.
    if (id == "1-3" && player && !player->OwnsHero(HeroShardEconomy::DEDADEV)) {
        return {"stage_1_3_recruit_dedadev", "FIRST-CLEAR REWARD: RECRUIT DEDADEV (15 SHARDS)"};
    }
    // Also disappears once the player holds 15 shards of the hero, even if the hero has not joined
    // yet.
    if (id == "1-5" && player && !player->OwnsHero(HeroShardEconomy::CASSIAN) &&
        player->GetShardCount(HeroShardEconomy::CASSIAN) < kRecruitShards) {
        return {"stage_1_5_recruit_cassian", "FIRST-CLEAR REWARD: RECRUIT CASSIAN (15 SHARDS)"};
    }
    if (id == "1-10" && player && !player->IsStageCleared(id)) {
        return {"stage_1_10_first_squad_boss", "FIRST SQUAD BOSS: BRING 3 HEROES"};
    }
    // Shown at each preview, whatever the player has done.
    if (id == "2-10") return {"stage_2_10_frostspire", "FROSTSPIRE: DEFENSIVE GEAR HELPS MOST"};
    return {};
}

// Empty for dungeons. Hard stages use the key of their tier, which keeps them apart from the
// normal stage with the same numbers.
std::string SweepStageIdOf(const PreviewedStage& stage) {
    if (stage.kind == Kind::Dungeon) return {};
    if (stage.kind != Kind::Hard) return stage.StageId();
    return CampaignDifficultyProgression::GetStageKey(ContentDifficultyTier::Tier2, stage.chapterNum, stage.stageNum);
}

// Works the figure out again from the live selection, as TrackBattle() is given the guidance id
// but not the preview. The hard tier uses the readiness power, chapters that support tiers the
// normal-campaign formula, and the rest the general one.
int RecommendedPowerAtBattle(const StageData& stage, int chapterNum, int stageNum) {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // The dereference relies on IsHardTier() being true only with a chapter selected.
    if (BattleChoice::IsHardTier()) return HardCampaignBalance::ComputeReadinessPower(chapter->chapterNumber, stageNum);
    const int balanceChapter = stage.ResolveBalanceChapterNumber(chapterNum);
    return CampaignDifficultyProgression::SupportsChapter(chapter)
               ? HardCampaignBalance::ComputeNormalCampaignRecommendedPower(balanceChapter, stage.BalanceStageNumber())
               : StageRewardCalculator::ComputeRecommendedPower(balanceChapter, stage.BalanceStageNumber());
}

// One shape for both events, which differ in their names and in what counts as underpowered. The
// test is a plain function pointer, so the events can be constants.
struct GuidanceEvent {
    const char* action;
    const char* scope;
    bool (*isUnderpowered)(int power, int recommended);

    // The player's power is measured at the moment of the event. A power of 0 means unknown and is
    // not reported as underpowered.
    void Track(const std::string& guidanceId, int chapterNum, int stageNum, int recommended) const {
        const int power = StageRewardCalculator::ComputeBestOwnedPartyPower();
        AnalyticsTracker::Track("progression_guidance",
                                {{"action", action},
                                 {"guide_id", guidanceId},
                                 {"stage_id", fmt::format("{}-{}", chapterNum, stageNum)},
                                 {"chapter", chapterNum},
                                 {"stage", stageNum},
                                 {"player_cp", power},
                                 {"recommended_cp", recommended},
                                 {"underpowered", power > 0 && isUnderpowered(power, recommended)},
                                 {"event_scope", scope}});
    }
};

constexpr GuidanceEvent kPreviewed{"previewed", "popup_open", &ProgressionAdvisor::IsUnderPowered};
// Stricter than the preview's test: any shortfall counts, so 999 against 1000 is underpowered
// here, while the advisor decides for kPreviewed.
constexpr GuidanceEvent kBattle{"battle", "battle_attempt", [](int power, int wanted) { return power < wanted; }};

}  // namespace

// The PreviewedStage must be built first, since the kind it settles on steers the title, power,
// hint, cost and sweep id below.
RewardPreview RewardPreview::ForStage(const StageData* data, int chapterNum, int stageNum) {
    const PreviewedStage stage(data, chapterNum, stageNum);
    const bool hard = stage.kind == Kind::Hard;
    const Guidance guidance = GuidanceFor(stage);

    RewardPreview preview;
    preview.title = TitleOf(stage);
    // A hard stage shows its readiness power in place of the figure in the rewards, which was
    // computed without regard to the tier.
    preview.recommendedPower =
        hard ? HardCampaignBalance::ComputeReadinessPower(chapterNum, stageNum) : stage.rewards.recommendedPower;
    preview.powerLine = BuildSuggestedPowerLine(hard ? "POWER TARGET · SWEEP UNLOCKS AT 3 STARS" : kSuggestedPower,
                                                preview.recommendedPower);
    preview.header = guidance.text;
    preview.guidanceId = guidance.id;
    preview.boxes = RewardBoxes::ForStage(stage);
    preview.usesWarOrder = stage.kind == Kind::Faction;
    // Faction stages are paid for with war orders, so their energy cost is 0 and the chapter's
    // price is not asked for.
    preview.energyCost = preview.usesWarOrder ? 0 : BattleChoice::StageEnergyCost(chapterNum);
    preview.sweepStageId = SweepStageIdOf(stage);
    // Can be true only for a dungeon, as DungeonFirstClearConsumed() answers false for the other
    // kinds.
    preview.cleared = stage.DungeonFirstClearConsumed();
    return preview;
}

// Sets no header and no guidance id, so TrackPreviewed() sends nothing for a boss preview.
RewardPreview RewardPreview::ForBoss(const BossDefinition& boss, int stage) {
    RewardPreview preview;
    preview.title = fmt::format("{}{}STAGE {}", ToUpper(boss.displayName), CanDraw(U'—') ? " — " : " - ", stage);
    preview.recommendedPower = PowerModel::ComputeBossRecommendedCP(boss, stage);
    preview.powerLine = BuildSuggestedPowerLine(kSuggestedPower, preview.recommendedPower);
    preview.boxes = RewardBoxes::ForBoss(boss, stage);
    preview.energyCost = boss.energyCost;
    preview.sweepStageId = SweepRules::BossStageId(boss, stage);
    return preview;
}

void PreviewGuidance::TrackPreviewed(const RewardPreview& preview, int chapterNum, int stageNum) {
    if (preview.guidanceId.empty()) return;
    kPreviewed.Track(preview.guidanceId, chapterNum, stageNum, preview.recommendedPower);
}

// Tests the id first, so the recommended power is worked out only for a battle that had a hint.
void PreviewGuidance::TrackBattle(const std::string& guidanceId, const StageData& stage, int chapterNum, int stageNum) {
    if (guidanceId.empty()) return;
    kBattle.Track(guidanceId, chapterNum, stageNum, RecommendedPowerAtBattle(stage, chapterNum, stageNum));
}

}  // namespace qv
