/*
 * Reduces elements to groups and decides match-ups between groups. GetGroup comes first in every
 * query, so Light and Dark behave alike. Damage dealt and damage taken go through the same Matchup
 * and differ only in the factors passed in, which keeps both in agreement about who has the
 * advantage.
 */
#include "battle/rules/element_matrix.h"

namespace qv {
namespace {

float Matchup(Element hero, Element boss, float counterMultiplier, float gloamMultiplier) {
    // Must be tested first, so that Gloam against Gloam gets the counter's factor. Gloam against a
    // triangle group gets the smaller bonus, and all other pairs get 1: a hero whose element is
    // countered by the boss has no penalty here.
    if (ElementMatrix::IsCounter(hero, boss)) return counterMultiplier;
    const bool gloamAgainstTriangle = ElementMatrix::GetGroup(hero) == ElementGroup::Gloam &&
                                      ElementMatrix::IsTriangleGroup(ElementMatrix::GetGroup(boss));
    return gloamAgainstTriangle ? gloamMultiplier : 1.0f;
}

}  // namespace

ElementGroup ElementMatrix::GetGroup(Element element) {
    switch (element) {
        case Element::Fire: return Group::Flame;
        case Element::Water: return Group::Frost;
        case Element::Wind: return Group::Storm;
        case Element::Light:
        case Element::Dark: return Group::Gloam;
        default: return Group::Neutral;
    }
}

// The triangle runs in a circle: Storm beats Frost, Frost beats Flame and Flame beats Storm.
ElementGroup ElementMatrix::GetCounterOf(Group defender) {
    switch (defender) {
        case Group::Frost: return Group::Storm;
        case Group::Flame: return Group::Frost;
        case Group::Storm: return Group::Flame;
        default: return Group::Neutral;
    }
}

// Depends on the order of the ElementGroup values: the three triangle groups must come before
// Gloam, and Neutral must not.
bool ElementMatrix::IsTriangleGroup(Group group) { return group < Group::Gloam; }

bool ElementMatrix::IsCounter(Element attacker, Element defender) {
    const Group defending = GetGroup(defender);
    if (IsTriangleGroup(defending)) return GetGroup(attacker) == GetCounterOf(defending);
    // Light and Dark counter each other and also themselves, as both are Gloam.
    return defending == Group::Gloam && GetGroup(attacker) == Group::Gloam;
}

float ElementMatrix::GetHeroDamageDealtMultiplier(Element heroElement, Element bossElement) {
    return Matchup(heroElement, bossElement, COUNTER_DAMAGE_MULT, GLOAM_DAMAGE_MULT);
}

float ElementMatrix::GetHeroDamageTakenMultiplier(Element heroElement, Element bossElement) {
    return Matchup(heroElement, bossElement, COUNTER_TAKEN_MULT, GLOAM_TAKEN_MULT);
}

std::string ElementMatrix::GetDisplayName(Element element) { return ToString(GetGroup(element)); }

Color ElementMatrix::GetGroupColor(Element element) {
    switch (GetGroup(element)) {
        case Group::Flame: return {0.91f, 0.44f, 0.25f};
        case Group::Frost: return {0.30f, 0.62f, 0.91f};
        case Group::Gloam: return {0.61f, 0.51f, 0.85f};
        case Group::Storm: return {0.27f, 0.70f, 0.63f};
        default: return {0.60f, 0.60f, 0.60f};
    }
}

}  // namespace qv
