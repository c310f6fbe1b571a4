// The current values behind a progression pack's floors, read from the profile and the hero table.
#include <algorithm>
#include <climits>

#include "app/game_services.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "shop/store_pack_details_popup.h"

namespace qv {
namespace {

// Two ids can name one hero, so the code below compares the heroes they resolve to. Null when
// neither lookup knows the id.
const HeroData* Resolve(std::string_view heroId) {
    const HeroData* hero = HeroDatabase::GetById(heroId);
    return hero ? hero : HeroDatabase::ResolveServerHero(heroId);
}

// With a known value of 20 and a floor of 10 the result is "20 > 20", as a floor takes nothing
// away. If the value is unknown, current is ignored and the floor stands alone. Negative numbers
// are written as 0.
std::string Transition(int current, int floor, bool currentKnown, bool grouped, const char* separator) {
    const auto write = [grouped](int value) { return grouped ? Grouped(value) : std::to_string(value); };
    const std::string left = currentKnown ? write(std::max(0, current)) : "?";
    const int shown = currentKnown ? std::max(floor, current) : floor;
    return left + separator + write(std::max(0, shown));
}

}  // namespace

using Popup = StorePackDetailsPopup;

const PlayerProfile* Popup::CurrentProfile() { return GameServices::Player().get(); }

const HeroData* Popup::FindHero(std::string_view heroName) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        // Case is ignored, and the first hero with the name wins.
        if (hero && EqualsIgnoreCase(hero->heroName, heroName)) return hero;
    }
    return nullptr;
}

const HeroData* Popup::FindHeroById(std::string_view heroId) {
    if (IsBlank(heroId)) return nullptr;
    const HeroData* hero = Resolve(heroId);
    return hero ? hero : FindHero(heroId);
}

const OwnedHeroData* Popup::FindOwnedHeroForDisclosure(const PlayerProfile* profile, std::string_view heroId,
                                                       const HeroData* resolvedHero) {
    if (!profile) return nullptr;
    // An exact id match anywhere in the list comes before any match through the hero table.
    for (const OwnedHeroData& owned : profile->ownedHeroes) {
        if (owned.heroId == heroId) return &owned;
    }
    if (!resolvedHero) return nullptr;
    // The profile may hold the hero under another id, so this pass compares the resolved heroes.
    for (const OwnedHeroData& owned : profile->ownedHeroes) {
        if (Resolve(owned.heroId) == resolvedHero) return &owned;
    }
    return nullptr;
}

int Popup::CurrentSkillMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                               const HeroData* hero) {
    if (!profile || !owned) return 0;
    // Three skills are assumed when the hero is unknown or lists none. The loop therefore runs at
    // least once and INT_MAX is not returned.
    const int skills = hero && !hero->skills.empty() ? static_cast<int>(hero->skills.size()) : 3;
    int least = INT_MAX;
    for (int index = 0; index < skills; ++index) {
        int level = profile->GetSkillLevel(heroId, index);
        // Levels may be stored under either id, and the higher one counts. If that gives 6, 2 and
        // 5 for three skills, the result is 2.
        if (owned->heroId != heroId) level = std::max(level, profile->GetSkillLevel(owned->heroId, index));
        least = std::min(least, std::max(0, level));
    }
    return least;
}

int Popup::CurrentGearMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                              const HeroData* hero) {
    if (!profile || !owned) return 0;
    const HeroEquipment* equipment = nullptr;
    for (const HeroEquipment& candidate : profile->heroEquipment) {
        // The test on hero matters: without it, an id that resolves to nothing would equal a null
        // hero and match the wrong equipment.
        if (candidate.heroId == heroId || candidate.heroId == owned->heroId ||
            (hero && Resolve(candidate.heroId) == hero)) {
            equipment = &candidate;
            break;
        }
    }
    if (!equipment) return 0;
    int least = INT_MAX;
    for (const GearSlot slot : {GearSlot::Weapon, GearSlot::Helmet, GearSlot::Chest, GearSlot::Gloves, GearSlot::Boots,
                                GearSlot::Accessory}) {
        const OwnedGearData* gear = profile->GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
        // One empty slot settles the result: five pieces at level 10 and no helmet give 0.
        if (!gear) return 0;
        least = std::min(least, std::max(0, gear->level));
    }
    return least;
}

int Popup::CurrentLeaderLevel(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId) {
    if (!profile || !owned) return 0;
    int level = profile->GetLeaderAbilityLevel(heroId);
    // As with skills, the better of the two ids' levels is used.
    if (owned->heroId != heroId) level = std::max(level, profile->GetLeaderAbilityLevel(owned->heroId));
    return std::max(0, level);
}

std::string Popup::FormatFloorTransition(int current, int floor, bool currentKnown) {
    return Transition(current, floor, currentKnown, true, " > ");
}

std::string Popup::FormatCompactFloorTransition(int current, int floor, bool currentKnown) {
    return Transition(current, floor, currentKnown, false, ">");
}

}  // namespace qv
