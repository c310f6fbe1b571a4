// What sets one hero's effects apart from another's: two colours, three pictures, and details of their own.
#pragma once

#include "battle/presentation/effects/pieces.h"

namespace qv {

enum class StatusEffectType;
struct HeroData;
struct SkillData;

namespace fx {

struct HeroLook {
    std::string heroName;
    Color primary;
    Color secondary;
    Art core = Art::MagicStar;
    Art spark = Art::MagicStar;
    Art impact = Art::SpikesImpact;

    // The skill may be null. A hero without a look of its own takes its element's colours.
    static HeroLook Of(const HeroData& hero, const SkillData* skill);

    Color Primary(float alpha) const { return primary.WithAlpha(alpha); }
    Color Secondary(float alpha) const { return secondary.WithAlpha(alpha); }
    std::string PieceName(const char* suffix) const { return "Vexa_" + heroName + suffix; }
};

Art StatusAccentTexture(StatusEffectType effect);

// Most heroes have none.
Pieces HeroSpecificSupportDetails(const HeroLook& look, const SkillData& skill);
Pieces HeroSpecificSelfDetails(const HeroLook& look, const SkillData& skill);
Pieces HeroSpecificImpactDetails(const HeroLook& look, int tier);
// The waves after the first hit; `hit` counts from 1.
Pieces ZureMultiHitAccent(const HeroLook& look, int hit);

}  // namespace fx
}  // namespace qv
