// The rewards of campaign and faction stages.
#include "battle/rules/stage_reward_calculator.h"

#include "base/collections.h"
#include "base/math.h"
#include "base/random.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/heroes/hero_talent_system.h"
#include "core/power/faction_tier1_balance_curve.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/current_player.h"

namespace qv {
namespace {

using Calculator = StageRewardCalculator;
using Preview = StageRewardCalculator::StageRewardPreview;

constexpr int kBossStage = 10;
// The richest row of kBandRolls. It also serves any band outside 1 to 9 when drops are computed.
constexpr int kLastBand = 9;

// The order is tied to the columns of kBandRolls: moving an entry here changes which material each
// roll pays.
constexpr ItemCategory kMaterials[] = {ItemCategory::UpgradeIronOre, ItemCategory::UpgradeSteelIngot,
                                       ItemCategory::UpgradeMythrilShard, ItemCategory::UpgradeStardust};

// Both ends can be rolled. Within a row the materials that drop must come first, because the loops
// over a row stop at the first `highest` of 0.
struct Roll {
    int lowest = 0;
    int highest = 0;  // 0 for a material that does not drop
};

// By band, in the order of kMaterials.
constexpr Roll kBandRolls[kLastBand][std::size(kMaterials)] = {
    {{2, 4}},
    {{2, 4}},
    {{3, 5}, {1, 2}},
    {{2, 4}, {2, 3}},
    {{2, 4}, {2, 4}, {2, 3}},
    {{2, 4}, {2, 3}, {2, 3}},
    {{2, 3}, {1, 3}, {2, 3}, {1, 2}},
    {{2, 3}, {1, 2}, {2, 4}, {2, 3}},
    {{2, 3}, {1, 2}, {2, 3}, {3, 5}},
};

struct FactionToken {
    int chapter;
    std::string_view key;
};

constexpr FactionToken kFactionTokens[] = {
    {21, HeroTalentSystem::HumanTokenKey},        {22, HeroTalentSystem::UndeadTokenKey},
    {23, HeroTalentSystem::ElvesTokenKey},        {24, HeroTalentSystem::DwarvesTokenKey},
    {25, HeroTalentSystem::HumanExaltedTokenKey}, {26, HeroTalentSystem::UndeadExaltedTokenKey},
    {27, HeroTalentSystem::ElvesExaltedTokenKey}, {28, HeroTalentSystem::DwarvesExaltedTokenKey},
};

// Maps a chapter to its row of kBandRolls. Chapters that are neither ascendant nor core return
// their own number unbounded, so callers must bring the result into 1 to kLastBand before
// indexing. A core chapter takes the campaign chapter that its stage is balanced against, or the
// last band when the stage has no anchor.
int MaterialBandChapter(int chapter, int stage) {
    if (FactionCampaignProgression::IsAscendantChapter(chapter)) return kLastBand;
    if (!FactionCampaignProgression::IsCoreChapter(chapter)) return chapter;
    const auto anchor = FactionTier1BalanceCurve::TryResolveAnchor(stage);
    return anchor ? anchor->CampaignChapter : kLastBand;
}

// Depends on the chapter selected in the shared context, not just on the argument. The numbers are
// compared because the chapter being computed need not be the selected one.
bool IsNormalMainCampaignContext(int chapterNumber) {
    const ChapterData* selected = CampaignContext::SelectedChapter();
    return !CampaignContext::IsHardCampaign() && CampaignDifficultyProgression::SupportsChapter(selected) &&
           selected->chapterNumber == chapterNumber;
}

// An authored power wins over both formulas. Otherwise the same chapter and stage can be given a
// different power depending on whether that chapter is the one selected in the normal campaign.
int NormalRecommendedPower(int chapter, int stage, const StageData* stageData) {
    if (stageData && stageData->recommendedPower > 0) return stageData->recommendedPower;
    return IsNormalMainCampaignContext(chapter)
               ? HardCampaignBalance::ComputeNormalCampaignRecommendedPower(chapter, stage)
               : Calculator::ComputeRecommendedPower(chapter, stage);
}

// Takes no StageData, so an authored recommended power has no effect on hard stages. The shard,
// tome and gear chances keep their default of 0.
Preview ComputeHard(int chapter, int stage) {
    return {.gold = HardCampaignBalance::ComputeGoldReward(chapter, stage),
            .xp = HardCampaignBalance::ComputeXpReward(chapter, stage),
            .isBoss = stage == kBossStage,
            .recommendedPower = HardCampaignBalance::ComputeRecommendedPower(chapter, stage),
            .materialDrops = Calculator::ComputeHardMaterialDrops(chapter, stage)};
}

// Chapter 3, stage 4 gives 3 * (160 + 150) = 930 gold and 3 * (100 + 100) = 600 xp; its boss stage
// gives 3300 and 2100. Tome and gear chances stay 0, and only a boss stage can have a shard
// chance.
Preview ComputeNormal(int chapter, int stage, const StageData* stageData) {
    const bool boss = stage == kBossStage;
    return {.gold = chapter * (boss ? 1100 : 40 * stage + 150),
            .xp = chapter * (boss ? 700 : 25 * stage + 100),
            .shardChance = boss ? HeroShardEconomy::GetBossStageShardChance(chapter) : 0.0f,
            .isBoss = boss,
            .recommendedPower = NormalRecommendedPower(chapter, stage, stageData),
            .materialDrops = Calculator::ComputeMaterialDrops(chapter, stage, boss)};
}

// Weights are relative to the other candidates, not percentages: a Common hero is about 13 times
// as likely as a Legendary one (4 against 0.3).
float ShardWeight(const HeroData& hero) {
    switch (hero.rarity) {
        case Rarity::Common: return 4;
        case Rarity::Rare: return 2;
        case Rarity::Legendary: return 0.3f;
        default: return 1;
    }
}

}  // namespace

bool Preview::HasTome() const { return commonTomeChance > 0 || rareTomeChance > 0; }

bool Preview::HasGear() const {
    return commonGearChance > 0 || uncommonGearChance > 0 || rareGearChance > 0 || epicGearChance > 0;
}

Preview StageRewardCalculator::Compute(int chapterNumber, int stageNumber, const StageData* stageData) {
    return Compute(CampaignDifficultyProgression::ActiveTier(), chapterNumber, stageNumber, stageData);
}

Preview StageRewardCalculator::Compute(ContentDifficultyTier tier, int chapterNumber, int stageNumber,
                                       const StageData* stageData) {
    // Tier2 alone is not enough: a chapter and stage outside the canonical campaign still get the
    // normal numbers.
    const bool hard = tier == ContentDifficultyTier::Tier2 &&
                      CampaignDifficultyProgression::IsCanonicalChapterStage(chapterNumber, stageNumber);
    return hard ? ComputeHard(chapterNumber, stageNumber) : ComputeNormal(chapterNumber, stageNumber, stageData);
}

Preview StageRewardCalculator::ComputeForChapter(const ChapterData* chapter, int stageNumber,
                                                 const StageData* stageData) {
    return ComputeForChapter(CampaignDifficultyProgression::ActiveTier(), chapter, stageNumber, stageData);
}

// Finds which campaign chapter and stage the rewards are balanced against, then hands over to
// ComputeHard or Compute. The order matters: a hard dungeon's anchor is tried first, then a
// faction's, and the stage's own overrides count only when neither applies.
Preview StageRewardCalculator::ComputeForChapter(ContentDifficultyTier tier, const ChapterData* chapter,
                                                 int stageNumber, const StageData* stageData) {
    // Without a chapter the stage is rewarded as one of chapter 1.
    if (!chapter) return Compute(tier, 1, stageNumber, stageData);
    if (const auto anchor = HardDungeonBalance::TryResolveAnchor(chapter, stageNumber)) {
        // The tier is not consulted here; the anchor alone makes the rewards hard.
        return ComputeHard(anchor->CampaignChapter, anchor->CampaignStage);
    }
    if (const auto faction = FactionCampaignProgression::TryResolveBalanceAnchor(chapter->chapterNumber, stageNumber)) {
        const auto [anchorChapter, anchorStage] = faction->anchor;
        // The anchor replaces the stage's balance overrides. On the normal path stageData is still
        // passed on, for its authored recommended power.
        return faction->usesHardCampaignBalance ? ComputeHard(anchorChapter, anchorStage)
                                                : Compute(tier, anchorChapter, anchorStage, stageData);
    }
    if (!stageData) return Compute(tier, chapter->GameplayChapterNumber(), stageNumber);
    return Compute(tier, stageData->ResolveBalanceChapterNumber(chapter->GameplayChapterNumber()),
                   stageData->BalanceStageNumber(), stageData);
}

// Rolls anew at each call, so two previews of one stage can differ. Keep the drops of one call if
// what is shown must match what is paid.
Calculator::MaterialDrops StageRewardCalculator::ComputeMaterialDrops(int chapter, int stage, bool isBoss) {
    const int band = MaterialBandChapter(chapter, stage);
    const auto& rolls = kBandRolls[(band >= 1 && band <= kLastBand ? band : kLastBand) - 1];
    MaterialDrops drops;
    for (size_t i = 0; i < std::size(kMaterials) && rolls[i].highest > 0; ++i) {
        // The + 1 lets `highest` itself be rolled, as the mean in ExpectedMaterialAmount assumes.
        const int rolled = Random::Range(rolls[i].lowest, rolls[i].highest + 1);
        // The stage bonus is whole-number division and is doubled along with the roll: a roll of 3
        // on boss stage 10 gives (3 + 2) * 2 = 10.
        drops.push_back({kMaterials[i], (rolled + stage / 4) * (isBoss ? 2 : 1)});
    }
    return drops;
}

// Repeats the band choice and formula of ComputeMaterialDrops with the mean in place of the roll,
// so the two must change together. Band 5 iron on boss stage 10 averages (3 + 2) * 2 = 10.
float StageRewardCalculator::ExpectedMaterialAmount(int chapter, int stage, bool isBoss, ItemCategory category) {
    const int band = MaterialBandChapter(chapter, stage);
    const auto& rolls = kBandRolls[(band >= 1 && band <= kLastBand ? band : kLastBand) - 1];
    for (size_t i = 0; i < std::size(kMaterials) && rolls[i].highest > 0; ++i) {
        if (kMaterials[i] != category) continue;
        const float meanRoll = (rolls[i].lowest + rolls[i].highest) / 2.0f;
        return (meanRoll + static_cast<float>(stage / 4)) * (isBoss ? 2 : 1);
    }
    return 0;
}

// Chapter 1, stage 10 with rolls of 5 and 3 gives (2 + 3 + 5) * 2 = 20 mythril and (1 + 2 + 3) * 2
// = 12 stardust. Clamping keeps a chapter or stage out of range from stretching the amounts.
Calculator::MaterialDrops StageRewardCalculator::ComputeHardMaterialDrops(int chapter, int stage) {
    const int hardChapter = Clamp(chapter, 1, HardCampaignBalance::ChapterCount);
    const int hardStage = Clamp(stage, 1, kBossStage);
    const int factor = stage >= kBossStage ? 2 : 1;
    const int mythril = 2 * hardChapter + hardStage / 3 + Random::Range(4, 8);
    const int stardust = hardChapter + hardStage / 5 + Random::Range(2, 5);
    return {{ItemCategory::UpgradeMythrilShard, mythril * factor}, {ItemCategory::UpgradeStardust, stardust * factor}};
}

// Follows the active tier, unlike the Compute forms that are given one. No stage is passed in, so
// stage 1 stands for the chapter in the hard check.
std::vector<ItemCategory> StageRewardCalculator::GetExpectedMaterialCategories(int chapter, bool) {
    const bool hard = CampaignDifficultyProgression::IsHardActive() &&
                      CampaignDifficultyProgression::IsCanonicalChapterStage(chapter, 1);
    if (hard || FactionCampaignProgression::IsAscendantChapter(chapter)) {
        return {ItemCategory::UpgradeMythrilShard, ItemCategory::UpgradeStardust};
    }
    const auto& rolls = kBandRolls[Clamp(MaterialBandChapter(chapter, 0), 1, kLastBand) - 1];
    // Counting the rolls is enough because each row is filled from the left: band 4 has two, which
    // gives the first two entries of kMaterials.
    return {kMaterials, kMaterials + CountIf(rolls, [](const Roll& roll) { return roll.highest > 0; })};
}

std::optional<ItemCategory> StageRewardCalculator::GetExpectedRelicShardCategory(int, bool) { return std::nullopt; }

// Also gives Common for a preview with no gear at all, so ask HasGear first where that matters.
Rarity StageRewardCalculator::GetTopGearRarity(const StageRewardPreview& preview) {
    if (preview.epicGearChance > 0) return Rarity::Epic;
    if (preview.rareGearChance > 0) return Rarity::Rare;
    return preview.uncommonGearChance > 0 ? Rarity::Uncommon : Rarity::Common;
}

int StageRewardCalculator::ComputeRecommendedPower(int chapter, int stage) {
    return PowerModel::ComputeRecommendedCP(chapter, stage);
}

int StageRewardCalculator::ComputePartyPower(const std::vector<OwnedHero>& heroes) {
    return PowerModel::ComputePartyCP(heroes, CurrentPlayer::Get().get());
}

int StageRewardCalculator::ComputeBestOwnedPartyPower() { return PowerModel::ComputeBestOwnedPartyCP(); }

std::vector<const HeroData*> StageRewardCalculator::GetPossibleShardHeroes() {
    std::vector<const HeroData*> heroes = HeroDatabase::AllHeroes();
    // Works on a local list, so the database keeps its heroes.
    std::erase_if(heroes,
                  [](const HeroData* hero) { return HeroShardEconomy::IsGenericAcquisitionExcluded(hero->heroName); });
    return heroes;
}

std::string StageRewardCalculator::PickShardRecipient(int chapter) {
    return HeroShardEconomy::PickFromChapter(std::max(1, chapter));
}

// Draws one hero with a chance in proportion to ShardWeight. Both passes over the list must see
// the same heroes and weights, so the exclusions come before the sum.
std::string StageRewardCalculator::PickShardRecipient() {
    std::vector<const HeroData*> heroes = GetPossibleShardHeroes();
    std::erase_if(heroes,
                  [](const HeroData* hero) { return hero->heroName == "Zirezo" || hero->heroName == "Ignaris"; });
    if (heroes.empty()) return "";

    float totalWeight = 0;
    for (const HeroData* hero : heroes) totalWeight += ShardWeight(*hero);
    // With weights 4, 2 and 0.3 the total is 6.3. A draw of 0.7 starts at 4.41, the first hero
    // leaves 0.41 and the second takes it below 0, so the second is picked.
    float remaining = totalWeight * Random::Value();
    for (const HeroData* hero : heroes) {
        remaining -= ShardWeight(*hero);
        if (remaining <= 0) return hero->heroName;
    }
    // Float rounding can leave a sliver above 0 after the last subtraction; the last hero then
    // takes it.
    return heroes.back()->heroName;
}

std::string StageRewardCalculator::FactionTokenKeyForChapter(int chapter) {
    const FactionToken* token = FindBy(kFactionTokens, &FactionToken::chapter, chapter);
    return token ? std::string(token->key) : "";
}

// A key that is not in kFactionTokens comes back unchanged as its own name.
std::string StageRewardCalculator::FactionTokenDisplayName(std::string_view tokenKey) {
    const bool known = FindBy(kFactionTokens, &FactionToken::key, tokenKey);
    return known ? HeroTalentSystem::TokenDisplayName(tokenKey) : std::string(tokenKey);
}

}  // namespace qv
