/*
 * Picks the heroes for the player's side and pairs each one's definition with a level and stars.
 * Build tries the selection, then the owned heroes, then the whole hero table when offline, and
 * cuts the first list that is not empty to three. The tutorial builder ignores the selection and
 * accepts one particular owned hero or returns an error code.
 */
#include "battle/scene/start/battle_party.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "campaign/campaign_context.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

constexpr size_t kSquadSize = 3;
constexpr const char* kTutorialHeroId = "Archer_01";

std::vector<OwnedHero> OwnedHeroes(const PlayerProfile& profile) {
    std::vector<OwnedHero> heroes;
    for (const OwnedHeroData& owned : profile.ownedHeroes) {
        // An owned hero without a definition is left out, so the list can be shorter than the
        // profile's.
        const HeroData* hero =
            GameServices::IsOffline() ? HeroDatabase::Resolve(owned.heroId) : HeroDatabase::GetById(owned.heroId);
        if (hero) heroes.push_back({.data = hero, .level = owned.level, .stars = std::max(1, owned.stars)});
    }
    return heroes;
}

// The selection names its heroes by display name.
std::vector<OwnedHero> SelectedSquad(const std::vector<OwnedHero>& owned) {
    std::vector<OwnedHero> squad;
    if (!CampaignContext::HasPartySelected()) return squad;
    for (const std::string& name : CampaignContext::GetSelectedPartyIds()) {
        // An owned hero wins over a loan of the same name, which keeps the player's level and
        // stars.
        const OwnedHero* hero = FindIf(owned, [&](const OwnedHero& each) { return each.data->heroName == name; });
        if (hero) {
            squad.push_back(*hero);
        } else if (const HeroData* loan = GameServices::IsOffline() ? HeroDatabase::GetByDisplayName(name) : nullptr) {
            // A loan keeps the default level and stars of OwnedHero. Online, a name that is not
            // owned is skipped.
            squad.push_back({.data = loan});
        }
    }
    return squad;
}

}  // namespace

std::vector<OwnedHero> BattleParty::Build() {
    std::vector<OwnedHero> party;
    if (const auto profile = GameServices::Player()) {
        const std::vector<OwnedHero> owned = OwnedHeroes(*profile);
        party = SelectedSquad(owned);
        // Also reached when a party was selected but none of its names could be found.
        if (party.empty()) party = owned;
    }
    if (party.empty() && GameServices::IsOffline()) {
        for (const HeroData* hero : HeroDatabase::AllHeroes()) party.push_back({.data = hero});
    }
    // Keeps the order: with five heroes owned and no selection, the first three fight.
    if (party.size() > kSquadSize) party.resize(kSquadSize);
    return party;
}

std::optional<OwnedHero> BattleParty::TryBuildFirstTutorialDiza(std::string& errorCode) {
    const auto profile = GameServices::Player();
    const OwnedHeroData* owned =
        profile ? FindBy(profile->ownedHeroes, &OwnedHeroData::heroId, kTutorialHeroId) : nullptr;
    const HeroData* hero = HeroDatabase::GetById(kTutorialHeroId);
    // The checks run from the general to the particular, and the first that fails names the error.
    // On success errorCode is left as it was.
    if (!profile || !GameServices::ActiveBackend() || profile->ownedHeroes.empty()) {
        errorCode = "tutorial_roster_missing";
    } else if (!owned || owned->instanceId.empty()) {
        errorCode = "tutorial_diza_not_owned";
    } else if (!hero || hero->name != kTutorialHeroId) {
        errorCode = "tutorial_diza_content_missing";
    } else {
        return OwnedHero{.data = hero, .level = std::max(1, owned->level), .stars = std::max(1, owned->stars)};
    }
    return std::nullopt;
}

std::vector<std::string> BattleParty::HeroAssetIds(const std::vector<OwnedHero>& heroes) {
    std::vector<std::string> ids;
    for (const OwnedHero& hero : heroes) {
        if (hero.data && !hero.data->name.empty()) ids.push_back(hero.data->name);
    }
    return ids;
}

}  // namespace qv
