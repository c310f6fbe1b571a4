/*
 * Draws computer-run ladder rows from seeded random numbers, so the same seed and hero table lead
 * to the same names, ratings and teams. Generate runs one random stream through the whole list,
 * while Repair seeds a stream from the row itself and so can redraw one row without the others.
 * Both finish by computing team power from the heroes, levels, stars and gear that the row then
 * holds.
 */
#include "arena/rules/local_ladder_opponents.h"

#include "arena/rules/arena_combat_snapshot_contract.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/seeded_random.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/power/arena_power_model_v2.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;

constexpr int kSeed = 168999518;
constexpr int kFirstRating = 2400;
constexpr int kRatingFloor = 1000;

constexpr std::string_view FirstNames[] = {"Aethon",   "Brindle", "Cinder",  "Dorath", "Elara",    "Fynric",  "Gwendol",
                                           "Hyrissa",  "Ithriel", "Jorvik",  "Kaelan", "Lyrana",   "Ruvavir", "Nyssa",
                                           "Orinthal", "Pyrrha",  "Quenric", "Rhylan", "Sylvarra", "Thalric", "Ursar",
                                           "Vexis",    "Wyldron", "Xandros", "Ysoria", "Zephyr",   "Aldric",  "Brielle",
                                           "Caelthas", "Drevan",  "Ezran",   "Fearn"};
constexpr std::string_view LastNames[] = {"the Bold",    "Stormborn",    "Ironheart",    "Shadowbane", "Lightbringer",
                                          "Frostmourne", "Dawnstar",     "Nightwhisper", "Soulforge",  "Wraithwalker",
                                          "Embercroft",  "Moonshroud",   "the Cursed",   "Dragonkin",  "the Keen",
                                          "Warwood",     "the Vigilant", "Ravenheart"};

// The first name is drawn before the last.
std::string DrawName(SeededRandom& random) {
    // Separate statements fix this order; as two arguments of one call, the draws could run in
    // either order.
    const std::string_view first = FirstNames[random.Next(Count(FirstNames))];
    const std::string_view last = LastNames[random.Next(Count(LastNames))];
    return fmt::format("{} {}", first, last);
}

std::vector<std::string> UniqueHeroPool() {
    std::vector<std::string> pool;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        if (Contract::SupportsHero(hero->name)) AddUnique(pool, hero->name);
    }
    return pool;
}

void RecomputePower(LadderEntry& row) {
    row.teamPower = ArenaPowerModelV2::ComputeSnapshotTeamPower(row.defenseHeroIds, row.defenseHeroLevels,
                                                                row.defenseHeroStars, row.defenseGearBonuses, {});
}

// The order of the draws is part of what makes every device agree.
void BuildAiDefense(LadderEntry& row, SeededRandom& random) {
    // At rating 2400 this is 1400: 1400 / 28 = 50 gives a level base of 70, and 1400 / 240 = 5,
    // clamped to 4, gives a star base of 6. At 1000 the bases are 20 and 2. The saturating sum
    // keeps an extreme stored rating from overflowing.
    const int aboveFloor = SaturatingAdd(row.rating, -kRatingFloor);
    const int levelBase = Clamp(aboveFloor / 28, -15, 100) + 20;
    const int starBase = Clamp(aboveFloor / 240, -1, 4) + 2;
    // Keeps the identity and the rating and resets the other fields, so nothing of an old team is
    // left for the loop to append to.
    row = {.playerId = row.playerId, .displayName = row.displayName, .rating = row.rating};
    std::vector<std::string> pool = UniqueHeroPool();
    while (!pool.empty() && Count(row.defenseHeroIds) < Contract::MaxHeroesPerTeam) {
        const auto hero = pool.begin() + random.Next(Count(pool));
        row.defenseHeroIds.push_back(*hero);
        // Removing the drawn hero rules out duplicates, and a pool smaller than a team gives a
        // shorter team. The id is copied first because erasing invalidates the iterator.
        pool.erase(hero);
        row.defenseHeroLevels.push_back(Clamp(levelBase + random.Next(-4, 5), 1, Contract::kMaxHeroLevel));
        row.defenseHeroStars.push_back(Clamp(starBase + random.Next(-1, 2), 1, Contract::kMaxHeroStars));
        row.defenseGearBonuses.emplace_back();
    }
}

bool NeedsAiDefenseRepair(const LadderEntry& row) {
    const int size = Count(row.defenseHeroIds);
    // The four lists are matched by index, so a different length in one would leave a hero without
    // its level, stars or gear.
    if (size < 1 || size > Contract::MaxHeroesPerTeam || Count(row.defenseHeroLevels) != size ||
        Count(row.defenseHeroStars) != size || Count(row.defenseGearBonuses) != size) {
        return true;
    }
    std::vector<std::string> seen;
    return AnyOf(row.defenseHeroIds, [&](const std::string& id) {
        return !AddUnique(seen, id) || !Contract::SupportsHero(id) || !HeroDatabase::GetById(id);
    });
}

int StableAiDefenseSeed(const LadderEntry& row) {
    // Unsigned arithmetic wraps where int would overflow, and the mask keeps the seed from going
    // negative. Id "a" at rating 1000 gives 17 * 31 + 97 = 624, then 624 * 31 + 1000 = 20344.
    // BuildAiDefense changes neither input, so a later repair starts from the same seed.
    uint32_t hash = 17;
    for (const char16_t unit : ToUtf16(row.playerId)) hash = hash * 31 + unit;
    return static_cast<int>((hash * 31 + static_cast<uint32_t>(row.rating)) & INT32_MAX);
}

}  // namespace

bool LocalLadderOpponents::HasHeroes() { return !UniqueHeroPool().empty(); }

std::vector<LadderEntry> LocalLadderOpponents::Generate(int count) {
    SeededRandom random(kSeed);
    std::vector<LadderEntry> rows;
    int running = kFirstRating;
    for (int index = 0; index < count; ++index) {
        // The running total is not floored, only the row's rating is; once it falls below 1000,
        // the remaining rows tie at 1000.
        running -= random.Next(6, 22);
        LadderEntry row{.playerId = fmt::format("ai_{:03}", index),
                        .displayName = DrawName(random),
                        .rating = std::max(running, kRatingFloor)};
        // The rating must be set by now, since levels and stars are derived from it.
        BuildAiDefense(row, random);
        RecomputePower(row);
        rows.push_back(std::move(row));
    }
    return rows;
}

void LocalLadderOpponents::Repair(LadderEntry& row) {
    if (NeedsAiDefenseRepair(row)) {
        SeededRandom random(StableAiDefenseSeed(row));
        BuildAiDefense(row, random);
    }
    RecomputePower(row);
}

}  // namespace qv
