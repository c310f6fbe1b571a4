/*
 * Turns a sweep target and a number of battles into the four slots of the setup view, without
 * granting anything. For takes the boss path when the target has a boss and the stage path
 * otherwise; gold and XP are plain products, while materials and shards go through helpers that
 * word the value by how certain it is. A sure or capped amount starts with a plus, a likely one
 * with ABOUT, and an unlikely one shows the chance of a single battle. The SweepText functions
 * supply the names and short numbers, which the result page uses as well.
 */
#include "prep/sweep/sweep_forecast.h"

#include <map>

#include "base/collections.h"
#include "base/format.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/power/hard_campaign_balance.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_reward_calculator.h"
#include "prep/prep_display.h"
#include "prep/sweep/sweep_target.h"
#include "ui/common/reward_icons.h"

namespace qv {
namespace {

using Slot = SweepForecast::Slot;
using Kind = PreviewedStage::Kind;

constexpr float kShardsPerBossDrop = 1.5f;

// The slot for a reward that cannot drop: a dash for the value, and drops set to false, which the
// other slots leave at true.
Slot Nothing(std::string label, std::string icon = {}) { return {"—", std::move(label), std::move(icon), false}; }

std::string Odds(float chance) { return "+? " + Percent(chance); }

// An amount that the battles' chances make likely, not one that is promised.
std::string About(const std::string& amount) { return "ABOUT " + amount; }

std::string OddsOrAbout(float chance, float expected) {
    return expected < 1 ? Odds(chance) : About(fmt::format("{}", RoundToInt(expected)));
}

std::string ShardIcon(const HeroData* hero) {
    return hero ? PrepDisplay::TilePortrait(*hero) : RewardIcons::ICON_SHARD;
}

// Picks a face for the shard slot. The first hero expected for the chapter is preferred; failing
// that, the first hero in the database who is not Legendary, has a portrait and is not excluded
// from generic acquisition. Null is a valid answer, which ShardIcon turns into the generic shard
// icon.
const HeroData* LikelyShardHero(const PreviewedStage& stage) {
    const auto expected =
        HeroShardEconomy::GetExpectedHeroesForChapter(stage.HeroChapter(), PrepDisplay::kShownShardWeight);
    if (!expected.empty()) return expected.front();
    const auto* any = FindIf(HeroDatabase::AllHeroes(), [](const HeroData* hero) {
        return hero->rarity != Rarity::Legendary && !hero->portrait.empty() &&
               !HeroShardEconomy::IsGenericAcquisitionExcluded(hero->heroName);
    });
    return any ? *any : nullptr;
}

// The sweep pays each battle's materials by the stage's reward rules, so the estimate comes from the same rules.
float MaterialsPerBattle(const PreviewedStage& stage, ItemCategory category) {
    // Stage data, when present, decides the stage number that the rules are asked about; the
    // preview's own number is the fallback.
    const int balanceStage = stage.data ? stage.data->BalanceStageNumber() : stage.stageNum;
    return StageRewardCalculator::ExpectedMaterialAmount(stage.balanceChapter, balanceStage, stage.rewards.isBoss,
                                                         category);
}

// The slot has room for one category, so the last one in the list stands for them all. Hard stages
// that list material drops replace the expected categories with those drops and use the listed
// amount; other stages use the average from the reward rules.
Slot StageMaterials(const PreviewedStage& stage, int count) {
    auto categories = StageRewardCalculator::GetExpectedMaterialCategories(stage.MaterialChapter(), false);
    const bool hardDrops = stage.kind == Kind::Hard && stage.rewards.HasMaterials();
    int hardPerBattle = 1;
    if (hardDrops) {
        categories.clear();
        for (const auto& drop : stage.rewards.materialDrops) {
            AddUnique(categories, drop.category);
            // Keeps the amount in step with the category at the end of the list. Drops of 2 of one
            // category and then 3 of another leave 3, so ten battles read "ABOUT 30". An amount
            // below 1 counts as 1.
            if (drop.category == categories.back()) hardPerBattle = std::max(1, drop.amount);
        }
    }
    if (categories.empty()) return Nothing("NONE");
    const ItemCategory best = categories.back();
    const float perBattle = hardDrops ? static_cast<float>(hardPerBattle) : MaterialsPerBattle(stage, best);
    return {About(fmt::format("{}", RoundToInt(count * perBattle))),
            ToUpper(SweepText::ShortMaterialKeyName(ToString(best))), PrepDisplay::ItemIcon(best)};
}

Slot StageShards(const PreviewedStage& stage, int count) {
    const std::string icon = ShardIcon(LikelyShardHero(stage));
    // Hard shards are capped by the day, so the daily amount is shown as it is and not multiplied
    // by the number of battles. The icon of the named hero replaces the guessed one.
    if (stage.kind == Kind::Hard) {
        const auto reward = HardCampaignBalance::TryGetHeroShardReward(stage.chapterNum, stage.stageNum);
        if (!reward || reward->DailyAmount < 1) return Nothing("NO DAILY SHARDS", icon);
        return {fmt::format("+{} MAX / UTC DAY", reward->DailyAmount), ToUpper(reward->HeroName) + " SHARDS",
                ShardIcon(HeroDatabase::GetByDisplayName(reward->HeroName))};
    }
    const float chance = stage.rewards.shardChance;
    if (chance <= 0) return Nothing("NO SHARDS", icon);
    // A certain drop on a faction stage is promised as one shard per battle, so 10 battles read
    // "+10". The chapter decides the hero's name. On other kinds of stage a certain drop still
    // goes through OddsOrAbout.
    if (chance >= 1 && stage.kind == Kind::Faction) {
        const std::string hero = stage.chapterNum < FactionCampaignProgression::CoreElvesChapter ? "VAELITH" : "YSOLDE";
        return {fmt::format("+{}", count), hero + " SHARDS", icon};
    }
    return {OddsOrAbout(chance, chance * count), "HERO SHARDS", icon};
}

Slot BossRelicShards(const BossDefinition& boss, int stage, int count) {
    const ItemCategory category = boss.GetRelicShardCategory();
    const float expected = BossRewardCalculator::GetExpectedRelicShardCount(stage) * count;
    // One battle uses the calculator's own reward text. For more, the expected total decides: 0.25
    // per battle gives 0.5 over two battles and shows the odds, but 1.5 over six and shows "ABOUT
    // 1.5".
    const std::string value = count == 1     ? BossRewardCalculator::GetRelicShardRewardText(stage)
                              : expected < 1 ? Odds(BossRewardCalculator::GetRelicShardDropChance(stage))
                                             : About(Decimal(expected, 1));
    return {value, ToUpper(BossRewardCalculator::GetRelicShardDisplayName(category)), PrepDisplay::ItemIcon(category)};
}

// The rarity follows from the boss's relic category, and the chance from that rarity. With a
// chance of 0.2, ten battles expect 0.2 * 10 * 1.5 = 3 shards.
Slot BossHeroShards(const BossDefinition& boss, int count) {
    const Rarity rarity = HeroShardEconomy::RelicCategoryToHeroRarity(boss.GetRelicShardCategory());
    const float chance = HeroShardEconomy::GetBossTierHeroDropChance(static_cast<int>(rarity));
    if (chance <= 0) return Nothing("NO SHARDS", RewardIcons::ICON_SHARD);
    return {OddsOrAbout(chance, chance * count * kShardsPerBossDrop), ToUpper(ToString(rarity)) + " HERO SHARDS",
            RewardIcons::ICON_SHARD};
}

}  // namespace

SweepForecast SweepForecast::For(const SweepTarget& target, int count) {
    // The product is taken in 64 bits, so a large reward times many battles does not overflow an
    // int.
    const auto total = [count](int64_t each) { return SweepText::FormatNumber(each * count); };
    if (target.boss) {
        return {{total(BossRewardCalculator::GetGoldReward(target.bossStage)), "GOLD"},
                {total(BossRewardCalculator::GetXpReward(target.bossStage)), "XP"},
                BossRelicShards(*target.boss, target.bossStage, count),
                BossHeroShards(*target.boss, count)};
    }
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a target without a boss has a stage
    const PreviewedStage& stage = *target.stage;
    return {{total(stage.rewards.gold), "GOLD"},
            {total(stage.rewards.xp), "XP"},
            StageMaterials(stage, count),
            StageShards(stage, count)};
}

// A boss line shows the display name, with the boss id as the fallback. A stage line carries an
// "H" before the stage id on hard stages, and ends with the stage's name only if stage data exists
// and names it.
std::string SweepText::Subhead(const SweepTarget& target) {
    if (target.boss) {
        return fmt::format("<b>{}</b>  ·  Stage {}", OrElse(target.boss->displayName, target.boss->bossId),
                           target.bossStage);
    }
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a target without a boss has a stage
    const PreviewedStage& stage = *target.stage;
    const bool hard = target.IsHardCampaignContext();
    std::string line = fmt::format("{}{} · Stage {}{}", hard ? "Hard Chapter " : "Chapter ", stage.chapterNum,
                                   hard ? "H" : "", stage.StageId());
    if (stage.data && !stage.data->stageName.empty()) line += "  ·  <b>" + stage.data->stageName + "</b>";
    return line;
}

std::string SweepText::FormatNumber(int64_t number) { return ShortAmount(number); }

// The squad's power follows the one rule of short amounts, so that it never reads above what the squad has.
std::string SweepText::FormatPower(int power) { return ShortAmount(power); }

std::string SweepText::ShortMaterialKeyName(const std::string& key) {
    // Built once, on the first call. A key must match in full, and the same names serve the
    // estimate, which upper-cases them, and the cards of the result page.
    static const std::map<std::string, std::string> kNames{
        {"UpgradeIronOre", "Iron Ore"},
        {"UpgradeSteelIngot", "Steel"},
        {"UpgradeMythrilShard", "Mythril"},
        {"UpgradeStardust", "Stardust"},
        {"RelicShardUncommon", "Uncommon Shard"},
        {"RelicShardRare", "Rare Shard"},
        {"RelicShardEpic", "Epic Shard"},
        {"RelicShardLegendary", "Legendary"},
        {"SkillTomeEpic", "Epic Tome"},
        {"FactionTokenValorMark", "Valor Mark"},
        {"FactionTokenExaltedValorMark", "Exalted Valor Mark"},
        {"FactionTokenDawnSeed", "Dawn Seed"},
        {"FactionTokenExaltedDawnSeed", "Exalted Dawn Seed"},
        {"FactionTokenGraveOath", "Grave Oath"},
        {"FactionTokenExaltedGraveOath", "Exalted Grave Oath"},
        {"FactionTokenForgeEmber", "Forge Ember"},
        {"FactionTokenExaltedForgeEmber", "Exalted Forge Ember"},
    };
    const std::string* name = Lookup(kNames, key);
    return name ? *name : key;
}

}  // namespace qv
