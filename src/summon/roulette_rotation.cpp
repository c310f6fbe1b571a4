// The roulette's weekly calendar and the heroes on its wheel.
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"
#include "core/records/roulette_records.h"
#include "summon/roulette_manager.h"

namespace qv::RouletteManager {
namespace {

// Turns a date into a week counted from a fixed epoch, the week into a place in a catalogue's
// cycle, and that place into the heroes on the wheel. GetActiveRotation takes the rotation stored
// in the profile when the player is online and its fields agree with the calendar, and otherwise
// works one out from the clock. A rotation named by ids is rebuilt from its week id and then
// compared with the rotation id, so the two cannot disagree. The epoch and the finished rosters
// are kept in function statics.
constexpr std::string_view kRotationIdPrefix = "orrery_rotation_";
constexpr TimeSpan kPeriod = TimeSpan::FromDays(ORRERY_ROTATION_PERIOD_DAYS);
// Spin requests before this schema name no rotation; exactly this one names a rotation of the legacy catalogue.
constexpr int kFirstSchemaWithRotation = 6;

// Display names in wheel order, for each week of the cycle.
using RosterNames = std::array<std::string_view, SEGMENT_COUNT>;

// The row number is the cycleIndex and the column is the segment index, so moving a name changes
// what a segment index resolves to. Row 1 is the one that RotationName and IsHardCampaignRotation
// single out.
constexpr std::array<RosterNames, ORRERY_ROTATION_CYCLE_WEEKS> ROTATION_HERO_NAMES{{
    {"Dedadev", "Cassian", "Garrik", "Aeryn", "Diza", "Divov", "Ruvo", "Seraphine", "Duzoror"},
    {"Morgrim", "Skarn", "Garrik", "Kragg", "Torvald", "Runa", "Ruvavir", "Corvin", "Zure"},
}};

// The first row equals the first current one but is cached apart from it, because GetWheelHeroes
// keys its pools by the address of the row.
constexpr std::array<RosterNames, ORRERY_LEGACY_ROTATION_CYCLE_WEEKS> LEGACY_ROTATION_HERO_NAMES{{
    {"Dedadev", "Cassian", "Garrik", "Aeryn", "Diza", "Divov", "Ruvo", "Seraphine", "Duzoror"},
    {"Cassian", "Garrik", "Aeryn", "Dedadev", "Diza", "Ruvo", "Ruvavir", "Seraphine", "Duzoror"},
    {"Garrik", "Aeryn", "Dedadev", "Cassian", "Diza", "Divov", "Ruvavir", "Seraphine", "Duzoror"},
    {"Aeryn", "Dedadev", "Cassian", "Garrik", "Divov", "Ruvo", "Ruvavir", "Seraphine", "Duzoror"},
}};

// Only heroes whose asset name differs are listed: "Dedadev" gives "Warrior_01", while "Garrik"
// comes back as it is.
std::string_view AssetNameOf(std::string_view heroName) {
    if (heroName == "Dedadev") return "Warrior_01";
    if (heroName == "Cassian") return "Support_01";
    if (heroName == "Diza") return "Archer_01";
    if (heroName == "Duzoror") return "Paladin_01";
    return heroName;
}

// Empty for an unknown catalogue.
std::span<const RosterNames> CycleOf(int catalog) {
    if (catalog == ORRERY_ROTATION_CATALOG_VERSION) return ROTATION_HERO_NAMES;
    if (catalog == ORRERY_LEGACY_ROTATION_CATALOG_VERSION) return LEGACY_ROTATION_HERO_NAMES;
    return {};
}

// The division drops the remainder, so every moment of a period gives the same index: one and a
// half periods after the epoch is week 1. A time before the epoch counts as week 0.
int WeekIndex(DateTime utc) {
    return static_cast<int>(std::max<int64_t>(0, (utc - RotationEpochUtc()).ticks / kPeriod.ticks));
}

// Undoes WeekIndex only for the first instant of a week, which is how TryGetRotationMetadata
// recognises a real week start.
DateTime WeekStart(int week) { return RotationEpochUtc() + TimeSpan{week * kPeriod.ticks}; }
std::string FormatUtc(DateTime utc) { return utc.Format("yyyy-MM-dd'T'HH:mm:ss.fff'Z'"); }

std::string RotationName(int catalog, int cycle) {
    if (catalog == ORRERY_LEGACY_ROTATION_CATALOG_VERSION) return fmt::format("Orrery Rotation {:02}", cycle + 1);
    return cycle == 1 ? "Hard Campaign Roster" : "Classic Roster";
}

// The catalogue must be a known one, since an empty cycle would make the modulo divide by zero.
// Week 5 of the two-row catalogue gives 5 % 2 = 1, hence "orrery_rotation_02" and "Hard Campaign
// Roster": the index counts from 0, the id from 1.
RotationMetadata BuildRotationMetadata(int catalog, int week) {
    const int cycle = week % Count(CycleOf(catalog));
    const DateTime start = WeekStart(week);
    return {
        .rotationCatalogVersion = catalog,
        .rotationId = fmt::format("{}{:02}", kRotationIdPrefix, cycle + 1),
        .rotationWeekId = start.DayKey(),
        .rotationName = RotationName(catalog, cycle),
        .rotationStartsUtc = FormatUtc(start),
        .rotationEndsUtc = FormatUtc(start + kPeriod),
        .cycleIndex = cycle,
    };
}

std::optional<RotationMetadata> TryGetStructurallyValidTrustedRotation(const PlayerProfile& profile) {
    if (profile.rouletteRotationCatalogVersion != ORRERY_ROTATION_CATALOG_VERSION) return std::nullopt;
    const std::optional<DateTime> start = DateTime::Parse(profile.rouletteRotationStartsUtc);
    const std::optional<DateTime> end = DateTime::Parse(profile.rouletteRotationEndsUtc);
    // The null tests come first because the later terms dereference both dates. The span must be
    // exactly one period and the week id must be the day key of its start.
    if (!start || !end || *end - *start != kPeriod || start->DayKey() != profile.rouletteRotationWeekId)
        return std::nullopt;

    auto rotation = TryGetRotationMetadata(ORRERY_ROTATION_CATALOG_VERSION, profile.rouletteRotationId,
                                           profile.rouletteRotationWeekId);
    if (!rotation) return std::nullopt;
    // The cycle index comes from the calendar, while the times keep the profile's own text. A
    // blank name leaves the computed one in place.
    if (!IsBlank(profile.rouletteRotationName)) rotation->rotationName = profile.rouletteRotationName;
    rotation->rotationStartsUtc = profile.rouletteRotationStartsUtc;
    rotation->rotationEndsUtc = profile.rouletteRotationEndsUtc;
    rotation->serverTrusted = true;
    return rotation;
}

// A missing hero is logged and skipped, which moves the later ones down a segment and leaves the
// roster short. Callers therefore compare its size with the segment count before relying on
// positions. An empty database gives an empty roster without a log line.
Roster BuildPool(const RosterNames& names) {
    Roster roster;
    const auto& heroes = HeroDatabase::AllHeroes();
    if (heroes.empty()) return roster;
    for (int segment = 0; segment < SEGMENT_COUNT; ++segment) {
        const std::string_view name = names[segment];
        const std::string_view id = AssetNameOf(name);
        const auto* found = FindIf(heroes, [&](const HeroData* hero) {
            return EqualsIgnoreCase(hero->name, id) || EqualsIgnoreCase(hero->heroName, name);
        });
        if (found) {
            roster.push_back(*found);
        } else {
            Log::Error("[Roulette] Missing catalog hero {} (asset {}) at segment {}.", name, id, segment);
        }
    }
    return roster;
}

}  // namespace

DateTime RotationEpochUtc() {
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the epoch is a valid constant
    static const DateTime epoch = *DateTime::Parse(ORRERY_ROTATION_EPOCH_UTC);
    return epoch;
}

RotationMetadata GetActiveRotation(const PlayerProfile& profile) {
    // Offline, the profile's stored rotation is not even looked at.
    const auto trusted = CurrentPlayer::IsOffline() ? std::nullopt : TryGetStructurallyValidTrustedRotation(profile);
    return trusted ? *trusted : GetFallbackRotation(Clock::UtcNow());
}

RotationMetadata GetFallbackRotation(DateTime now) {
    return BuildRotationMetadata(ORRERY_ROTATION_CATALOG_VERSION, WeekIndex(now));
}

std::optional<RotationMetadata> TryGetRotationMetadata(int catalogVersion, std::string_view rotationId,
                                                       std::string_view weekId) {
    if (CycleOf(catalogVersion).empty() || !rotationId.starts_with(kRotationIdPrefix)) return std::nullopt;
    const std::optional<DateTime> start = DateTime::ParseDayKey(weekId);
    // A day in the middle of a week fails this round trip. So does a day before the epoch, because
    // WeekIndex clamps it to 0 and WeekStart then returns the epoch.
    if (!start || WeekStart(WeekIndex(*start)) != *start) return std::nullopt;

    RotationMetadata rotation = BuildRotationMetadata(catalogVersion, WeekIndex(*start));
    // The number in the id must fit the week: week 5 of a two-row cycle accepts 2 and rejects 1.
    // Since only the number is compared, the caller's spelling of the id is put back afterwards.
    if (ParseInt(rotationId.substr(kRotationIdPrefix.size())) != rotation.cycleIndex + 1) return std::nullopt;
    rotation.rotationId = rotationId;
    return rotation;
}

bool RotationMatches(const RouletteSpinRequest& request, const RouletteSpinResult& result) {
    if (request.schemaVersion < kFirstSchemaWithRotation) return true;
    const int catalog = request.schemaVersion == kFirstSchemaWithRotation ? ORRERY_LEGACY_ROTATION_CATALOG_VERSION
                                                                          : ORRERY_ROTATION_CATALOG_VERSION;
    // Agreement between request and result is not enough; the pair of ids must also exist in the
    // calendar of that catalogue.
    return request.rotationCatalogVersion == catalog && result.rotationCatalogVersion == catalog &&
           result.rotationId == request.rotationId && result.rotationWeekId == request.rotationWeekId &&
           TryGetRotationMetadata(catalog, request.rotationId, request.rotationWeekId);
}

bool IsHardCampaignRotation(const RotationMetadata& rotation) {
    return rotation.rotationCatalogVersion == ORRERY_ROTATION_CATALOG_VERSION && rotation.cycleIndex == 1;
}

Roster GetWheelHeroes(const RotationMetadata& rotation) {
    const std::span<const RosterNames> cycle = CycleOf(rotation.rotationCatalogVersion);
    // An unknown catalogue has a cycle of length 0, so this range test rejects it too.
    if (rotation.cycleIndex < 0 || rotation.cycleIndex >= Count(cycle)) return {};

    // A roster that came out short is built again each time.
    static std::map<const RosterNames*, Roster> pools;
    const RosterNames& names = cycle[rotation.cycleIndex];
    // The map holds the roster and the caller gets a copy, so changing the returned roster leaves
    // the pool as it was.
    Roster& roster = pools[&names];
    if (Count(roster) != SEGMENT_COUNT) roster = BuildPool(names);
    return roster;
}

Roster GetWheelHeroes(const PlayerProfile& profile) { return GetWheelHeroes(GetActiveRotation(profile)); }

Roster GetWheelHeroes() {
    const auto player = CurrentPlayer::Get();
    return player ? GetWheelHeroes(*player) : GetWheelHeroes(GetFallbackRotation(Clock::UtcNow()));
}

Roster GetWheelHeroesForRotation(int catalogVersion, std::string_view rotationId, std::string_view weekId) {
    const auto rotation = TryGetRotationMetadata(catalogVersion, rotationId, weekId);
    return rotation ? GetWheelHeroes(*rotation) : Roster{};
}

const HeroData* ResolveHero(std::string_view heroId, int segmentIndex, const Roster& roster) {
    // The database is asked first, then the roster by exact name, and the segment is the last
    // resort. An empty id skips the database, and a segment outside the roster gives null.
    if (const HeroData* hero = heroId.empty() ? nullptr : HeroDatabase::Resolve(heroId)) return hero;
    const auto* named =
        FindIf(roster, [&](const HeroData* hero) { return hero->name == heroId || hero->heroName == heroId; });
    if (named) return *named;
    return segmentIndex >= 0 && segmentIndex < Count(roster) ? roster[segmentIndex] : nullptr;
}

bool HeroIdentityMatches(const HeroData* hero, std::string_view id) {
    return hero && !IsBlank(id) && (EqualsIgnoreCase(hero->name, id) || EqualsIgnoreCase(hero->heroName, id));
}

}  // namespace qv::RouletteManager
