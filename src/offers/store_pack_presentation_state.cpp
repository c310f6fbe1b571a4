// The needs that the store notices: a skill, gear or star upgrade that the player could not pay for. Each need is
// reported once a run, and one of a hero of rare rarity or above unlocks the completion pack of that rarity for good.
#include "offers/store_pack_presentation_state.h"

#include <set>

#include "analytics/analytics_tracker.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/rules/gear_upgrade_rules.h"
#include "offers/rules/store_pack_catalog.h"
#include "platform/prefs.h"

namespace qv::StorePackPresentationState {
namespace {

// Lives in memory only, so a need can be reported again after a restart.
std::set<std::string>& NeedEventsThisRun() {
    static std::set<std::string> signatures;
    return signatures;
}

// A caller fills in what applies to its kind of upgrade; the defaults stand for no hero, no pack,
// nothing missing and no right to unlock.
struct Need {
    std::string upgradeType;
    std::string reason;
    Rarity rarity = Rarity::Common;
    std::string heroName;
    std::string heroPack;
    std::string completionProduct;
    int missingPrimary = 0;
    int64_t missingGold = 0;
    bool mayUnlock = false;
};

// Tries the unlock first and reports second. The order keeps the unlock independent of the
// once-a-run limit, and lets the event say whether this very call opened the pack.
void NoteNeed(const PlayerProfile& profile, Need need, std::string_view source) {
    const std::string rarity = ToLower(ToString(need.rarity));
    const std::string origin = OrElse(source, "unknown");
    const bool activated = need.mayUnlock && ActivateCompletion(profile, need.completionProduct, need.upgradeType,
                                                                need.reason, need.rarity, origin);
    // The missing amounts are not part of the signature, so being 100 gold short and later 50
    // short counts as one need. Skill needs carry no hero name, so two rare heroes blocked for the
    // same reason from the same source also count as one.
    const std::string signature =
        Join({OwnerKey(profile), need.upgradeType, rarity, need.reason, origin, need.heroName}, "|");
    // The insertion reports false for a signature already in the set, which ends a repeat here.
    if (!NeedEventsThisRun().insert(signature).second) return;
    AnalyticsTracker::Track("store_pack_need_detected", {{"upgrade_type", need.upgradeType},
                                                         {"block_reason", need.reason},
                                                         {"hero_rarity", rarity},
                                                         {"hero_name", need.heroName},
                                                         {"source", origin},
                                                         {"missing_primary_amount", need.missingPrimary},
                                                         {"missing_gold", need.missingGold},
                                                         {"completion_product_id", need.completionProduct},
                                                         {"hero_pack_product_id", need.heroPack},
                                                         {"completion_presentation_activated", activated}});
}

// The hero whose equipment holds the piece, in any slot.
const HeroData* Wearer(const PlayerProfile& profile, const std::string& instanceId) {
    for (const HeroEquipment& equipment : profile.heroEquipment) {
        for (const GearSlot slot : kGearSlots) {
            // An empty id must match nothing, or it would equal any slot that reports an empty id
            // and name the wrong hero.
            if (!instanceId.empty() && equipment.GetInstanceIdForSlot(slot) == instanceId)
                return HeroDatabase::Resolve(equipment.heroId);
        }
    }
    return nullptr;
}

}  // namespace

// Only rare, epic and legendary have a completion pack; any other rarity gives an empty id.
std::string CompletionProductFor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return std::string(StorePackCatalog::CompleteRareProductId);
        case Rarity::Epic: return std::string(StorePackCatalog::CompleteEpicProductId);
        case Rarity::Legendary: return std::string(StorePackCatalog::CompleteLegendaryProductId);
        default: return "";
    }
}

std::string HeroPackProductFor(std::string_view heroName) {
    if (EqualsIgnoreCase(heroName, "Ruvo")) return std::string(StorePackCatalog::RuvoProductId);
    if (EqualsIgnoreCase(heroName, "Diza")) return std::string(StorePackCatalog::DizaProductId);
    if (EqualsIgnoreCase(heroName, "Seraphine")) return std::string(StorePackCatalog::SeraphineProductId);
    if (EqualsIgnoreCase(heroName, "Vazada")) return std::string(StorePackCatalog::VazadaProductId);
    // Both names lead to the ascension offer. The id repeats the offer manager's kProductId and
    // has to stay equal to it.
    if (EqualsIgnoreCase(heroName, "Vaelith") || EqualsIgnoreCase(heroName, "Ruvavir"))
        return "com.quorvane.ruvavir_ascension";
    return "";
}

bool IsCompletionProduct(std::string_view productId) { return StorePackCatalog::IsCompletionPack(productId); }

// Returns true only for the call that unlocks the pack. A product that is no completion pack, a
// player without an id, a pack already bought and one already unlocked all give false and send no
// event.
bool ActivateCompletion(const PlayerProfile& profile, std::string_view productId, std::string_view trigger,
                        std::string_view reason, Rarity rarity, std::string_view source) {
    const std::string owner = OwnerKey(profile);
    if (!IsCompletionProduct(productId) || owner.empty() || StorePackCatalog::IsPurchased(&profile, productId))
        return false;
    const std::string key = CompletionKey(owner, productId);
    if (Prefs::GetInt(key) == 1) return false;
    Prefs::SetInt(key, 1);
    // Saved at once, so the unlock outlasts this run before the event is sent.
    Prefs::Save();
    AnalyticsTracker::Track("completion_pack_presentation_activated", {{"product_id", productId},
                                                                       {"trigger", trigger},
                                                                       {"block_reason", reason},
                                                                       {"hero_rarity", ToLower(ToString(rarity))},
                                                                       {"source", source}});
    return true;
}

// With 3 of 5 tomes and 900 of 1000 gold, the reason is missing_tomes_and_gold, with 2 tomes and
// 100 gold missing. If neither is short, nothing is noted.
void NoteBlockedSkillUpgrade(const PlayerProfile& profile, Rarity heroRarity, int ownedTomes, int requiredTomes,
                             int64_t ownedGold, int requiredGold, std::string_view source) {
    const bool tomesShort = ownedTomes < requiredTomes, goldShort = ownedGold < requiredGold;
    if (!tomesShort && !goldShort) return;
    NoteNeed(profile,
             {.upgradeType = "skill",
              .reason = tomesShort && goldShort ? "missing_tomes_and_gold"
                        : tomesShort            ? "missing_tomes"
                                                : "missing_gold",
              .rarity = heroRarity,
              .completionProduct = CompletionProductFor(heroRarity),
              .missingPrimary = std::max(0, requiredTomes - ownedTomes),
              .missingGold = std::max<int64_t>(0, requiredGold - ownedGold),
              .mayUnlock = true},
             source);
}

void NoteBlockedGearUpgrade(const PlayerProfile& profile, const OwnedGearData& gear, std::string_view source) {
    // Gear that cannot be upgraded further, or that the player can pay for, is no unmet need.
    if (!GearUpgradeManager::CanUpgrade(gear) || GearUpgradeManager::CanAfford(profile, gear)) return;
    int missing = 0;
    for (const GearUpgradeManager::MaterialRequirement& need : GearUpgradeManager::GetMaterialRequirements(gear)) {
        // Each material is clamped by itself, so a surplus of one cannot hide a lack of another:
        // needing 5 and holding 2, then needing 3 and holding 10, adds 3 and 0.
        missing += std::max(0, need.amount - profile.GetItemCount(ToString(need.category)));
    }
    const int64_t missingGold = std::max<int64_t>(0, GearUpgradeManager::GetGoldCost(gear) - profile.gold);
    // The wearer's rarity decides the pack. A piece that no hero wears is still reported, as
    // common and without a hero, but cannot unlock anything.
    const HeroData* hero = Wearer(profile, gear.instanceId);
    NoteNeed(profile,
             {.upgradeType = "gear",
              .reason = missing > 0 && missingGold > 0 ? "missing_materials_and_gold"
                        : missing > 0                  ? "missing_materials"
                                                       : "missing_gold",
              .rarity = hero ? hero->rarity : Rarity::Common,
              .heroName = hero ? hero->heroName : "",
              .completionProduct = hero ? CompletionProductFor(hero->rarity) : "",
              .missingPrimary = missing,
              .missingGold = missingGold,
              .mayUnlock = hero != nullptr},
             source);
}

// Names the hero's own pack instead of a completion pack and leaves mayUnlock false, so a star
// need is only reported. Holding 40 of 60 shards reports 20 missing.
void NoteBlockedStarUp(const PlayerProfile& profile, const HeroData& hero, int ownedShards, int requiredShards,
                       std::string_view source) {
    if (ownedShards >= requiredShards) return;
    NoteNeed(profile,
             {.upgradeType = "star_up",
              .reason = "missing_hero_shards",
              .rarity = hero.rarity,
              .heroName = hero.heroName,
              .heroPack = HeroPackProductFor(hero.heroName),
              .missingPrimary = std::max(0, requiredShards - ownedShards)},
             source);
}

}  // namespace qv::StorePackPresentationState
