/*
 * Draws heroes and shard counts for the standard summon and writes the text that states its odds.
 * PullFor drives a pull: it raises the profile's pity counter, has DrawHero pick a hero from the
 * table at the odds for that count, rolls the shards separately, and unlocks the hero if the
 * balance covers the cost. It takes no payment, so charging is up to the caller. The table feeds
 * both the draw and the hero odds in the text, while the text's shard, pity and price lines are
 * written by hand.
 */
#include "summon/rules/standard_summon.h"

#include "base/collections.h"
#include "base/enum.h"
#include "base/format.h"
#include "base/math.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "core/records/summon_records.h"

namespace qv::StandardSummon {
namespace {

// Chances as fractions of 1, whereas the table holds percentages. The base chance repeats the
// table's 3 percent for Legendary, so the two have to change together.
constexpr float kBaseLegendary = 0.03f;
constexpr float kSoftPityFirst = 0.08f;
constexpr float kSoftPityStep = 0.05f;
// For 1 to 10 shards.
constexpr std::array kShardWeights{50.0f, 20.0f, 12.0f, 8.0f, 5.0f, 3.0f, 1.2f, 0.5f, 0.2f, 0.1f};

// Sums the table's percentages for one rarity and returns a fraction: four Uncommon heroes at 15
// give 0.60.
float RarityShare(Rarity rarity) {
    float share = 0;
    for (const Odds& odds : Table())
        if (odds.rarity == rarity) share += odds.basePercent;
    return share / 100;
}

// A hero of the rarity, each of its heroes alike.
const HeroData* HeroOf(Rarity rarity) {
    // Table entries unknown to the database are left out, and their share falls to the other
    // heroes of the rarity. Null means that none was found.
    std::vector<const HeroData*> heroes;
    for (const Odds& odds : Table())
        if (odds.rarity == rarity)
            if (const HeroData* hero = HeroDatabase::GetById(odds.heroId)) heroes.push_back(hero);
    return heroes.empty() ? nullptr : Random::Pick(heroes);
}

}  // namespace

// The percentages add up to 100, as 60, 25, 12 and 3. DrawHero relies on that sum when it spreads
// the rest of a roll.
const std::vector<Odds>& Table() {
    static const std::vector<Odds> table{{"Warrior_01", Rarity::Uncommon, 15}, {"Support_01", Rarity::Uncommon, 15},
                                         {"Garrik", Rarity::Uncommon, 15},     {"Aeryn", Rarity::Uncommon, 15},
                                         {"Archer_01", Rarity::Rare, 6.25f},   {"Ruvo", Rarity::Rare, 6.25f},
                                         {"Divov", Rarity::Rare, 6.25f},       {"Ruvavir", Rarity::Rare, 6.25f},
                                         {"Seraphine", Rarity::Epic, 12},      {"Paladin_01", Rarity::Legendary, 3}};
    return table;
}

bool IsComplete() {
    // The rarity is compared too, because the draw goes by the table's rarity while the unlock
    // cost and the pity reset go by the hero's own.
    return AllOf(Table(), [](const Odds& odds) {
        const HeroData* hero = HeroDatabase::GetById(odds.heroId);
        return hero && hero->rarity == odds.rarity;
    });
}

// The pull is counted from 1 since the last Legendary. With a soft start of 40, pull 40 gives
// 0.08, pull 41 gives 0.13 and pull 50 gives 0.58; the clamp holds the rising sum at 1.
float LegendaryChance(int pull) {
    if (pull >= HARD_PITY_PULL) return 1;
    if (pull < SOFT_PITY_START) return kBaseLegendary;
    return Clamp01(kSoftPityFirst + kSoftPityStep * (pull - SOFT_PITY_START));
}

const HeroData* DrawHero(int pull) {
    const float legendary = LegendaryChance(pull);
    float roll = Random::Value();
    if (roll < legendary) return HeroOf(Rarity::Legendary);
    // The other rarities keep their 60:25:12 ratio in what is left.
    const float rest = 1 - RarityShare(Rarity::Legendary);
    // Stretches what is left of the same roll over the other rarities' 0.97. At a Legendary chance
    // of 0.58, a roll of 0.9 becomes 0.32 / 0.42 * 0.97, about 0.74; less 0.60 for Uncommon that
    // is 0.14, below 0.25, so the hero is Rare. The small floor keeps the divisor off zero.
    roll = (roll - legendary) / std::max(0.0001f, 1 - legendary) * rest;
    for (const Rarity rarity : {Rarity::Uncommon, Rarity::Rare, Rarity::Epic}) {
        if (roll < RarityShare(rarity)) return HeroOf(rarity);
        roll -= RarityShare(rarity);
    }
    // Rounding can leave a tiny remainder after the last share, and Epic, being last, takes it.
    return HeroOf(Rarity::Epic);
}

// The weights add up to 100, so each is a percentage. A roll of 75 drops to 25, then 5, then -7 at
// the third weight, which gives 3 shards. If rounding leaves something over at the end, the result
// is 1.
int RollShardCount() {
    float roll = 100 * Random::Value();
    for (int index = 0; index < Count(kShardWeights); ++index) {
        roll -= kShardWeights[index];
        if (roll <= 0) return index + 1;
    }
    return 1;
}

std::string DisclosureText() {
    std::vector<std::string> lines{"Each pull grants shards for one hero. Shard quantity is rolled separately.", "",
                                   "BASE HERO ODDS (before soft pity)"};
    for (const Rarity rarity : {Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary}) {
        std::vector<std::string> heroes;
        for (const Odds& odds : Table())
            if (odds.rarity == rarity) {
                const HeroData* hero = HeroDatabase::GetById(odds.heroId);
                // A hero the database does not know is listed by its table id, so the printed odds
                // still cover the whole table.
                heroes.push_back(
                    fmt::format("{} {}%", hero ? hero->heroName : odds.heroId, Fixed(odds.basePercent, 2)));
            }
        lines.push_back(fmt::format("{} {}%  -  {}", ToUpper(ToString(rarity)), Fixed(RarityShare(rarity) * 100, 2),
                                    Join(heroes, ", ")));
    }
    // These lines are fixed text and do not follow the code. A change to kShardWeights or the pity
    // constants has to be made here as well.
    lines.insert(lines.end(), {"", "SHARDS PER RESULT", "1: 50%   2: 20%   3: 12%   4: 8%   5: 5%",
                               "6: 3%   7: 1.2%   8: 0.5%   9: 0.2%   10: 0.1%", "", "PITY RULES",
                               "Soft pity begins on pull 40 since the last Legendary: 8% Legendary, then +5 percentage "
                               "points per pull. Pull 60 is guaranteed Legendary. A Legendary resets the counter. "
                               "Non-Legendary odds retain the same 60:25:12 ratio while pity rises.",
                               "", "COSTS: 50 gems for x1, or 450 gems for x10."});
    return Join(lines, "\n");
}

SummonReward PullFor(PlayerProfile& profile) {
    // The addition stops at the largest value instead of wrapping round. The new count is stored
    // before the draw, so it stays raised even if no hero is found and an empty reward is
    // returned.
    const int pull = profile.legendaryPityCounter = SaturatingAdd(profile.legendaryPityCounter, 1);
    const HeroData* hero = DrawHero(pull);
    if (!hero) return {};
    if (hero->rarity == Rarity::Legendary) profile.legendaryPityCounter = 0;
    const int shards = RollShardCount();
    const bool owned = profile.OwnsHero(hero->heroName);
    profile.AddShards(hero->heroName, shards);
    bool unlocked = false;
    std::string instanceId;
    // The shards are added first, so earlier ones and this pull's count together. With a cost of
    // 10, 7 held and 5 rolled, 12 becomes 2 after the unlock. If the balance falls short, the
    // shards stay for a later pull.
    if (!owned && profile.TrySpendShards(hero->heroName, HeroData::GetUnlockShardsCost(hero->rarity))) {
        OwnedHeroData& added = profile.ownedHeroes.emplace_back(OwnedHeroData::CreateNew(hero->name));
        // Copied before the gear is granted, because that call gets the whole profile and the
        // reference may not outlive a change to the list of owned heroes.
        instanceId = added.instanceId;
        StarterGearGranter::GrantStarterGearAndRelic(profile, hero->name);
        unlocked = true;
    }
    // The shard count is what was rolled, while the balance is read after a possible unlock has
    // been paid, so the balance can be the smaller of the two.
    return {.heroId = hero->name,
            .heroName = hero->heroName,
            .rarity = std::string(ToString(hero->rarity)),
            .shardCount = shards,
            .shardBalance = profile.GetShardCount(hero->heroName),
            .isNewUnlock = unlocked,
            .instanceId = instanceId};
}

}  // namespace qv::StandardSummon
