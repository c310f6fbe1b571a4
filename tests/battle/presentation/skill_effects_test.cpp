/*
 * Plays hero, boss and enemy effects on an overlay canvas and judges them by the named pictures
 * that turn up among the canvas's children. Watching and stepping are one act: the helpers sample
 * the canvas, then move the game on a frame, so a watch uses up the time it looks at. The player,
 * the targets and the canvas are shared by the casts of one test, so a cast has to die away before
 * the next is judged. The last test needs no canvas and checks how an element is inferred.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <set>

#include "base/time.h"
#include "battle/presentation/effects/effect_elements.h"
#include "battle/presentation/node_pool.h"
#include "battle/presentation/skill_vfx_player.h"
#include "battle/rules/boss_ability_config.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/skill_data.h"
#include "engine/scene/scenes.h"
#include "events/boss/rules/boss_definition.h"
#include "support/builders.h"
#include "support/game_test.h"

namespace qv {
namespace {

using testing::IsEmpty;
using testing::Not;

class SkillEffects : public test::GameTest {
protected:
    void SetUp() override {
        canvas = Widget::Overlay("Canvas", 0);
        canvas.Add("Backdrop").Stretch().Image({0.16f, 0.2f, 0.2f});
        caster = canvas.Add("Caster").Position({-450, 0});
        for (const Vec2 at : {Vec2{350, 0}, Vec2{560, 150}, Vec2{600, -170}})
            targets.push_back(canvas.Add("Target").Position(at));
        player = SkillVFXPlayer::EnsureExists();
    }

    // How many frames each kind of picture was seen in, over that time.
    std::map<std::string, int> Watch(double seconds) const {
        // Samples first and steps afterwards, so what a cast puts up at once is counted.
        // Watch(0.02), for instance, samples at 0 and at 0.0167 and stops at 0.033: two looks.
        std::map<std::string, int> seen;
        for (double time = 0; time < seconds; time += 1.0 / 60) {
            for (Node* child : canvas->ChildList()) {
                // The backdrop, the caster and the targets are children of the same canvas; this
                // filter keeps them out, or no result could ever be empty.
                if (player->OwnsActiveGraphic(child)) ++seen[child->Name()];
            }
            test::StepFrames();
        }
        return seen;
    }

    // When each kind of picture came up, once for every picture, over that time.
    std::map<std::string, std::vector<double>> Appearances(double seconds) const {
        std::map<std::string, std::vector<double>> times;
        // Keyed by node and name together, because a node that comes back under another name is a
        // new picture. Only the previous frame is remembered, so a picture that goes and returns
        // is counted again, while a swap between two samples under the same name is not noticed.
        std::set<std::pair<const Node*, std::string>> shown;
        for (double time = 0; time < seconds; time += 1.0 / 60) {
            std::set<std::pair<const Node*, std::string>> now;
            for (Node* child : canvas->ChildList()) {
                if (!player->OwnsActiveGraphic(child)) continue;
                now.emplace(child, child->Name());
                if (!shown.contains({child, child->Name()})) times[child->Name()].push_back(time);
            }
            shown = std::move(now);
            test::StepFrames();
        }
        return times;
    }

    void Cast(const HeroData& hero, const SkillData* skill) {
        player->PlayHeroSkill(&hero, skill, caster, targets[0], targets);
    }

    Widget canvas;
    Widget caster;
    SkillVFXPlayer::Anchors targets;
    Ref<SkillVFXPlayer> player;
};

TEST_F(SkillEffects, EverySkillOfEveryHeroDrawsSomethingAndCleansUp) {
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        for (const SkillData* skill : hero->skills) {
            Cast(*hero, skill);
            EXPECT_THAT(Watch(0.45), Not(IsEmpty())) << skill->skillName;
            if (skill == hero->skills.back()) Shot("effect_" + hero->heroName);
            // By now 2.45 seconds have passed since the cast. Without this check and the wait, the
            // leftovers of one skill could make the next one look as if it had drawn something.
            test::StepSeconds(2);
            EXPECT_THAT(Watch(0.02), IsEmpty()) << skill->skillName;
        }
    }
    // Guards against an effect that changes the time scale and does not put it back.
    EXPECT_EQ(Time::Scale(), 1);
}

TEST_F(SkillEffects, TheHeroTheSkillAndTheRarityChooseThePieces) {
    // Both skills aim at a single enemy and differ only in their multipliers, so the healing
    // picture has to come from those and not from the target type.
    const auto* strike = test::MakeSkill({.targetType = TargetType::SingleEnemy, .damageMultiplier = 1});
    const auto* heal =
        test::MakeSkill({.targetType = TargetType::SingleEnemy, .damageMultiplier = 0, .healMultiplier = 1});
    const struct {
        HeroData hero;
        const SkillData* skill;
        const char* shown;
        const char* notShown;
    } cases[] = {
        {test::MakeHero("Diza", Rarity::Rare), strike, "Vexa_DizaSpikeImpact", "Vexa_RarityEpicRays"},
        {test::MakeHero("Cassian", Rarity::Uncommon), heal, "HealGlow", "Vexa_RarityHalo"},
        {test::MakeHero("Ignaris", Rarity::Epic), strike, "Vexa_IgnarisBasicCut", "Vexa_RarityHalo"},
        {test::MakeHero("Newcomer", Rarity::Legendary), strike, "Vexa_RarityLegendaryRunes",
         "Vexa_NewcomerSupportRunes"},
    };
    // The full two seconds are watched before either check, so a piece that comes up late counts
    // for the wanted name and for the unwanted one.
    for (const auto& [hero, skill, shown, notShown] : cases) {
        Cast(hero, skill);
        const auto seen = Watch(2);
        EXPECT_TRUE(seen.contains(shown)) << shown;
        EXPECT_FALSE(seen.contains(notShown)) << notShown;
    }
}

TEST_F(SkillEffects, StrikesOnSeveralTargetsFollowOneAnotherInTheirOwnTime) {
    const BossDefinition boss{.bossId = "StoneGolem"};
    const auto* lunge = test::MakeSkill({.hitCount = 3, .hitIntervalSeconds = 0.02f});
    // Three hits 0.3 seconds apart leave two waves after the impact, at 0.3 and 0.6. The lunge
    // also has three hits, yet only one reverse cut is expected, at 0.05, which its 0.02 interval
    // does not give.
    const auto* tide = test::MakeSkill({.hitCount = 3, .hitIntervalSeconds = 0.3f});
    const HeroData ignaris = test::MakeHero("Ignaris"), zure = test::MakeHero("Zure");
    const struct {
        std::function<void()> play;
        const char* first;
        const char* then;
        std::vector<double> delays;  // of each `then` after the first `first`
    } cases[] = {
        {[&] { player->PlayBossAbility(&boss, BossAbilityType::Cleave, caster, targets[0], targets); },
         "Vexa_BossCastRunes",
         "Vexa_BossCleaveA",
         {0.08, 0.22, 0.42}},
        {[&] { player->PlayBossAbility(&boss, BossAbilityType::AoE, caster, targets[0], targets); },
         "Vexa_BossCastRunes",
         "Vexa_BossAoeImpact",
         {0.08, 0.205, 0.375}},
        {[&] { Cast(ignaris, lunge); }, "Vexa_IgnarisLungeFirst", "Vexa_IgnarisLungeReverse", {0.05}},
        {[&] { Cast(zure, tide); }, "Vexa_ZureImpact", "Vexa_ZureFollowupWave", {0.3, 0.6}},
    };
    for (const auto& [play, first, then, delays] : cases) {
        play();
        // Not const, since looking up a name that never came up inserts an empty list. The two
        // assertions below then end the test before front() or an index reads from it.
        auto seen = Appearances(1.5);
        ASSERT_FALSE(seen[first].empty()) << first;
        ASSERT_EQ(seen[then].size(), delays.size()) << then;
        // Times are known only to the frame, so one and a half frames, 0.025 seconds, are allowed
        // either way. That still tells the cleave's second strike at 0.22 from the area attack's
        // at 0.205 only loosely; the picture names do the rest.
        for (size_t i = 0; i < delays.size(); ++i)
            EXPECT_NEAR(seen[then][i] - seen[first].front(), delays[i], 1.5 / 60) << then << " " << i;
        test::StepSeconds(2);
    }
}

TEST_F(SkillEffects, OnceWarmAnEffectBuildsNothing) {
    const BossDefinition boss{.bossId = "IceGolem"};
    // The count is read only after five seconds of frames, so nodes built while warming up are not
    // charged to the effects.
    test::StepSeconds(5);
    const int built = NodePool::TotalCreated();
    for (const BossAbilityType type : EnumValues<BossAbilityType>()) {
        player->PlayBossAbility(&boss, type, caster, targets[0], targets);
        // One comparison covers both directions: None must draw nothing, and each other ability
        // must draw something.
        EXPECT_EQ(Watch(1.5).empty(), type == BossAbilityType::None) << ToString(type);
    }
    player->PlayVFX(targets[0], {}, Element::Fire);
    player->PlayBurnTick(targets[1]);
    EXPECT_THAT(Watch(1), testing::IsSupersetOf({testing::Key("VFX_Spark"), testing::Key("Vexa_BurnTickBloom")}));
    EXPECT_EQ(NodePool::TotalCreated(), built);
}

TEST_F(SkillEffects, ABoltLandsAlthoughItsSenderAndTargetAreGone) {
    const auto* blast = test::MakeSkill({.damageMultiplier = 1.5f, .targetEffect = StatusEffectType::Stun});
    // No frame passes between the cast and the two Destroy calls, so bolt and stun ring have to
    // play out entirely without the nodes they were given.
    player->PlayEnemySkill(nullptr, blast, caster, targets[0], {});
    caster.Destroy();
    targets[0].Destroy();
    EXPECT_THAT(Watch(1.5),
                testing::IsSupersetOf({testing::Key("Vexa_EnemyBolt"), testing::Key("Vexa_EnemyStunRing")}));
}

TEST_F(SkillEffects, EffectsStandStillInAPauseAndGoWithThePlayer) {
    player->PlayBurnTick(targets[0]);
    // With game time stopped, three seconds of frames must not age the bloom. It hangs on the
    // canvas and not on the player, so destroying the player's node has to take it down
    // explicitly.
    Time::SetScale(0);
    test::StepSeconds(3);
    ASSERT_NE(canvas->Find("Vexa_BurnTickBloom"), nullptr);
    player->GetNode().Destroy();
    test::StepFrames(2);
    EXPECT_EQ(canvas->Find("Vexa_BurnTickBloom"), nullptr);
}

// A skill's effect outranks the name: Burn makes "Snow Wolf" Fire. With no skill the name decides,
// and its word order does not: "Wind of Fire" is Fire.
TEST(EffectElements, AreGuessedFromTheSkillAndThenFromTheName) {
    const auto* burn = test::MakeSkill({.targetEffect = StatusEffectType::Burn});
    EXPECT_EQ(fx::InferElementFromSkillOrName(burn, "Snow Wolf"), Element::Fire);
    EXPECT_EQ(fx::InferElementFromSkillOrName(nullptr, "Bog SLICER"), Element::Water);
    EXPECT_EQ(fx::InferElementFromSkillOrName(nullptr, "Wind of Fire"), Element::Fire);
    EXPECT_EQ(fx::InferElementFromSkillOrName(nullptr, "Boar"), Element::Earth);
    BossDefinition boss{.bossId = "Skull King"};
    // The area attack takes the boss's own element, while Stun is Wind even for a boss of Light.
    boss.element = Element::Light;
    EXPECT_EQ(fx::BossAbilityElement(&boss, BossAbilityType::AoE), Element::Light);
    EXPECT_EQ(fx::BossAbilityElement(&boss, BossAbilityType::Stun), Element::Wind);
}

}  // namespace
}  // namespace qv
