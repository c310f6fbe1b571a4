/*
 * Chooses the colours, pictures and extra pieces that tell one hero's effects from another's. A
 * caller first gets a look from HeroLook::Of and then passes it to the functions that return
 * pieces, most of which pick by the hero's name in that look. The names are matched whole against
 * fixed tables and literals, so a renamed hero falls back to the colours of its element and loses
 * its extras. Nothing here plays anything or changes shared state: the result is a list of pieces
 * for the caller to play.
 */
#include "battle/presentation/effects/hero_looks.h"

#include "base/collections.h"
#include "base/strings.h"
#include "battle/presentation/skill_vfx_player.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/skill_data.h"

namespace qv::fx {
namespace {

using enum Art;

// Rows are filled by position: the name, the main and the second colour, then three pictures. The
// pictures all have the same type, so swapping two of them still compiles and only shows on
// screen. A hero's name stands in one row only.
const HeroLook kLooks[] = {
    {"Aeryn", {0.55f, 0.92f, 1}, {0.88f, 1, 1}, StarBlurred, MagicStar, RingIce},
    {"Dedadev", {1, 0.62f, 0.2f}, {1, 0.88f, 0.42f}, MagicStar, HitTriangleDiamond, SpikesImpact},
    {"Cassian", {0.68f, 0.93f, 1}, {0.92f, 1, 1}, MagicStar, MagicStar, SpikesImpact},
    {"Corvin", {0.82f, 0.12f, 0.26f}, {1, 0.62f, 0.2f}, Skull, FireCircleCrisp, Skull},
    {"Garrik", {0.72f, 0.92f, 0.36f}, {1, 0.78f, 0.26f}, HitTriangleDiamond, HitTriangleDiamond, SpikesImpact},
    {"Ignaris", {1, 0.52f, 0.14f}, {1, 0.86f, 0.4f}, FireCircleCrisp, FireCircleCrisp, FireCircleCrisp},
    {"Zure", {0.18f, 0.64f, 1}, {0.68f, 1, 1}, RingIce, ElectricSpark, RingIce},
    {"Zirezo", {0.78f, 0.25f, 1}, {1, 0.42f, 0.92f}, Skull, HitTriangleDiamond, Skull},
    {"Kragg", {0.95f, 0.62f, 0.28f}, {0.8f, 0.86f, 0.92f}, HitTriangleDiamond, HitTriangleDiamond, SpikesImpact},
    {"Diza", {1, 0.82f, 0.26f}, {1, 0.96f, 0.58f}, MagicStar, MagicStar, SpikesImpact},
    {"Ruvo", {1, 0.9f, 0.35f}, {1, 1, 0.82f}, MagicStar, MagicStar, AuraRays},
    {"Ruvavir", {0.56f, 0.22f, 0.88f}, {0.72f, 1, 0.46f}, CloudBlur, HitTriangleDiamond, Skull},
    {"Morgrim", {0.52f, 0.76f, 0.26f}, {0.86f, 1, 0.62f}, CloudBlur, HitTriangleDiamond, SpikesImpact},
    {"Divov", {0.4f, 1, 0.86f}, {0.86f, 1, 0.55f}, ElectricSpark, ElectricSpark, RingElectric},
    {"Runa", {1, 0.43f, 0.1f}, {0.42f, 0.92f, 1}, AuraRunic, ElectricSpark, FireCircleCrisp},
    {"Seraphine", {1, 0.35f, 0.08f}, {1, 0.78f, 0.22f}, FireCircleCrisp, FireCircleCrisp, FireCircleCrisp},
    {"Seren", {0.22f, 0.88f, 1}, {1, 0.86f, 0.3f}, MagicStar, MagicStar, AuraRays},
    {"Vazada", {0.62f, 0.96f, 0.86f}, {1, 0.45f, 0.72f}, AuraRunic, MagicStar, AuraRunic},
    {"Skarn", {0.54f, 0.22f, 0.78f}, {0.72f, 1, 0.36f}, AuraRunic, HitTriangleDiamond, AuraRunic},
    {"Torvald", {0.82f, 0.62f, 0.28f}, {0.76f, 0.9f, 1}, HitTriangleDiamond, HitTriangleDiamond, SpikesImpact},
    {"Vaelith", {0.42f, 0.82f, 1}, {0.78f, 0.68f, 1}, AuraRunic, ElectricSpark, RingElectric},
    {"Duzoror", {1, 0.95f, 0.52f}, {1, 1, 0.86f}, AuraRays, MagicStar, AuraRays},
    {"Vespera", {0.34f, 0.92f, 0.72f}, {0.82f, 0.68f, 1}, CloudBlur, MagicStar, Skull},
    {"Ysolde", {0.24f, 0.9f, 0.72f}, {0.66f, 0.96f, 1}, CloudBlur, HitTriangleDiamond, Skull},
};

// Skills whose name changes their hero's impact.
struct NamedImpact {
    const char* heroName;
    // Looked for anywhere in the skill's name, whatever its case.
    const char* fragment;
    Art impact;
};
// Of finds a row by the hero and then tests that one row's fragment, so a second row for the same
// hero would have no effect.
constexpr NamedImpact kNamedImpacts[] = {
    {"Corvin", "Pyre", FireCircleCrisp}, {"Morgrim", "Grave", Skull}, {"Skarn", "Deathmark", Skull}};

// Extra pieces for an impact, shared by the heroes named. The maker is a plain function pointer,
// so the lambdas in the table cannot capture anything; what they need has to come through the look
// and the tier.
struct Detail {
    // Views of string literals, which live as long as the program; a name built at run time would
    // dangle here.
    std::vector<std::string_view> heroNames;
    Pieces (*pieces)(const HeroLook& look, int tier);
};

// A hero stands in one row at most. Diza and Seren have a look but no row here, so their impacts
// get no extras. Rows that leave the look unnamed use fixed colours, and changing the hero's
// colours in kLooks does not reach them.
const Detail kImpactDetails[] = {
    {{"Aeryn", "Cassian"},
     [](const HeroLook&, int tier) -> Pieces {
         // The tier adds to the first number: a tier of 2 gives 9.
         return {FrostShards{tier + 7, 8, {0.78f, 0.95f, 1, 0.95f}, {42, 68}}};
     }},
    {{"Seraphine"},
     [](const HeroLook&, int) -> Pieces {
         return {VexaPulse{
             "Vexa_SeraphineFireBloom", FireCircleCrisp, 210, {1, 0.32f, 0.08f, 0.78f}, 0.34f, {0.35f, 1.42f}, 55}};
     }},
    {{"Zirezo", "Ruvavir"},
     [](const HeroLook&, int) -> Pieces {
         // Zirezo and Ruvavir share these violet tones, though their own looks differ in colour.
         return {VexaPulse{"Vexa_DarkSkullMark", Skull, 150, {0.95f, 0.38f, 1, 0.66f}, 0.36f, {0.45f, 1.45f}, -25},
                 VexaPulse{"Vexa_DarkBindingCloud",
                           CloudBlur,
                           {220, 160},
                           {0.42f, 0.12f, 0.75f, 0.34f},
                           0.52f,
                           {0.7f, 1.25f},
                           20}};
     }},
    {{"Divov"},
     [](const HeroLook& look, int) -> Pieces {
         // The two cuts tilt opposite ways and so cross, one in the main colour and one in the
         // second. Both come from the look and follow any change to it.
         return {VexaSlash{"Vexa_DivovWindCutA", 22, look.Primary(0.88f), {70, 28}, {220, 46}, 0.24f},
                 VexaSlash{"Vexa_DivovWindCutB", -28, look.Secondary(0.7f), {60, 24}, {190, 38}, 0.26f}};
     }},
    {{"Ignaris"},
     [](const HeroLook& look, int) -> Pieces {
         // The cuts take the look's colours, but the bloom's orange is fixed, so a new colour for
         // Ignaris has to be set in both places.
         return {
             VexaSlash{"Vexa_IgnarisEmberCutA", 30, look.Primary(0.9f), {72, 30}, {230, 48}, 0.22f},
             VexaSlash{"Vexa_IgnarisEmberCutB", -22, look.Secondary(0.72f), {60, 24}, {196, 40}, 0.25f},
             VexaPulse{
                 "Vexa_IgnarisEmberBloom", FireCircleCrisp, 150, {1, 0.45f, 0.1f, 0.62f}, 0.28f, {0.3f, 1.35f}, 40}};
     }},
    {{"Ysolde"},
     [](const HeroLook& look, int) -> Pieces {
         return {
             VexaPulse{"Vexa_YsoldeGraveMark", Skull, 148, look.Primary(0.66f), 0.38f, {0.42f, 1.38f}, -32},
             VexaPulse{"Vexa_YsoldeFrostMist", CloudBlur, {218, 160}, look.Secondary(0.3f), 0.54f, {0.62f, 1.24f}, 22}};
     }},
    {{"Vaelith"},
     [](const HeroLook& look, int) -> Pieces {
         return {
             VexaSlash{"Vexa_VaelithStormCutA", 24, look.Primary(0.9f), {76, 28}, {236, 46}, 0.23f},
             VexaSlash{"Vexa_VaelithStormCutB", -30, look.Secondary(0.72f), {62, 24}, {196, 38}, 0.26f},
             VexaPulse{"Vexa_VaelithThunderGuard", RingElectric, 190, look.Primary(0.56f), 0.38f, {0.46f, 1.3f}, -90}};
     }},
    {{"Garrik", "Dedadev", "Kragg"},
     [](const HeroLook&, int tier) -> Pieces {
         // Only the number of sparks follows the tier, 8 at a tier of 3; the gold is the same for
         // all three heroes.
         return {VexaSparkBurst{HitTriangleDiamond, tier + 5, {1, 0.82f, 0.35f, 0.82f}, {28, 76}, 0.32f}};
     }},
    {{"Vazada"},
     [](const HeroLook& look, int) -> Pieces {
         return {VexaPulse{"Vexa_VazadaRuneWard", AuraRunic, 230, look.Primary(0.6f), 0.42f, {0.6f, 1.3f}, 40}};
     }},
    {{"Duzoror", "Ruvo"},
     [](const HeroLook&, int) -> Pieces {
         return {
             VexaPulse{"Vexa_LightJudgmentRays", AuraRays, 260, {1, 0.96f, 0.55f, 0.56f}, 0.42f, {0.6f, 1.35f}, 70}};
     }},
    {{"Morgrim"},
     [](const HeroLook&, int) -> Pieces {
         return {
             VexaPulse{"Vexa_MorgrimGraveMark", Skull, 146, {0.72f, 0.98f, 0.46f, 0.62f}, 0.38f, {0.48f, 1.34f}, -30},
             VexaPulse{"Vexa_MorgrimGraveDust",
                       CloudBlur,
                       {224, 142},
                       {0.28f, 0.38f, 0.18f, 0.34f},
                       0.5f,
                       {0.68f, 1.22f},
                       16,
                       {0, -12}}};
     }},
    {{"Skarn"},
     [](const HeroLook& look, int tier) -> Pieces {
         // Takes the look's impact and not a fixed picture, so a Deathmark skill shows Skull here
         // too, as long as the look was made with that skill.
         return {VexaPulse{
                     "Vexa_SkarnGhostfireMark", look.impact, 142, {0.66f, 1, 0.3f, 0.68f}, 0.34f, {0.48f, 1.38f}, -42},
                 VexaSparkBurst{HitTriangleDiamond, tier + 6, {0.88f, 0.58f, 1, 0.82f}, {30, 78}, 0.3f}};
     }},
    {{"Vespera"},
     [](const HeroLook&, int) -> Pieces {
         return {VexaPulse{"Vexa_VesperaSoulSigil", Skull, 138, {0.62f, 1, 0.84f, 0.58f}, 0.4f, {0.44f, 1.34f}, 34},
                 VexaPulse{"Vexa_VesperaSoulMist",
                           CloudBlur,
                           {224, 156},
                           {0.48f, 0.28f, 0.72f, 0.32f},
                           0.54f,
                           {0.66f, 1.28f},
                           -18}};
     }},
    {{"Torvald"},
     [](const HeroLook&, int tier) -> Pieces {
         // The fracture is the same at every tier; only the sparks grow in number, to 9 at a tier
         // of 2.
         return {VexaPulse{"Vexa_TorvaldQuarryFracture",
                           SpikesImpact,
                           {216, 178},
                           {0.86f, 0.68f, 0.32f, 0.68f},
                           0.34f,
                           {0.38f, 1.32f},
                           12},
                 VexaSparkBurst{HitTriangleDiamond, tier + 7, {0.76f, 0.88f, 1, 0.78f}, {28, 82}, 0.32f}};
     }},
    {{"Runa"},
     [](const HeroLook&, int) -> Pieces {
         return {VexaPulse{"Vexa_RunaForgeRune", AuraRunic, 176, {0.4f, 0.92f, 1, 0.6f}, 0.4f, {0.48f, 1.3f}, 92},
                 VexaPulse{
                     "Vexa_RunaForgeBloom", FireCircleCrisp, 158, {1, 0.48f, 0.1f, 0.58f}, 0.32f, {0.42f, 1.36f}, -38}};
     }},
    {{"Corvin"},
     [](const HeroLook& look, int) -> Pieces {
         // Follows the look's impact: Skull as a rule, FireCircleCrisp for a skill with Pyre in
         // its name.
         return {VexaPulse{
                     "Vexa_CorvinJudgmentSeal", look.impact, 184, {0.96f, 0.2f, 0.3f, 0.68f}, 0.4f, {0.4f, 1.42f}, 48},
                 VexaPulse{"Vexa_CorvinHexSmoke",
                           CloudBlur,
                           {210, 150},
                           {0.38f, 0.12f, 0.55f, 0.34f},
                           0.48f,
                           {0.66f, 1.24f},
                           -20}};
     }},
    {{"Zure"},
     [](const HeroLook&, int) -> Pieces {
         return {VexaPulse{"Vexa_ZureTideRing", RingIce, 198, {0.24f, 0.76f, 1, 0.66f}, 0.34f, {0.42f, 1.38f}, 88},
                 VexaSlash{"Vexa_ZureTidalCut", -16, {0.7f, 1, 1, 0.74f}, {62, 22}, {206, 38}, 0.25f}};
     }},
};

// Only skills for the whole team get something extra. The shield is tested first, so a team skill
// that shields and heals shows the aegis and not the communion.
Pieces SerenSupportDetails(const SkillData& skill) {
    if (skill.targetType != TargetType::AllAllies) return {};
    if (skill.selfOrAllyEffect == StatusEffectType::Shield) {
        return {
            VexaPulse{"Vexa_SerenDawnwardAegis", RingIce, 226, {0.34f, 0.94f, 1, 0.54f}, 0.62f, {0.58f, 1.22f}, -96},
            VexaSparkBurst{ElectricSpark, 9, {0.58f, 0.96f, 1, 0.9f}, {28, 72}, 0.42f}};
    }
    // Both are needed, healing at once and healing over time; a team skill with just one of them
    // adds nothing.
    if (skill.healMultiplier <= 0 || skill.selfOrAllyEffect != StatusEffectType::HealOverTime) return {};
    return {VexaPulse{"Vexa_SerenRadiantCommunion", AuraRays, 252, {1, 0.86f, 0.3f, 0.4f}, 0.74f, {0.66f, 1.3f}, 52},
            VexaSparkBurst{MagicStar, 10, {1, 0.92f, 0.48f, 0.92f}, {30, 78}, 0.44f}};
}

}  // namespace

// Returns a copy, so changing the impact for one skill leaves the table as it is. The skill may be
// null, as when EffectStage reads pictures ahead; the hero's usual impact is then kept, and a
// named skill's own picture is not among those read.
HeroLook HeroLook::Of(const HeroData& hero, const SkillData* skill) {
    const HeroLook* known = FindBy(kLooks, &HeroLook::heroName, hero.heroName);
    if (!known) {
        // A hero without a row gets the colours of its element. The pictures are not given here
        // and keep the defaults of HeroLook, whatever the skill is called.
        return {hero.heroName, SkillVFXPlayer::GetElementColor(hero.element),
                SkillVFXPlayer::GetElementSparkColor(hero.element)};
    }
    HeroLook look = *known;
    // Most heroes have no row here, so this is often null and has to be tested before its fragment
    // is read.
    const NamedImpact* named = FindBy(kNamedImpacts, &NamedImpact::heroName, hero.heroName);
    if (named && skill && ContainsIgnoreCase(skill->skillName, named->fragment)) look.impact = named->impact;
    return look;
}

// EffectStage also calls this to read the accents of coming turns ahead, so a picture changed here
// is read ahead without further work. Statuses not listed, HealOverTime among them, share
// AuraRunic, which that reading asks for in any case.
Art StatusAccentTexture(StatusEffectType effect) {
    switch (effect) {
        case StatusEffectType::DefenseUp:
        case StatusEffectType::Shield: return RingIce;
        case StatusEffectType::AttackUp: return FireCircleCrisp;
        case StatusEffectType::SpeedUp: return RingElectric;
        case StatusEffectType::Taunt: return SpikesImpact;
        default: return AuraRunic;
    }
}

// The first four heroes get their pieces for whatever support skill is passed; only Seren's depend
// on what the skill does. Any other hero gets an empty list.
Pieces HeroSpecificSupportDetails(const HeroLook& look, const SkillData& skill) {
    if (look.heroName == "Ysolde") {
        return {
            VexaPulse{"Vexa_YsoldeNecroticSigil", Skull, 122, look.Primary(0.42f), 0.58f, {0.48f, 1.2f}, -28, {0, 10}},
            VexaPulse{
                "Vexa_YsoldeRestorativeMist", CloudBlur, {230, 155}, look.Secondary(0.28f), 0.76f, {0.62f, 1.28f}, 18}};
    }
    if (look.heroName == "Vaelith") {
        return {
            VexaPulse{"Vexa_VaelithStormBarrier", RingElectric, 238, look.Primary(0.58f), 0.62f, {0.54f, 1.18f}, -105},
            VexaSparkBurst{ElectricSpark, 9, look.Secondary(0.88f), {34, 82}, 0.42f}};
    }
    if (look.heroName == "Vespera") {
        return {
            VexaPulse{
                "Vexa_VesperaPaleCommunion", CloudBlur, {238, 170}, {0.56f, 1, 0.82f, 0.38f}, 0.72f, {0.58f, 1.3f}, 22},
            VexaPulse{"Vexa_VesperaMendingSigil", Skull, 128, {0.84f, 0.66f, 1, 0.48f}, 0.56f, {0.5f, 1.2f}, -32}};
    }
    if (look.heroName == "Runa") {
        return {
            VexaPulse{"Vexa_RunaForgeBlessing", AuraRunic, 206, {0.38f, 0.9f, 1, 0.54f}, 0.62f, {0.54f, 1.24f}, 105},
            VexaPulse{"Vexa_RunaAnvilEmber",
                      FireCircleCrisp,
                      {184, 116},
                      {1, 0.46f, 0.1f, 0.46f},
                      0.54f,
                      {0.62f, 1.2f},
                      -25,
                      {0, -12}},
            VexaSparkBurst{ElectricSpark, 8, {1, 0.82f, 0.36f, 0.82f}, {28, 74}, 0.4f}};
    }
    return look.heroName == "Seren" ? SerenSupportDetails(skill) : Pieces{};
}

// Morgrim's pieces depend on the status that the skill brings, and with one other than Taunt or
// Shield he falls through to the empty list. Torvald, Zure and Skarn get theirs whatever the skill
// does.
Pieces HeroSpecificSelfDetails(const HeroLook& look, const SkillData& skill) {
    // Refers to the name inside the look, which the caller keeps alive for the length of the call.
    const std::string& hero = look.heroName;
    if (hero == "Morgrim" && skill.selfOrAllyEffect == StatusEffectType::Taunt) {
        return {VexaPulse{
            "Vexa_MorgrimGraveGuard", SpikesImpact, 176, {0.62f, 0.92f, 0.42f, 0.5f}, 0.46f, {0.56f, 1.18f}, 18}};
    }
    if (hero == "Morgrim" && skill.selfOrAllyEffect == StatusEffectType::Shield) {
        return {VexaPulse{"Vexa_MorgrimBoneBulwark", Skull, 168, {0.78f, 1, 0.62f, 0.56f}, 0.54f, {0.52f, 1.22f}, -36}};
    }
    if (hero == "Torvald") {
        return {VexaPulse{
            "Vexa_TorvaldShieldwall", SpikesImpact, 174, {0.92f, 0.76f, 0.38f, 0.48f}, 0.44f, {0.62f, 1.18f}, 18}};
    }
    if (hero == "Zure") {
        return {VexaPulse{"Vexa_ZureCurrentHaste", RingIce, 182, {0.42f, 0.92f, 1, 0.5f}, 0.46f, {0.56f, 1.3f}, 100}};
    }
    if (hero == "Skarn") return {VexaSparkBurst{HitTriangleDiamond, 7, {0.84f, 1, 0.42f, 0.76f}, {24, 66}, 0.34f}};
    return {};
}

// Finds the hero's row and lets its function build the pieces anew, as they can depend on the look
// and the tier. The tier is passed on unchecked; at 0 the rows that count with it still give 5 to
// 7.
Pieces HeroSpecificImpactDetails(const HeroLook& look, int tier) {
    const Detail* detail =
        FindIf(kImpactDetails, [&](const Detail& row) { return Contains(row.heroNames, look.heroName); });
    return detail ? detail->pieces(look, tier) : Pieces{};
}

// Does not look at the hero's name, so it is for the caller to use it for Zure alone; the colours
// are those of whatever look is passed.
Pieces ZureMultiHitAccent(const HeroLook& look, int hit) {
    // Neighbouring hits turn and tilt opposite ways, so that a quick series does not look like one
    // picture repeated.
    const bool odd = hit % 2 == 1;
    // Each hit's wave is wider than the last by 0.06 * 158 = 9.48: hit 1 gives 0.88 * 158 = 139.04
    // and hit 2 gives 148.52. Nothing caps it, so a long series keeps growing.
    const float side = (0.82f + 0.06f * static_cast<float>(hit)) * 158;
    return {
        VexaPulse{
            "Vexa_ZureFollowupWave", RingIce, side, look.Primary(0.62f), 0.25f, {0.44f, 1.26f}, odd ? -80.0f : 80.0f},
        VexaSlash{"Vexa_ZureFollowupCurrent", odd ? -24.0f : 18.0f, look.Secondary(0.7f), {48, 18}, {168, 32}, 0.22f}};
}

}  // namespace qv::fx
