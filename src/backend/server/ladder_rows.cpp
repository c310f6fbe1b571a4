// Ladder pages, rows and daily ladder rewards read from the server's JSON. A key that is absent keeps the field's
// start value; a key whose value does not convert to the field's type ends the reading with an error.
#include <stdexcept>

#include "backend/server/play_fab_backend.h"
#include "core/profile/profile_records.h"

namespace qv {
namespace {

// Callers rely on this not returning: they read the value right after the test, with no else
// branch. The message names only the key, so for a list element it gives the list's name and not
// the position.
[[noreturn]] void Unconvertible(std::string_view key, const char* type) {
    throw std::invalid_argument("Error converting the value of '" + std::string(key) + "' to " + type);
}

// The type of the field picks the overload, and the field is both default and output. It is
// assigned only after the type test has passed, so a throw leaves it as it was. A number such as 1
// is refused, not taken as true.
void Read(const Json& object, std::string_view key, bool& field) {
    const Json& value = object[key];
    if (value.IsAbsent()) return;
    if (!value.IsBool()) Unconvertible(key, "a boolean");
    field = value.AsBool();
}

int ToInt(const Json& value, std::string_view key) {
    if (!value.IsNumber()) Unconvertible(key, "an integer");
    const double number = value.AsDouble();
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit an int is undefined behaviour. 3000000000 is refused here rather than wrapped.
    if (number < INT32_MIN || number > INT32_MAX) Unconvertible(key, "an integer");
    // A fraction is accepted and cut toward zero: 2.7 gives 2 and -2.7 gives -2.
    return value.IsInteger() ? value.AsInt() : static_cast<int>(number);
}

void Read(const Json& object, std::string_view key, int& field) {
    const Json& value = object[key];
    if (!value.IsAbsent()) field = ToInt(value, key);
}

void Read(const Json& object, std::string_view key, float& field) {
    const Json& value = object[key];
    if (value.IsAbsent()) return;
    if (!value.IsNumber()) Unconvertible(key, "a number");
    field = value.AsFloat();
}

// A null text is none, which these records hold as the empty text.
void Read(const Json& object, std::string_view key, std::string& field) {
    const Json& value = object[key];
    if (value.IsAbsent()) return;
    if (value.IsNull()) {
        // Clearing matters when the field starts with a text: an absent key keeps that text, a
        // null removes it.
        field.clear();
        return;
    }
    if (!value.IsString()) Unconvertible(key, "a text");
    field = value.AsString();
}

HeroGearBonusSnapshot ReadGearBonus(const Json& element) {
    HeroGearBonusSnapshot bonus;
    // An element that is not an object yields a bonus with its start values instead of an error,
    // so the caller still adds one bonus per element and later ones keep their index.
    if (!element.IsObject()) return bonus;
    Read(element, "hpPct", bonus.hpPct);
    Read(element, "atkPct", bonus.atkPct);
    Read(element, "defPct", bonus.defPct);
    Read(element, "spdPct", bonus.spdPct);
    return bonus;
}

// The four lists are read independently and their lengths are not compared. A list that is missing
// or not an array adds nothing, while a wrong element inside an array throws.
void ReadDefenseLists(const Json& object, LadderEntry& entry) {
    if (const Json& ids = object["defenseHeroIds"]; ids.IsArray()) {
        for (const Json& id : ids.Items()) {
            if (!id.IsNull() && !id.IsString()) Unconvertible("defenseHeroIds", "a text");
            // A null id becomes an empty text so that the ids after it keep their index: ["a",
            // null, "b"] gives three places. Levels and stars have no such allowance, since ToInt
            // refuses a null.
            entry.defenseHeroIds.push_back(id.IsString() ? id.AsString() : std::string());
        }
    }
    if (const Json& levels = object["defenseHeroLevels"]; levels.IsArray()) {
        for (const Json& level : levels.Items()) entry.defenseHeroLevels.push_back(ToInt(level, "defenseHeroLevels"));
    }
    if (const Json& stars = object["defenseHeroStars"]; stars.IsArray()) {
        for (const Json& star : stars.Items()) entry.defenseHeroStars.push_back(ToInt(star, "defenseHeroStars"));
    }
    if (const Json& bonuses = object["defenseGearBonuses"]; bonuses.IsArray()) {
        for (const Json& bonus : bonuses.Items()) entry.defenseGearBonuses.push_back(ReadGearBonus(bonus));
    }
}

}  // namespace

// Null means that there was no object to read; a field that does not convert throws instead, and
// the partly filled entry is released.
std::shared_ptr<LadderEntry> PlayFabBackend::ParseLadderEntry(const Json* object) {
    if (!object || !object->IsObject()) return nullptr;
    auto entry = std::make_shared<LadderEntry>();
    Read(*object, "playerId", entry->playerId);
    Read(*object, "displayName", entry->displayName);
    Read(*object, "rank", entry->rank);
    Read(*object, "rating", entry->rating);
    Read(*object, "teamPower", entry->teamPower);
    Read(*object, "isYou", entry->isYou);
    Read(*object, "arenaStateVersion", entry->arenaStateVersion);
    Read(*object, "attemptsRemaining", entry->attemptsRemaining);
    Read(*object, "maxDailyAttempts", entry->maxDailyAttempts);
    Read(*object, "arenaRefillsToday", entry->arenaRefillsToday);
    Read(*object, "arenaRefillsMaxPerDay", entry->arenaRefillsMaxPerDay);
    Read(*object, "arenaRefillCost", entry->arenaRefillCost);
    Read(*object, "arenaRefillAttemptsGranted", entry->arenaRefillAttemptsGranted);
    Read(*object, "wins", entry->wins);
    Read(*object, "losses", entry->losses);
    Read(*object, "arenaEventPointsOnWin", entry->arenaEventPointsOnWin);
    Read(*object, "arenaEventBountyAvailable", entry->arenaEventBountyAvailable);
    ReadDefenseLists(*object, *entry);
    return entry;
}

// A throw from any row passes through here, so one row with "rank": "7" costs the caller the whole
// page, not just that row.
LadderPage PlayFabBackend::ParseLadderPage(const Json& object) {
    LadderPage page;
    Read(object, "success", page.success);
    Read(object, "errorMessage", page.errorMessage);
    Read(object, "totalPlayers", page.totalPlayers);
    Read(object, "arenaEventScoringVersion", page.arenaEventScoringVersion);
    Read(object, "arenaChallengeRulesVersion", page.arenaChallengeRulesVersion);
    // One place per element: an element that is not a row leaves its place empty.
    if (const Json& entries = object["entries"]; entries.IsArray()) {
        for (const Json& element : entries.Items()) page.entries.push_back(ParseLadderEntry(&element));
    }
    // This builds an entry of its own, even if the same player also stands among the rows, so a
    // change to one does not show in the other.
    if (const Json& you = object["youEntry"]; you.IsObject()) page.youEntry = ParseLadderEntry(&you);
    return page;
}

// Follows the same contract as ParseLadderEntry: null for no object, a throw for a bad value. It
// only copies what the server reports, "granted" included, and credits nothing to the profile.
std::shared_ptr<PendingLadderReward> PlayFabBackend::ParsePendingReward(const Json* object) {
    if (!object || !object->IsObject()) return nullptr;
    auto reward = std::make_shared<PendingLadderReward>();
    Read(*object, "dateUtc", reward->dateUtc);
    Read(*object, "rank", reward->rank);
    Read(*object, "gems", reward->gems);
    Read(*object, "shardCount", reward->shardCount);
    Read(*object, "gearRarity", reward->gearRarity);
    Read(*object, "tierLabel", reward->tierLabel);
    Read(*object, "granted", reward->granted);
    return reward;
}

}  // namespace qv
