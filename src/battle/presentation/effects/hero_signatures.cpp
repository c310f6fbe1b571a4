// Which effect a hero's skill or basic attack shows, and the signatures that most heroes share. They grow with rarity.
#include "app/audio_manager.h"
#include "base/collections.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/effects/hero_looks.h"
#include "battle/presentation/effects/named_effects.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/presentation/skill_vfx_player.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/skill_data.h"

namespace qv {
namespace {

using namespace fx;
using enum Art;
using Point = std::optional<Vec2>;
using Anchors = SkillVFXPlayer::Anchors;

// The mood changes just two numbers in RarityAccent: a supportive accent gets a stronger ring
// (alpha 0.44 against 0.34) and a weaker legendary flash (0.08 against 0.12). The choice of pieces
// stays the same.
enum class Mood { Offensive, Supportive };

// Rarity reaches the effects in two ways. The tier is a step from 0 to 4 that adds pieces, sparks
// and strength by formula, while power is handed to the stage along with a finished list. The
// accent colour is read only from tier 2 up, so the two lowest rows leave it at its default.
struct RarityScale {
    Rarity rarity;
    int tier;
    float power;
    Color accent = {};
};

// These names are both the tier values in the table and the thresholds that RarityAccent and
// PlayHeroCast compare against, so the two must keep the same ascending order.
constexpr int kRare = 2, kEpic = 3, kLegendary = 4;
constexpr RarityScale kRarityScales[] = {
    {Rarity::Common, 0, 0.92f},
    {Rarity::Uncommon, 1, 1.05f},
    {Rarity::Rare, kRare, 1.18f, {0.58f, 0.88f, 1}},
    {Rarity::Epic, kEpic, 1.31f, {0.95f, 0.52f, 1}},
    {Rarity::Legendary, kLegendary, 1.44f, {1, 0.92f, 0.38f}},
};

// The result refers to an entry of the static table, so it stays valid after the call. A rarity
// with no row falls back to the Common entry instead of failing.
const RarityScale& ScaleOf(Rarity rarity) {
    const RarityScale* scale = FindBy(kRarityScales, &RarityScale::rarity, rarity);
    return scale ? *scale : kRarityScales[0];
}

// The first list is taken by value and extended, so the caller's own list is left as it was. That
// lets const lists be joined and the calls be nested.
Pieces Joined(Pieces first, const Pieces& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The accents are cumulative. Below Rare the list is empty, Rare gets the halo, Epic the halo and
// rays, and Legendary all three groups. Each early return relies on the checks before it, so their
// ascending order matters.
Pieces RarityAccent(const RarityScale& scale, Mood mood) {
    if (scale.tier < kRare) return {};
    const bool supportive = mood == Mood::Supportive;
    const Color color = scale.accent;
    Pieces halo = {
        VexaPulse{"Vexa_RarityHalo", MagicStar, 150, color.WithAlpha(0.46f), 0.34f, {0.35f, 1.45f}, 90},
        RingPulse{color.WithAlpha(supportive ? 0.44f : 0.34f), {54, 160}, 0.48f},
    };
    if (scale.tier < kEpic) return halo;
    // Only tiers 3 and 4 get this far, so the spark count 2 * tier + 8 is 14 for Epic and 16 for
    // Legendary.
    const Pieces rays = {
        VexaPulse{"Vexa_RarityEpicRays", AuraRays, 230, color.WithAlpha(0.34f), 0.48f, {0.72f, 1.28f}, -50},
        VexaSparkBurst{scale.tier == kLegendary ? MagicStar : ElectricSpark,
                       2 * scale.tier + 8,
                       color.WithAlpha(0.86f),
                       {32, 82},
                       0.34f},
    };
    if (scale.tier < kLegendary) return Joined(halo, rays);
    const Pieces crown = {
        Flash{{1, 0.92f, 0.55f}, supportive ? 0.08f : 0.12f, 0.2f},
        VexaPulse{"Vexa_RarityLegendaryRunes", AuraRunic, 300, {1, 0.88f, 0.28f, 0.44f}, 0.58f, {0.64f, 1.34f}, 120},
        VexaPulse{"Vexa_RarityLegendaryCircle",
                  FireCircleCrisp,
                  {280, 150},
                  {1, 0.76f, 0.18f, 0.5f},
                  0.62f,
                  {0.58f, 1.22f},
                  -35,
                  {0, -16}},
    };
    return Joined(Joined(halo, rays), crown);
}

// One use of one skill. The skill is null only for a basic attack.
class Signature {
public:
    // The look and the scale are worked out once here and shared by all the methods. Members are
    // initialised in the order they are declared, so _scale has to stay declared before _tier,
    // which reads it.
    Signature(EffectStage& stage, const HeroData& hero, const SkillData* skill, Widget caster)
        : _stage(stage),
          _hero(hero),
          _skill(skill),
          _caster(caster),
          _look(HeroLook::Of(hero, skill)),
          _scale(ScaleOf(hero.rarity)),
          _tier(static_cast<float>(_scale.tier)) {}

    // Needs a skill, because the hero's own details are looked up from it. The spark count runs
    // from 7 at Common to 15 at Legendary, and the rarity accent follows the aura by 0.08 seconds.
    void PlayHeroSelfSignature(const Widget& anchor) const {
        const Pieces aura = {
            VexaPulse{_look.PieceName("SelfRunes"), AuraRunic, 220, _look.Primary(0.58f), 0.68f, {0.62f, 1.22f}, 95},
            VexaPulse{_look.PieceName("SelfRays"), _look.core, 250, _look.Secondary(0.4f), 0.62f, {0.75f, 1.32f}, -55},
            RingPulse{_look.Primary(0.55f), {55, 210}, 0.55f},
            VexaSparkBurst{_look.spark, 7 + 2 * _scale.tier, _look.Secondary(0.85f), {28, 78}, 0.42f},
        };
        const Point at = _stage.PointOf(anchor);
        _stage.Play(at, Joined(aura, HeroSpecificSelfDetails(_look, *_skill)), _scale.power);
        PlayRarityAccent(at, 0.08f, Mood::Supportive);
    }

    void PlaySupport(const Widget& target, const Anchors& targets) const {
        // With no list of allies the blessing goes to the single target, or to the caster when
        // there is no target either. The signature brings its own rarity accent, so nothing more
        // is added on this path.
        if (targets.empty()) return PlayHeroSupportSignature(target ? target : _caster);
        for (const Widget& ally : targets) PlayHeroSupportSignature(ally);
        // This accent marks the middle of the group and comes on top of the one that each ally's
        // signature has already scheduled.
        PlayRarityAccent(_stage.AverageTargetPosition(targets), 0.08f, Mood::Supportive);
    }

    void PlayHeroAoeSignature(const Anchors& targets) const {
        // The check comes first because everything below needs at least one target, starting with
        // the average position.
        if (targets.empty()) return;
        const Vec2 centre = _stage.AverageTargetPosition(targets);
        // Heroes with a scene of their own skip the shared cast, impacts and self status accent.
        // Only the rarity accent is added, with a delay chosen to fit that scene's timing.
        if (_hero.heroName == "Diza") {
            PlayArrowRain(_stage, targets);
            PlayRarityAccent(centre, 0.34f);
        } else if (_hero.heroName == "Dedadev") {
            PlayWhirlwind(_stage, _caster, targets);
            PlayRarityAccent(centre, 0.3f);
        } else if (_hero.heroName == "Ignaris") {
            PlayIgnarisPyreWaltz(_stage, _caster, targets);
            PlayRarityAccent(centre, 0.18f);
        } else {
            PlayHeroCast();
            PlayAreaImpacts(centre, targets);
            PlayHeroSelfStatusAccent();
        }
    }

    // The accent delays here follow the impact delays inside the named effects: 0.4 for the
    // piercing arrow, 0.32 after a slash that lands at 0.3, and 0.46 after a curse that lands at
    // 0.44. Change one and the other has to move with it.
    void PlayHeroSingleSignature(const Widget& target) const {
        const Point at = _stage.PointOf(target);
        if (_hero.heroName == "Diza") {
            PlayPiercingArrow(_stage, _caster, target);
            PlayRarityAccent(at, 0.4f);
        } else if (_hero.heroName == "Dedadev") {
            PlayMightySlash(_stage, _caster, target);
            PlayRarityAccent(at, 0.32f);
        } else if (_hero.heroName == "Cassian") {
            PlayBonechillCurse(_stage, _caster, target);
            // The multi-hit case must be tested before the plain one, which would otherwise catch
            // every skill of this hero. A skill with a single hit reuses the basic attack's cut,
            // and neither case adds a rarity accent.
            PlayRarityAccent(at, 0.46f);
        } else if (_hero.heroName == "Ignaris" && _skill->EffectiveHitCount() > 1) {
            PlayIgnarisSearingLunge(_stage, _caster, target, _skill->EffectiveHitInterval());
        } else if (_hero.heroName == "Ignaris") {
            PlayIgnarisBasic(_stage, target);
        } else {
            PlayHeroCast();
            PlayHeavyImpact(at);
            PlayHeroSelfStatusAccent();
        }
    }

    // The one method here that runs without a skill, so it must not call helpers that dereference
    // _skill, such as PlayImpact or PlayHeroSelfStatusAccent.
    void PlayBasic(const Widget& target) const {
        // Basic attacks sit one tier lower but never below 1: Common and Uncommon both give 1, and
        // Legendary gives 3. The spark count of the impact therefore runs from 6 to 8.
        const int tier = std::max(1, _scale.tier - 1);
        const Pieces cast = {
            VexaPulse{_look.PieceName("BasicCast"), _look.core, 96, _look.Primary(0.48f), 0.28f, {0.48f, 1.24f}, 55},
            VexaSparkBurst{_look.spark, 4, _look.Secondary(0.64f), {18, 42}, 0.24f},
        };
        const Pieces impact = {
            VexaPulse{_look.PieceName("BasicImpact"),
                      _look.impact,
                      132,
                      _look.Primary(0.66f),
                      0.24f,
                      {0.42f, 1.22f},
                      {-24, 24}},
            VexaSparkBurst{_look.spark, tier + 5, _look.Secondary(0.76f), {24, 58}, 0.25f},
        };
        // Melee heroes show no cast. The reduced power keeps a basic attack below a skill: a
        // Legendary impact plays at 1.44 * 0.66, about 0.95, where a skill's impact plays at 1.44.
        if (HeroCombatPresentation::IsRanged(&_hero)) _stage.Play(_stage.PointOf(_caster), cast, _scale.power * 0.72f);
        _stage.PlayAfter(HeroCombatPresentation::GetBasicHitDelay(&_hero), _stage.PointOf(target),
                         Joined(impact, HeroSpecificImpactDetails(_look, tier)), _scale.power * 0.66f);
    }

private:
    bool IsExpanded() const { return SkillVFXPlayer::HasExpandedHeroPresentation(&_hero); }
    float HitDelay() const { return HeroCombatPresentation::GetSkillHitDelay(&_hero, _skill); }

    // The accent is played at the full power of the rarity even where the effect it goes with is
    // scaled differently.
    void PlayRarityAccent(Point at, float delay, Mood mood = Mood::Offensive) const {
        _stage.PlayAfter(delay, at, RarityAccent(_scale, mood), _scale.power);
    }

    void PlayHeroSupportSignature(const Widget& ally) const {
        const Point at = _stage.PointOf(ally);
        // Cassian's blessing is a fixed scene that replaces the shared circle, runes and details.
        // It needs its own return so that the shared pieces do not play on top.
        if (_hero.heroName == "Cassian") {
            PlayMendingWord(_stage, ally);
            return PlayRarityAccent(at, 0.14f, Mood::Supportive);
        }
        const Pieces blessing = {
            VexaPulse{_look.PieceName("SupportCircle"),
                      FireCircleCrisp,
                      {210, 118},
                      _look.Primary(0.62f),
                      0.78f + 0.04f * _tier,
                      {0.55f, 1.12f + 0.08f * _tier},
                      22,
                      {0, -18}},
            VexaPulse{
                _look.PieceName("SupportRunes"), AuraRunic, 190, _look.Secondary(0.42f), 0.72f, {0.72f, 1.18f}, 80},
            RingPulse{_look.Primary(0.48f), {48, 150}, 0.55f},
            VexaSparkBurst{_look.spark, 6 + 2 * _scale.tier, _look.Secondary(0.92f), {26, 64}, 0.48f},
        };
        _stage.Play(at, Joined(blessing, HeroSpecificSupportDetails(_look, *_skill)), _scale.power);
        PlayRarityAccent(at, 0.1f, Mood::Supportive);
    }

    // Melee heroes return at once, so their signature starts with the impact. Below Rare the spark
    // burst stays in the list with a count of 0; from Rare up it has 6 to 8 sparks.
    void PlayHeroCast() const {
        if (!HeroCombatPresentation::IsRanged(&_hero)) return;
        const Pieces cast = {
            VexaPulse{_look.PieceName("CastRunes"), AuraRunic, 175, _look.Primary(0.42f), 0.38f, {1.18f, 0.42f}, -70},
            VexaPulse{_look.PieceName("CastCore"), _look.core, 130, _look.Secondary(0.62f), 0.34f, {0.55f, 1.45f}, 70},
            VexaSparkBurst{
                _look.spark, _scale.tier < kRare ? 0 : 4 + _scale.tier, _look.Secondary(0.72f), {22, 52}, 0.25f},
        };
        _stage.Play(_stage.PointOf(_caster), cast, _scale.power);
    }

    // Flash, shake and rays play once at the centre, so their strength does not multiply with the
    // number of targets. The impacts are then scheduled for each target, and each brings its own
    // rarity accent.
    void PlayAreaImpacts(Vec2 centre, const Anchors& targets) const {
        const Pieces blast = {
            Flash{_look.primary, 0.05f + 0.025f * _tier, 0.18f + 0.025f * _tier},
            Shake{8 + 2 * _tier, 0.24f + 0.03f * _tier},
            VexaPulse{_look.PieceName("AoeRays"),
                      AuraRays,
                      320,
                      _look.Primary(0.32f + 0.04f * _tier),
                      0.72f,
                      {0.65f, 1.25f + 0.08f * _tier},
                      -65},
            VexaPulse{_look.PieceName("AoeRunes"), AuraRunic, 270, _look.Secondary(0.34f), 0.68f, {0.85f, 1.25f}, 95},
        };
        _stage.Play(centre, blast, _scale.power);
        for (int i = 0; i < Count(targets); ++i) {
            // Expanded heroes strike all targets together at the skill's hit delay. For the others
            // the impacts ripple through the list: the first three targets are hit after 0.1,
            // 0.155 and 0.21 seconds.
            PlayImpact(_stage.PointOf(targets[i]), IsExpanded() ? HitDelay() : 0.1f + 0.055f * i);
        }
        PlayRarityAccent(centre, 0.22f);
    }

    // The shake and the impact are scheduled with the same HitDelay so that they land together.
    // The shake already grows with the tier, from 6 to 14.8, and is played without the rarity's
    // power. The hit sound is added only for heroes outside the expanded list.
    void PlayHeavyImpact(Point at) const {
        Pieces weight = {Shake{6 + 2.2f * _tier, 0.16f + 0.025f * _tier}};
        if (!IsExpanded()) weight.emplace_back(Sound{AudioManager::PlayHitImpact});
        _stage.PlayAfter(HitDelay(), at, weight);
        PlayImpact(at, HitDelay());
    }

    // Shared by single and area attacks, with the delay saying when the blow lands. Everything
    // after it is timed from that moment: the rarity accent comes 0.04 seconds later, and the
    // sparks run from 8 at Common to 20 at Legendary.
    void PlayImpact(Point at, float delay) const {
        const Pieces impact = {
            VexaPulse{_look.PieceName("Impact"),
                      _look.impact,
                      190,
                      _look.Primary(0.78f),
                      0.28f + 0.025f * _tier,
                      {0.35f, 1.32f + 0.08f * _tier},
                      {-30, 30}},
            VexaPulse{_look.PieceName("Core"),
                      _look.core,
                      135,
                      _look.Secondary(0.68f),
                      0.24f + 0.02f * _tier,
                      {0.42f, 1.55f + 0.08f * _tier},
                      120},
            PierceFlashOrb{70, _look.Secondary(0.92f), 0.22f, {0.25f, 1.7f}},
            VexaSparkBurst{_look.spark, 3 * _scale.tier + 8, _look.Secondary(0.92f), {34, 84}, 0.3f + 0.025f * _tier},
        };
        _stage.PlayAfter(delay, at, Joined(impact, HeroSpecificImpactDetails(_look, _scale.tier)), _scale.power);
        // The name test in the loop condition keeps other heroes out entirely. Counting starts at
        // 1 because the impact above is the first hit: with 3 hits, a delay of 0.3 and an interval
        // of 0.2, accents follow at 0.5 and 0.7 seconds.
        for (int hit = 1; _hero.heroName == "Zure" && hit < _skill->EffectiveHitCount(); ++hit) {
            _stage.PlayAfter(delay + hit * _skill->EffectiveHitInterval(), at, ZureMultiHitAccent(_look, hit),
                             _scale.power);
        }
        PlayRarityAccent(at, delay + 0.04f);
    }

    // For attacks that also grant a status. It plays on the caster at once, without waiting for
    // the hit, and at 0.78 of the usual power so that it stays secondary to the attack.
    void PlayHeroSelfStatusAccent() const {
        if (!IsExpanded() || _skill->selfOrAllyEffect == StatusEffectType::None) return;
        const Pieces accent = {
            VexaPulse{_look.PieceName("SelfStatus"),
                      StatusAccentTexture(_skill->selfOrAllyEffect),
                      154,
                      _look.Primary(0.52f),
                      0.48f,
                      {0.56f, 1.28f},
                      -70},
            RingPulse{_look.Secondary(0.42f), {38, 128}, 0.42f},
        };
        _stage.Play(_stage.PointOf(_caster), Joined(accent, HeroSpecificSelfDetails(_look, *_skill)),
                    _scale.power * 0.78f);
    }

    // The stage, the hero and the skill are borrowed, so a Signature must not outlive the call
    // that made it. The look and the scale are its own copies.
    EffectStage& _stage;
    const HeroData& _hero;
    const SkillData* _skill;
    Widget _caster;
    HeroLook _look;
    RarityScale _scale;
    // The tier as a float for sizes, alphas and durations; spark counts use the integer in _scale.
    float _tier;
};

// A skill aimed at allies is support even if it deals damage. Any other skill must deal none and
// must also heal or grant a status, so one that does none of these still plays as an attack.
bool IsSupport(const SkillData& skill) {
    if (skill.targetType == TargetType::SingleAlly || skill.targetType == TargetType::AllAllies) return true;
    return skill.damageMultiplier <= 0 &&
           (skill.healMultiplier > 0 || skill.selfOrAllyEffect != StatusEffectType::None);
}

}  // namespace

// Accepts a null hero and answers false, which PlayHeroBasicAttack relies on before it
// dereferences the pointer. The names must match heroName exactly.
bool SkillVFXPlayer::HasExpandedHeroPresentation(const HeroData* hero) {
    constexpr const char* kHeroes[] = {"Runa", "Morgrim", "Torvald", "Zure", "Seren", "Skarn", "Corvin", "Vespera"};
    return hero && Contains(kHeroes, hero->heroName);
}

void SkillVFXPlayer::PlayHeroSkill(const HeroData* hero, const SkillData* skill, const Widget& caster,
                                   const Widget& target, const Anchors& targets) {
    EffectStage* stage = EnsureCanvas();
    // Past this check the skill is known to exist, which is what lets the methods called below
    // dereference it freely.
    if (!stage || !hero || !skill) return;
    const Signature signature(*stage, *hero, skill, caster);
    // The order decides. Self skills are taken out before IsSupport could claim them, and
    // IsSupport comes before the enemy cases, so a harmless healing skill with AllEnemies still
    // plays as support.
    if (skill->targetType == TargetType::Self) {
        signature.PlayHeroSelfSignature(caster ? caster : target);
    } else if (IsSupport(*skill)) {
        signature.PlaySupport(target, targets);
    } else if (skill->targetType == TargetType::AllEnemies) {
        signature.PlayHeroAoeSignature(targets);
    } else {
        signature.PlayHeroSingleSignature(target);
    }
}

// Heroes outside the expanded list show nothing here, and neither does an attack without a target.
// A missing caster is not checked, since the impact does not depend on it.
void SkillVFXPlayer::PlayHeroBasicAttack(const HeroData* hero, const Widget& caster, const Widget& target) {
    EffectStage* stage = EnsureCanvas();
    if (stage && target && HasExpandedHeroPresentation(hero))
        Signature(*stage, *hero, nullptr, caster).PlayBasic(target);
}

void SkillVFXPlayer::PlayIgnarisBasic(const Widget&, const Widget& target) {
    // The fx:: prefix is needed: inside this method the plain name would find the member function
    // itself and hide the free one.
    if (EffectStage* stage = EnsureCanvas()) fx::PlayIgnarisBasic(*stage, target);
}

}  // namespace qv
