/*
 * Decides whom a leader's bonus reaches and puts it into words. AppliesTo and GetTargetDisplayName
 * switch on the same target, so a new kind of target needs a case in both; without one it falls to
 * the default and counts as all allies. GetDisplayDescription combines that wording with the
 * bonuses above zero.
 */
#include "core/definitions/leader_ability.h"

#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_faction_utility.h"

namespace qv {

bool LeaderAbility::HasAnyBonus() const {
    return hpBonusPct > 0 || attackBonusPct > 0 || defenseBonusPct > 0 || speedBonusPct > 0;
}

bool LeaderAbility::AppliesTo(const HeroData* ally) const {
    switch (target) {
        case LeaderAbilityTarget::FactionGroup: return ally && ally->IsFaction(targetFaction);
        case LeaderAbilityTarget::ElementGroup:
            return ally && ElementMatrix::GetGroup(ally->element) == targetElementGroup;
        default: return true;
    }
}

std::string LeaderAbility::GetTargetDisplayName() const {
    switch (target) {
        case LeaderAbilityTarget::FactionGroup:
            return fmt::format("Other {} allies", HeroFactionUtility::GetLeaderTargetName(targetFaction));
        case LeaderAbilityTarget::ElementGroup: return fmt::format("Other {} allies", targetElementGroup);
        default: return "Other allies";
    }
}

std::string LeaderAbility::GetDisplayDescription() const {
    if (!description.empty()) return description;
    const std::pair<float, const char*> bonuses[] = {
        {hpBonusPct, "HP"}, {attackBonusPct, "ATK"}, {defenseBonusPct, "DEF"}, {speedBonusPct, "SPD"}};
    // Keeps the order of the table above. An unnamed ability for all allies with HP and SPD
    // bonuses reads "Other allies gain +… HP, +… SPD while this hero leads."
    std::vector<std::string> parts;
    for (const auto& [fraction, stat] : bonuses) {
        // Negative fractions are left out like zero, the same test as in HasAnyBonus, so the list
        // is empty exactly when that returns false.
        if (fraction > 0) parts.push_back(fmt::format("+{} {}", Percent(fraction), stat));
    }
    if (parts.empty()) return "No bonus configured.";
    return fmt::format("{} gain {} while {} leads.", GetTargetDisplayName(), Join(parts, ", "),
                       OrElse(abilityName, "this hero"));
}

}  // namespace qv
