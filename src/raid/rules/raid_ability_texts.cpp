/*
 * Builds the player-facing wording for boss abilities from the mechanic and its configured
 * numbers. Body joins the rules to the cadence, while the other functions each return one short
 * line. Numbers are held to at least 1 here, so the text never promises zero turns.
 */
#include "raid/rules/raid_ability_texts.h"

#include <algorithm>

#include "base/format.h"

namespace qv::RaidAbilityTexts {
namespace {

// A period of 1 reads "Every 1 boss turn." and 3 reads "Every 3 boss turns."; zero or less is
// shown as 1, as Period in the schedule treats it.
std::string Cadence(const RaidAbility& ability) {
    const int every = std::max(1, ability.triggerEveryNTurns);
    return fmt::format("<color=#E6BE5C>Every {} {}</color>", every, every == 1 ? "boss turn." : "boss turns.");
}

// Each text ends in a line break, so that the cadence Body appends starts on its own line. For
// None the result is empty and the tooltip shows the cadence alone.
std::string Rules(const RaidAbility& ability) {
    // The same lower bound as StatusTurns in the schedule, so the two must change together.
    const int turns = std::max(1, ability.durationTurns);
    switch (ability.mechanic) {
        case RaidMechanic::InfernalExecution:
            return fmt::format(
                "Marks a hero to be DEVOURED. Duzezo rejects DEFENSE DOWN and STUN outside the wind-up. Disable AUTO "
                "before Purge, then use one manually when BREAK NOW appears on a hero with a ready Break skill; "
                "autoplay or choosing another action closes that window.\nWarning: {} boss turn(s).\n",
                std::max(1, ability.telegraphLeadTurns));
        case RaidMechanic::HealBlock: return fmt::format("Seals ALL healing on your team for {} turns.\n", turns);
        case RaidMechanic::EnrageAoE:
            return "Erupts, striking your ENTIRE party at once. Shields and defense buffs soften it.\n";
        case RaidMechanic::AttackUpSelf:
            return fmt::format("Duzezo empowers itself, raising its attack for {} turns.\n", turns);
        case RaidMechanic::CleanseSelf:
            return "Strips every debuff and opens Devour's only Break window. Disable AUTO to answer BREAK NOW "
                   "manually; automatic Break casts are rejected. Outside that wind-up Duzezo also rejects DEFENSE "
                   "DOWN and STUN.\n";
        case RaidMechanic::None: break;
    }
    return "";
}

}  // namespace

// The cases return and None breaks out, so a mechanic without a title here shows its ToString
// name.
std::string Title(RaidMechanic mechanic) {
    switch (mechanic) {
        case RaidMechanic::InfernalExecution: return "Devour";
        case RaidMechanic::HealBlock: return "Smother Light";
        case RaidMechanic::EnrageAoE: return "Cinderburst";
        case RaidMechanic::AttackUpSelf: return "Stoke Flames";
        case RaidMechanic::CleanseSelf: return "Purge Hexes";
        case RaidMechanic::None: break;
    }
    return ToString(mechanic);
}

std::string Body(const RaidAbility& ability) { return Rules(ability) + Cadence(ability); }

// `countered` picks the whole sentence, not just an ending, because the hero's name stands in a
// different place in each.
std::string DevourLine(const std::string& heroName, bool countered) {
    return countered ? "DEVOUR RESISTED — " + heroName + " holds!" : heroName + " DEVOURED!";
}

std::string FlashLine(RaidMechanic mechanic) {
    switch (mechanic) {
        case RaidMechanic::HealBlock: return "HEALING SEALED!";
        case RaidMechanic::EnrageAoE: return "CINDERBURST!";
        case RaidMechanic::AttackUpSelf: return "DUZEZO EMPOWERED!";
        case RaidMechanic::CleanseSelf: return "OLD BREAKS PURGED!";
        // InfernalExecution lands here too; its line needs the hero's name and comes from
        // DevourLine.
        default: return "";
    }
}

}  // namespace qv::RaidAbilityTexts
