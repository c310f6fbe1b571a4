/*
 * Answers which faction chapters exist, when they open and which story stage sets their balance.
 * Chapters fall into a core block and an ascendant block with the factions in the same order, so a
 * fixed offset leads from one to the other. TryResolveBalanceAnchor is the centre of the balance
 * side: the recommended power and the enemies of an ascendant stage both start from its answer.
 * The encounter shape is worked out separately, from the chapter and stage numbers.
 */
#include "campaign/rules/faction_campaign_progression.h"

#include "base/collections.h"
#include "base/math.h"
#include "battle/rules/stage_reward_calculator.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "core/power/hard_campaign_balance.h"
#include "core/profile/player_profile.h"

namespace qv::FactionCampaignProgression {
namespace {

struct FactionCampaign {
    HeroFactionGroup group;
    // Goes into the asset path as it stands, so its spelling ("Dwarfs") has to match the file
    // name.
    std::string_view assetName;
    EncounterShape ascendantFinal;
};

// In chapter order.
constexpr std::array<FactionCampaign, 4> kCampaigns{{
    {HeroFactionGroup::Human, "Humans", {AscendantHumanFinalHpMultiplier, AscendantHumanFinalAttackMultiplier}},
    {HeroFactionGroup::Undead, "Undead", {AscendantUndeadFinalHpMultiplier, AscendantUndeadFinalAttackMultiplier}},
    {HeroFactionGroup::Elves, "Elves", {AscendantElvesFinalHpMultiplier, AscendantElvesFinalAttackMultiplier}},
    {HeroFactionGroup::Dwarves, "Dwarfs", {AscendantDwarvesFinalHpMultiplier, AscendantDwarvesFinalAttackMultiplier}},
}};
// 25 - 21 = 4. It also serves as the modulus in CampaignOf, so it must equal the number of entries
// in kCampaigns.
constexpr int kAscendantOffset = AscendantHumanChapter - CoreHumanChapter;

constexpr EncounterShape kAscendantDwarvesEntry{AscendantDwarvesEntryHpMultiplier,
                                                AscendantDwarvesEntryAttackMultiplier};
constexpr EncounterShape kAscendantDwarvesMid{AscendantDwarvesMidHpMultiplier, AscendantDwarvesMidAttackMultiplier};
constexpr int kMidStage = 5;

const FactionCampaign& CampaignOf(int factionChapter) {
    // Chapters 23 and 27 both give index 2, the elves. The caller must have checked that this is a
    // faction chapter: a number below 21 could give a negative index.
    return kCampaigns[(factionChapter - CoreHumanChapter) % kAscendantOffset];
}

EncounterShape Blend(EncounterShape from, EncounterShape to, float t) {
    return {Lerp(from.hpMultiplier, to.hpMultiplier, t), Lerp(from.attackMultiplier, to.attackMultiplier, t)};
}

}  // namespace

bool HasTrustedMainCampaignUnlock(const PlayerProfile& profile) { return Contains(profile.clearedStages, "4-10"); }

bool IsFactionChapter(int chapter) { return IsCoreChapter(chapter) || IsAscendantChapter(chapter); }
bool IsCoreChapter(int chapter) { return chapter >= CoreHumanChapter && chapter <= CoreDwarvesChapter; }
bool IsAscendantChapter(int chapter) { return chapter >= AscendantHumanChapter && chapter <= AscendantDwarvesChapter; }

bool IsFactionStage(int chapter, int stage) {
    return IsFactionChapter(chapter) && stage >= 1 && stage <= StagesPerArea;
}

int AreaForChapter(int chapter) {
    if (IsCoreChapter(chapter)) return 1;
    return IsAscendantChapter(chapter) ? 2 : 0;
}

std::optional<int> TryGetCoreChapter(int chapter) {
    // Chapter 26 leads to 22. A chapter outside both blocks has no sibling, so it ends as an empty
    // optional.
    return IsCoreChapter(chapter) ? chapter : TryGetSiblingChapter(chapter, -1);
}

std::optional<int> TryGetAscendantChapter(int chapter) {
    return IsAscendantChapter(chapter) ? chapter : TryGetSiblingChapter(chapter, 1);
}

std::optional<int> TryGetSiblingChapter(int chapter, int direction) {
    // Only the sign of direction counts. There is nothing before a core chapter or after an
    // ascendant one, and 0 leads nowhere.
    if (direction > 0 && IsCoreChapter(chapter)) return chapter + kAscendantOffset;
    if (direction < 0 && IsAscendantChapter(chapter)) return chapter - kAscendantOffset;
    return std::nullopt;
}

std::optional<HeroFactionGroup> TryGetRequiredFaction(int chapter) {
    if (!IsFactionChapter(chapter)) return std::nullopt;
    return CampaignOf(chapter).group;
}

bool IsStageCleared(const PlayerProfile& profile, int chapter, int stage) {
    return profile.IsStageCleared(StagePosition{chapter, stage}.Id());
}

bool IsAreaUnlocked(const PlayerProfile& profile, int chapter) {
    // A core area needs no earlier faction clear. The story condition is a separate question,
    // answered by HasTrustedMainCampaignUnlock.
    if (IsCoreChapter(chapter)) return true;
    // The same faction's last core stage opens the area: chapter 26 asks for "22-10".
    return IsAscendantChapter(chapter) && IsStageCleared(profile, chapter - kAscendantOffset, StagesPerArea);
}

bool IsStageUnlocked(const PlayerProfile& profile, int chapter, int stage) {
    // The range check comes first, so stage 0 or 11 is never unlocked, whatever has been cleared.
    if (!IsFactionStage(chapter, stage) || !IsAreaUnlocked(profile, chapter)) return false;
    return stage == 1 || IsStageCleared(profile, chapter, stage - 1);
}

std::optional<BalanceAnchor> TryResolveBalanceAnchor(int chapter, int stage) {
    if (!IsFactionStage(chapter, stage)) return std::nullopt;
    // Two core stages for each of the story's chapters 5 to 9.
    if (IsCoreChapter(chapter)) return BalanceAnchor{{5 + (stage - 1) / 2, stage}, false};
    if (stage == StagesPerArea) return BalanceAnchor{{9, 10}, true};
    // Ascendant stages 1 to 9 take the opening stage of the story chapter with their number, so
    // stage 4 is anchored to 4-1; the last stage was given 9-10 above.
    return BalanceAnchor{{stage, 1}, true};
}

int ComputeRecommendedPower(int chapter, int stage) {
    const std::optional<BalanceAnchor> balance = TryResolveBalanceAnchor(chapter, stage);
    if (!balance) return 0;
    const auto [campaignChapter, campaignStage] = balance->anchor;
    return balance->usesHardCampaignBalance
               ? HardCampaignBalance::ComputeRecommendedPower(campaignChapter, campaignStage)
               : StageRewardCalculator::ComputeRecommendedPower(campaignChapter, campaignStage);
}

EncounterShape ResolveAscendantEncounterShape(int chapter, int stage) {
    // An empty shape multiplies health and attack by 1, leaving enemies as they are.
    if (!IsAscendantChapter(chapter) || !IsFactionStage(chapter, stage)) return {};
    const EncounterShape finalShape = CampaignOf(chapter).ascendantFinal;
    if (chapter != AscendantDwarvesChapter) return stage == StagesPerArea ? finalShape : EncounterShape{};
    // Stage 1 has the entry shape and stage 5 the middle one; stage 3 lies halfway, with 0.855
    // health and 0.765 attack.
    if (stage <= kMidStage)
        return Blend(kAscendantDwarvesEntry, kAscendantDwarvesMid, InverseLerp(1, kMidStage, stage));
    // This stretch starts from the same middle shape that the first one ends on, so there is no
    // jump after stage 5; stage 10 reaches the final shape exactly.
    return Blend(kAscendantDwarvesMid, finalShape, InverseLerp(kMidStage, StagesPerArea, stage));
}

const StageData* ResolveAscendantEncounterStage(int chapter, int stage) {
    const std::optional<BalanceAnchor> balance = TryResolveBalanceAnchor(chapter, stage);
    if (!balance || !IsAscendantChapter(chapter)) return nullptr;
    const ChapterData* story = ChapterData::LoadStory(balance->anchor.CampaignChapter);
    // Null as well when the story chapter cannot be loaded, so callers need the check even for a
    // valid ascendant stage.
    return story ? story->StageAt(balance->anchor.CampaignStage) : nullptr;
}

std::string ChapterAssetPath(int chapter) {
    if (!IsFactionChapter(chapter)) return {};
    // Chapter 27 gives "Chapter_Faction_Elves_Ascendant.asset"; chapter 23 has the same name
    // without "_Ascendant".
    return fmt::format("Assets/Data/FactionChapters/Chapter_Faction_{}{}.asset", CampaignOf(chapter).assetName,
                       IsAscendantChapter(chapter) ? "_Ascendant" : "");
}

}  // namespace qv::FactionCampaignProgression
