/*
 * Answers which one-time packs a profile has bought, which are listed for it and in what order.
 * Two tables keyed by product id hold the purchase flags and the sort positions. ShouldDisplay
 * combines the other checks: campaign progress, the faction on screen and whether the pack's
 * heroes can still gain from it. Those hero checks read the profile's owned heroes, and nothing
 * here except MarkPurchased changes the profile.
 */
#include "offers/rules/store_pack_catalog.h"

#include <array>
#include <utility>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"

namespace qv::StorePackCatalog {
namespace {

struct Flagged {
    std::string_view productId;
    // A pointer to member, so one table serves both reading and setting the flag on whichever
    // profile is given.
    bool PlayerProfile::* flag;
};

// Holds the same 13 ids that IsStorePack accepts. A one-time pack added there needs a row here
// too, or MarkPurchased silently does nothing and the pack never reads as bought.
constexpr std::array<Flagged, 13> kFlags{{
    {ForgeProductId, &PlayerProfile::forgePackPurchased},
    {RuvoProductId, &PlayerProfile::ruvoPackPurchased},
    {DizaProductId, &PlayerProfile::dizaPackPurchased},
    {SeraphineProductId, &PlayerProfile::seraphinePackPurchased},
    {VazadaProductId, &PlayerProfile::vazadaPackPurchased},
    {CompleteRareProductId, &PlayerProfile::completeRarePackPurchased},
    {CompleteEpicProductId, &PlayerProfile::completeEpicPackPurchased},
    {CompleteLegendaryProductId, &PlayerProfile::completeLegendaryPackPurchased},
    {FactionHumansProductId, &PlayerProfile::factionHumansPackPurchased},
    {FactionUndeadProductId, &PlayerProfile::factionUndeadPackPurchased},
    {FactionElvesProductId, &PlayerProfile::factionElvesPackPurchased},
    {FactionDwarvesProductId, &PlayerProfile::factionDwarvesPackPurchased},
    {HyperdriveProductId, &PlayerProfile::hyperdrivePackPurchased},
}};

bool PlayerProfile::* FlagOf(std::string_view productId) {
    for (const Flagged& entry : kFlags) {
        if (entry.productId == productId) return entry.flag;
    }
    return nullptr;
}

// Tries the id as a database id first and only then as a server id, so both spellings lead to one
// definition.
const HeroData* ResolveHero(std::string_view heroId) {
    if (const HeroData* hero = HeroDatabase::GetById(heroId)) return hero;
    return HeroDatabase::ResolveServerHero(heroId);
}

constexpr int kMaxedGearLevel = 5;
constexpr int kMaxedSkillLevel = 3;
constexpr int kMaxedLevel = 120;
constexpr int kMaxedStars = 6;

}  // namespace

// Lower numbers come first. The gaps leave room between groups, and Ruvo's 99 puts it after the
// other listed packs but before unknown ids at 1000.
int SortOrder(std::string_view productId) {
    static constexpr std::array<std::pair<std::string_view, int>, 15> kOrder{{
        {HyperdriveProductId, 0},
        {DizaProductId, 1},
        {SeraphineProductId, 2},
        {VazadaProductId, 3},
        {FactionHumansProductId, 4},
        {FactionUndeadProductId, 5},
        {FactionElvesProductId, 6},
        {FactionDwarvesProductId, 7},
        {RuvoProductId, 99},
        {Energy600ProductId, 10},
        {Energy1200ProductId, 11},
        {ForgeProductId, 20},
        {CompleteRareProductId, 21},
        {CompleteEpicProductId, 22},
        {CompleteLegendaryProductId, 23},
    }};
    for (const auto& [id, order] : kOrder) {
        if (id == productId) return order;
    }
    return 1000;
}

bool IsPurchased(const PlayerProfile* profile, std::string_view productId) {
    const auto flag = FlagOf(productId);
    // A null profile or a product without a flag, such as the energy packs, reads as not bought,
    // which keeps those packs repeatable.
    return profile && flag && profile->*flag;
}

void MarkPurchased(PlayerProfile* profile, std::string_view productId) {
    if (const auto flag = FlagOf(productId); profile && flag) profile->*flag = true;
}

bool TryGetFactionPackDefinition(std::string_view productId, HeroFactionGroup& faction,
                                 std::vector<std::string_view>& heroIds) {
    // Both outputs are reset first, so a product that is no faction pack leaves Other and an empty
    // list rather than the caller's old values.
    faction = HeroFactionGroup::Other;
    heroIds.clear();
    if (productId == FactionHumansProductId) {
        faction = HeroFactionGroup::Human;
        heroIds = {"Warrior_01", "Support_01", "Aeryn"};
    } else if (productId == FactionUndeadProductId) {
        faction = HeroFactionGroup::Undead;
        heroIds = {"Morgrim", "Skarn", "Vespera"};
    } else if (productId == FactionElvesProductId) {
        faction = HeroFactionGroup::Elves;
        heroIds = {"Archer_01", "Ignaris", "Seraphine"};
    } else if (productId == FactionDwarvesProductId) {
        faction = HeroFactionGroup::Dwarves;
        heroIds = {"Torvald", "Vazada", "Garrik"};
    }
    return !heroIds.empty();
}

bool ProgressionPackGateSatisfied(const PlayerProfile& profile) {
    // Either record of stage 4-10 will do, an entry in the cleared list or at least one star; the
    // faction campaign must be enabled as well.
    const bool cleared = std::ranges::find(profile.clearedStages, "4-10") != profile.clearedStages.end() ||
                         profile.GetStarsForStage("4-10") > 0;
    return profile.factionCampaignEnabled && cleared;
}

bool FactionPackHasMeaningfulHeroValue(const PlayerProfile& profile, std::string_view productId) {
    HeroFactionGroup faction{};
    std::vector<std::string_view> heroIds;
    // Products without a faction definition are not judged here and pass.
    if (!TryGetFactionPackDefinition(productId, faction, heroIds)) return true;
    // One hero missing or below 4 stars keeps the pack worthwhile: stars of 4, 4 and 3 pass, while
    // 4, 4 and 4 do not.
    return std::ranges::any_of(heroIds, [&](std::string_view id) { return !ProfileHeroAtStarFloor(profile, id, 4); });
}

bool FactionPackContextSatisfied(std::string_view productId, std::optional<HeroFactionGroup> immediateSelection) {
    // Without a faction on screen there is nothing to match, so each pack fits.
    if (!immediateSelection) return true;
    HeroFactionGroup faction{};
    std::vector<std::string_view> heroIds;
    TryGetFactionPackDefinition(productId, faction, heroIds);
    return faction == *immediateSelection;
}

// The result points into the profile's own hero list, so use it before that list changes. It is
// null for a null profile, an empty id or a hero that is not owned.
const OwnedHeroData* FindOwnedHero(const PlayerProfile* profile, std::string_view heroId) {
    if (!profile || heroId.empty()) return nullptr;
    for (const OwnedHeroData& owned : profile->ownedHeroes) {
        if (owned.heroId == heroId) return &owned;
    }
    // Without an exact match, both ids are resolved and their definitions compared by address,
    // which finds a hero stored under another id.
    const HeroData* hero = ResolveHero(heroId);
    if (!hero) return nullptr;
    for (const OwnedHeroData& owned : profile->ownedHeroes) {
        if (ResolveHero(owned.heroId) == hero) return &owned;
    }
    return nullptr;
}

bool ProfileHeroAtStarFloor(const PlayerProfile& profile, std::string_view heroId, int floor) {
    const OwnedHeroData* owned = FindOwnedHero(&profile, heroId);
    // A floor of 0 or less is never met, even by an owned hero.
    return floor > 0 && owned && owned->stars >= floor;
}

// True only when nothing is left to raise: level 120, 6 stars, three skills at 3, the leader
// ability if asked for, and gear of level 5 in all six slots. The first shortfall ends the check.
bool ProfileHeroAtHyperdriveFloor(const PlayerProfile& profile, std::string_view heroId, int leaderFloor) {
    const auto owned = std::ranges::find(profile.ownedHeroes, heroId, &OwnedHeroData::heroId);
    if (owned == profile.ownedHeroes.end() || owned->level < kMaxedLevel || owned->stars < kMaxedStars) return false;
    for (int skill = 0; skill < 3; ++skill) {
        if (profile.GetSkillLevel(heroId, skill) < kMaxedSkillLevel) return false;
    }
    // A leader floor of 0 skips this check, for heroes whose leader ability should not count.
    if (leaderFloor >= 1 && profile.GetLeaderAbilityLevel(heroId) < leaderFloor) return false;
    const auto equipment = std::ranges::find(profile.heroEquipment, heroId, &HeroEquipment::heroId);
    if (equipment == profile.heroEquipment.end()) return false;
    for (const GearSlot slot : {GearSlot::Weapon, GearSlot::Helmet, GearSlot::Chest, GearSlot::Gloves, GearSlot::Boots,
                                GearSlot::Accessory}) {
        const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
        // A slot whose gear cannot be found counts as unfinished, just like gear below level 5.
        if (!gear || gear->level < kMaxedGearLevel) return false;
    }
    return true;
}

bool HyperdriveHasMeaningfulHeroValue(const PlayerProfile& profile) {
    // The pack loses its value only once all three heroes are at the floor; a single unfinished
    // one keeps it listed. Only Vaelith must also have the leader ability at 3.
    return !(ProfileHeroAtHyperdriveFloor(profile, "Vaelith", 3) &&
             ProfileHeroAtHyperdriveFloor(profile, "Ysolde", 0) && ProfileHeroAtHyperdriveFloor(profile, "Corvin", 0));
}

bool ShouldDisplay(const PlayerProfile* profile, std::string_view productId,
                   std::optional<HeroFactionGroup> immediateSelection, bool completionPresented) {
    // Energy packs stop here too, since they are not one-time packs.
    if (!IsStorePack(productId)) return false;
    if (IsFactionProgressionPack(productId)) {
        // The null test must come first, because the checks that follow dereference the profile.
        if (!profile || !ProgressionPackGateSatisfied(*profile)) return false;
        if (!FactionPackHasMeaningfulHeroValue(*profile, productId)) return false;
        if (!FactionPackContextSatisfied(productId, immediateSelection)) return false;
    }
    // Without a profile this pack is hidden, whereas the Ruvo and Seraphine packs below stay
    // listed.
    if (productId == HyperdriveProductId && (!profile || !HyperdriveHasMeaningfulHeroValue(*profile))) return false;
    // Hidden only at 6 stars, so an owner with fewer can still buy the pack.
    if (productId == RuvoProductId && profile && ProfileHeroAtStarFloor(*profile, "Ruvo", 6)) return false;
    if (productId == SeraphineProductId && profile && ProfileHeroAtStarFloor(*profile, "Seraphine", 6)) return false;
    return !IsCompletionPack(productId) || completionPresented;
}

}  // namespace qv::StorePackCatalog
