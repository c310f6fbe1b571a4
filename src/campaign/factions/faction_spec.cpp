/*
 * Holds the fixed table of factions and decides whether a player may enter each one's campaign. A
 * faction's position in the table is the index that IndexOf and FindOwnedFactionIndex return.
 * EntryFor picks the state and EntryLabel turns it into the button's text, so a new state needs
 * handling in both.
 */
#include "campaign/factions/faction_spec.h"

#include <fmt/format.h>

#include "base/collections.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"

namespace qv::FactionSpecs {
namespace {

using namespace FactionCampaignProgression;

// clang-format off
constexpr std::array<FactionSpec, 4> kFactions{{
    {"humans", "HUMANS", "Duzoror", "DUZOROR", "HONOR ABOVE ALL",
     "scenery/place/humans", "thumb/Duzoror", "icon/faction_human",
     CoreHumanChapter, HeroTalentSystem::HumanTokenKey, {0.22f, 0.58f, 1, 1}, "RECRUIT A HUMAN HERO"},
    {"undead", "UNDEAD", "Ruvavir", "RUVAVIR", "DEATH IS ONLY THE BEGINNING",
     "scenery/place/undead", "thumb/Ruvavir", "icon/faction_undead",
     CoreUndeadChapter, HeroTalentSystem::UndeadTokenKey, {0.64f, 0.3f, 0.92f, 1}, "RECRUIT AN UNDEAD HERO"},
    {"elves", "ELVES", "Diza", "DIZA", "THE WILD ENDURES",
     "scenery/place/elves", "thumb/Diza", "icon/faction_elves",
     CoreElvesChapter, HeroTalentSystem::ElvesTokenKey, {0.3f, 0.82f, 0.5f, 1}, "RECRUIT AN ELF HERO"},
    {"dwarfs", "DWARFS", "Garrik", "GARRIK", "FORGE YOUR LEGACY",
     "scenery/place/dwarfs", "thumb/Garrik", "icon/faction_dwarves",
     CoreDwarvesChapter, HeroTalentSystem::DwarvesTokenKey, {0.94f, 0.42f, 0.18f, 1}, "RECRUIT A DWARF HERO"},
}};
// clang-format on

}  // namespace

const std::array<FactionSpec, 4>& All() { return kFactions; }

int IndexOf(std::string_view id) {
    const FactionSpec* faction = FindBy(kFactions, &FactionSpec::id, id);
    // The pointer's distance from the start of the table is the index: "elves" gives 2. An unknown
    // id gives 0, the same as "humans", so callers cannot tell the two apart.
    return faction ? static_cast<int>(faction - kFactions.data()) : 0;
}

// A hero's faction is recognised by its token key, which has to match the key in the faction's
// row.
bool ProfileOwnsFactionHero(const PlayerProfile& profile, const FactionSpec& faction) {
    return AnyOf(profile.ownedHeroes, [&](const OwnedHeroData& owned) {
        const HeroData* hero = HeroDatabase::GetById(owned.heroId);
        // Owned heroes whose id is not in the database are passed over.
        return hero && HeroTalentSystem::TokenKeyForHero(*hero) == faction.tokenItemTypeName;
    });
}

int FindOwnedFactionIndex(const PlayerProfile& profile, int preferred) {
    // Requires an index from 0 to 3; at() throws for anything else, including the -1 this function
    // itself can return.
    if (ProfileOwnsFactionHero(profile, kFactions.at(preferred))) return preferred;
    // With `preferred` 2, no elf, but a human and a dwarf owned, the result is 0.
    for (int index = 0; index < Count(kFactions); ++index) {
        if (ProfileOwnsFactionHero(profile, kFactions[index])) return index;
    }
    return -1;
}

Entry EntryFor(const PlayerProfile* profile, const FactionSpec& faction) {
    // The order decides which obstacle the player reads about: the feature gate first, then the
    // story, and the missing hero only when nothing else stands in the way.
    if (!FactionFeatureGate::IsAvailable()) return Entry::Unavailable;
    // No profile counts as a locked story.
    if (!profile || !HasTrustedMainCampaignUnlock(*profile)) return Entry::StoryLocked;
    return ProfileOwnsFactionHero(*profile, faction) ? Entry::Open : Entry::NoHero;
}

std::string EntryLabel(Entry entry, const FactionSpec& faction) {
    switch (entry) {
        case Entry::Unavailable: return "FACTION ACCESS TEMPORARILY UNAVAILABLE";
        case Entry::StoryLocked: return "CLEAR MAIN CAMPAIGN 4-10 TO UNLOCK";
        case Entry::NoHero: return faction.missingHeroLabel;
        case Entry::Open: break;
    }
    return fmt::format("ENTER {} CAMPAIGN", faction.label);
}

}  // namespace qv::FactionSpecs
