/*
 * Folds factions into groups and gives the names and sort order of those groups. Calls that take a
 * faction first map it through GetGroup, so that switch is the one place where membership is
 * decided.
 */
#include "core/definitions/hero_faction_utility.h"

#include "base/collections.h"

namespace qv {

namespace {

struct GroupNames {
    HeroFactionGroup group;
    const char* displayName;
    const char* leaderTargetName;
};

// Stands in for any group that the table below does not list, so a name look-up always has
// something to answer.
constexpr GroupNames kOtherNames{HeroFactionGroup::Other, "OTHER", "Matching faction"};
// The two texts of a group differ in more than case: Elves shows as "ELVES" but is "Elf" as a
// leader's target.
constexpr GroupNames kGroupNames[] = {
    {HeroFactionGroup::Human, "HUMAN", "Human"},    {HeroFactionGroup::Elves, "ELVES", "Elf"},
    {HeroFactionGroup::Undead, "UNDEAD", "Undead"}, {HeroFactionGroup::Orcs, "ORC", "Orc"},
    {HeroFactionGroup::Dwarves, "DWARF", "Dwarf"},  {HeroFactionGroup::Demons, "DEMON", "Demon"},
    {HeroFactionGroup::Beasts, "BEAST", "Beast"},   {HeroFactionGroup::Dragonkin, "DRAGONKIN", "Dragonkin"},
};

const GroupNames& NamesOf(HeroFactionGroup group) {
    const GroupNames* names = FindBy(kGroupNames, &GroupNames::group, group);
    return names ? *names : kOtherNames;
}

}  // namespace

HeroFactionGroup HeroFactionUtility::GetGroup(Faction faction) {
    switch (faction) {
        case Faction::Human: return HeroFactionGroup::Human;
        case Faction::HighElf:
        // Both elf factions share a group, so Matches and the names treat them alike.
        case Faction::WoodElf: return HeroFactionGroup::Elves;
        case Faction::Orc: return HeroFactionGroup::Orcs;
        case Faction::Undead: return HeroFactionGroup::Undead;
        case Faction::Demon: return HeroFactionGroup::Demons;
        case Faction::Beast: return HeroFactionGroup::Beasts;
        case Faction::Dragonkin: return HeroFactionGroup::Dragonkin;
        case Faction::Dwarf: return HeroFactionGroup::Dwarves;
    }
    // The switch has no default, which lets compilers warn about an unhandled faction. This line
    // catches values outside the enumerators, such as a number cast to the enum.
    return HeroFactionGroup::Other;
}

std::string HeroFactionUtility::GetDisplayName(Faction faction) { return GetDisplayName(GetGroup(faction)); }
std::string HeroFactionUtility::GetDisplayName(HeroFactionGroup group) { return NamesOf(group).displayName; }
std::string HeroFactionUtility::GetLeaderTargetName(HeroFactionGroup group) { return NamesOf(group).leaderTargetName; }
bool HeroFactionUtility::Matches(Faction faction, HeroFactionGroup group) { return GetGroup(faction) == group; }

int HeroFactionUtility::SortRank(HeroFactionGroup group) {
    // Ranks are the enum's own values, so reordering the enum reorders whatever is sorted by them.
    // Other, and anything after it, ranks 99, behind the named groups as long as their values stay
    // below that.
    return group < HeroFactionGroup::Other ? static_cast<int>(group) : 99;
}

}  // namespace qv
