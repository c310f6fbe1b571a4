/*
 * Builds the hint's text and colours from the chapter, the player's progress and the power of
 * their best party. For chooses between three builders: one for the hard tier, one for ascendant
 * areas and Advice for everything else. Advice starts from a general line, lets a fixed guide
 * replace it, and then adds warning colours if needed. The guide's numbers travel inside the hint,
 * so TrackGuidanceShownOnce can report them later without computing them again.
 */
#include "campaign/map/progression_hint.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_progress_store.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/progression_advisor.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"

namespace qv {
namespace {

using CampaignDifficultyProgression::LastStage;
using StageStates::IsStageCompleted;

constexpr Color kTargetText{1, 0.88f, 0.68f, 1};

struct FixedGuide {
    std::string id;
    std::string text;
};

// Finds the first gap from the start. With stages 1, 2 and 4 cleared it returns 3. The search
// stops at LastStage without testing it, so a fully cleared chapter also gives LastStage.
int FirstUncompletedStage(const ChapterData& chapter) {
    int stage = 1;
    while (stage < LastStage && IsStageCompleted(chapter, stage)) ++stage;
    return stage;
}

// Searches down from the end and ignores earlier gaps. With stages 1, 2 and 4 cleared it returns
// 5, where FirstUncompletedStage gives 3. With nothing cleared it returns 1.
int StageAfterFurthestClear(const ChapterData& chapter) {
    int stage = LastStage;
    while (stage > 1 && !IsStageCompleted(chapter, stage - 1)) --stage;
    return stage;
}

// Once every stage is cleared the hint goes on quoting the last one, since there is no separate
// text for a finished hard chapter.
ProgressionHint HardHint(const ChapterData& chapter) {
    const int number = chapter.chapterNumber, stage = FirstUncompletedStage(chapter);
    return {fmt::format("HARD READY · Lv{} · {} party power · 3 STARS UNLOCKS SWEEP",
                        HardCampaignBalance::RecommendedHeroLevel(number, stage),
                        Grouped(HardCampaignBalance::ComputeReadinessPower(number, stage))),
            kTargetText,
            {0.34f, 0.10f, 0.08f, 0.94f}};
}

ProgressionHint AscendantHint(const ChapterData& chapter) {
    if (StageStates::IsChapterCompleted(chapter))
        return {
            "ASCENDANT AREA COMPLETE · ALL EXALTED STAGES CLEARED", {0.78f, 1, 0.74f, 1}, {0.08f, 0.24f, 0.16f, 0.94f}};
    const int number = chapter.chapterNumber, stage = FirstUncompletedStage(chapter);
    // Every stage of an ascendant area has an anchor.
    const auto balance = FactionCampaignProgression::TryResolveBalanceAnchor(number, stage);
    const auto [anchorChapter, anchorStage] = balance->anchor;  // NOLINT(bugprone-unchecked-optional-access)
    // The level comes from the anchor's hard stage, but the power is computed from the ascendant
    // chapter and stage themselves, so the two numbers have different sources.
    return {fmt::format("ASCENDANT TARGET · Hard {}-{} · Lv{} · {} party power", anchorChapter, anchorStage,
                        HardCampaignBalance::RecommendedHeroLevel(anchorChapter, anchorStage),
                        Grouped(FactionCampaignProgression::ComputeRecommendedPower(number, stage))),
            kTargetText,
            {0.25f, 0.07f, 0.23f, 0.92f}};
}

int RecommendedPower(const ChapterData& chapter, int stageNumber) {
    const StageData* stage = chapter.StageAt(stageNumber);
    // A positive value on the stage itself overrides both formulas, while zero or less means it
    // has to be computed.
    if (stage && stage->recommendedPower > 0) return stage->recommendedPower;
    const int gameplayChapter = chapter.GameplayChapterNumber();
    // A stage may be balanced as if it stood elsewhere, so its own balance numbers feed the
    // formula. Without stage data the chapter's gameplay number and the plain stage number stand
    // in.
    const int balanceChapter = stage ? stage->ResolveBalanceChapterNumber(gameplayChapter) : gameplayChapter;
    const int balanceStage = stage ? stage->BalanceStageNumber() : stageNumber;
    return CampaignDifficultyProgression::SupportsChapter(&chapter)
               ? HardCampaignBalance::ComputeNormalCampaignRecommendedPower(balanceChapter, balanceStage)
               : StageRewardCalculator::ComputeRecommendedPower(balanceChapter, balanceStage);
}

std::string DungeonAdvice(const ChapterData& dungeon) {
    const auto player = GameServices::Player();
    // With no player the unlock test cannot be made, so the dungeon reads as locked.
    if (!player || !DungeonWeeklyRotation::IsUnlocked(&dungeon, *player))
        return fmt::format("Clear {} to unlock {}.", StageStates::DungeonGateName(dungeon), dungeon.chapterName);
    // The element follows the week resolved for this player's progress and not the clock directly,
    // so the advice agrees with the stages that the profile holds.
    const Element element = DungeonWeeklyRotation::GetElementForWeek(DungeonProgressStore::ResolveWeek(*player));
    // Outside the triangle no group counters, and Gloam's own edge is the best there is.
    const ElementGroup group = ElementMatrix::GetGroup(element);
    const ElementGroup counter =
        ElementMatrix::IsTriangleGroup(group) ? ElementMatrix::GetCounterOf(group) : ElementGroup::Gloam;
    return fmt::format("All {} enemies are {} this week - bring {} heroes. No energy; one clear per stage.",
                       dungeon.chapterName, DungeonWeeklyRotation::GetDisplayName(element), ToUpper(ToString(counter)));
}

// Returns a guide only while its stage is uncompleted, so each one disappears after the clear. The
// id becomes part of the stored key in TrackGuidanceShownOnce, so changing it would make the guide
// count as unseen again.
std::optional<FixedGuide> GuideFor(const ChapterData& chapter, int stage, int recommendedPower) {
    if (IsStageCompleted(chapter, stage)) return std::nullopt;
    const StagePosition target{chapter.chapterNumber, stage};
    const auto player = GameServices::Player();
    // This guide needs a player who lacks the hero. Without a player, ownership is unknown and the
    // general line stays.
    if (target == StagePosition{1, 3} && player && !player->OwnsHero("Dedadev"))
        return FixedGuide{"stage_1_3_recruit_dedadev", "Clear Stage 1-3 to recruit Dedadev for your squad."};
    if (target == StagePosition{1, 10}) {
        return FixedGuide{
            "stage_1_10_first_squad_boss",
            fmt::format("First squad boss - bring 3 heroes. Suggested power: {}.", Grouped(recommendedPower))};
    }
    if (target == StagePosition{2, 10}) {
        return FixedGuide{"stage_2_10_frostspire",
                          "Frostspire is a full-squad check - strengthen defensive gear before battle."};
    }
    return std::nullopt;
}

ProgressionHint Advice(const ChapterData& chapter) {
    // The advice is about the stage after the furthest clear, so a skipped earlier stage does not
    // pull the recommended power back down.
    const int number = chapter.chapterNumber, stage = StageAfterFurthestClear(chapter);
    const int power = StageRewardCalculator::ComputeBestOwnedPartyPower();
    const int recommended = RecommendedPower(chapter, stage);
    const bool underpowered = ProgressionAdvisor::IsUnderPowered(power, recommended);
    const bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);

    ProgressionHint hint{dungeon ? DungeonAdvice(chapter) : ProgressionAdvisor::GetProgressionHint(number),
                         {0.95f, 0.93f, 0.78f, 1},
                         {0.12f, 0.10f, 0.18f, 0.78f}};
    // The guide replaces the general text but keeps the power figures worked out above, so
    // analytics gets the same numbers that decided the warning.
    if (const auto guide = GuideFor(chapter, stage, recommended)) {
        hint.text = guide->text;
        hint.guide = {guide->id, number, stage, power, recommended, underpowered};
    }
    // A guide brings the warning look even when the party is strong enough. The weapon gap is not
    // consulted for dungeons, whose line is about elements.
    if (underpowered || hint.guide || (!dungeon && ProgressionAdvisor::HasWeaponTierGap(number))) {
        // The mark is added after any guide has replaced the text, or the replacement would drop
        // it.
        hint.text = "<color=#FF9F4A>!</color>  " + hint.text;
        hint.textColor = {1, 0.94f, 0.75f, 1};
        hint.background = {0.45f, 0.18f, 0.15f, 0.85f};
    }
    return hint;
}

}  // namespace

// The hard tier is tested first, so a chapter on it gets the hard hint whatever its number.
ProgressionHint ProgressionHint::For(const ChapterData& chapter) {
    if (StageStates::IsOnHardTier(&chapter)) return HardHint(chapter);
    if (FactionCampaignProgression::IsAscendantChapter(chapter.chapterNumber)) return AscendantHint(chapter);
    return Advice(chapter);
}

void ProgressionHint::TrackGuidanceShownOnce(const Guide& guide) {
    const auto player = GameServices::Player();
    // A missing player or a blank id falls back to a shared name, giving for example
    // progression_guidance_shown_v1_local_profile_stage_2_10_frostspire. Players without an id on
    // one device thus share a single record.
    const std::string key = fmt::format("progression_guidance_shown_v1_{}_{}",
                                        OrElse(player ? Trim(player->playerId) : "", "local_profile"), guide.id);
    if (Prefs::HasKey(key)) return;
    // The mark is saved before the event is sent, so an interruption between the two loses one
    // event and does not count the guide twice.
    Prefs::SetBool(key, true);
    Prefs::Save();
    AnalyticsTracker::Track("progression_guidance", {{"action", "shown"},
                                                     {"guide_id", guide.id},
                                                     {"stage_id", StagePosition{guide.chapter, guide.stage}.Id()},
                                                     {"chapter", guide.chapter},
                                                     {"stage", guide.stage},
                                                     {"player_cp", guide.playerPower},
                                                     {"recommended_cp", guide.recommendedPower},
                                                     {"underpowered", guide.underpowered},
                                                     {"event_scope", "player_guide_impression"}});
}

}  // namespace qv
