// Which elements counter which, what that is worth against a boss, and how an element's group is shown.
#pragma once

#include <string>

#include "base/color.h"
#include "core/enums.h"

namespace qv {

class ElementMatrix {
public:
    using Group = ElementGroup;

    static constexpr float COUNTER_DAMAGE_MULT = 1.25f;
    static constexpr float COUNTER_TAKEN_MULT = 0.85f;
    static constexpr float GLOAM_DAMAGE_MULT = 1.10f;
    static constexpr float GLOAM_TAKEN_MULT = 0.95f;

    static Group GetGroup(Element element);
    // The group that beats a triangle group; Neutral for any other.
    static Group GetCounterOf(Group defender);
    static bool IsTriangleGroup(Group group);
    static bool IsCounter(Element attacker, Element defender);

    static float GetHeroDamageDealtMultiplier(Element heroElement, Element bossElement);
    static float GetHeroDamageTakenMultiplier(Element heroElement, Element bossElement);

    static std::string GetDisplayName(Element element);
    static Color GetGroupColor(Element element);
};

}  // namespace qv
