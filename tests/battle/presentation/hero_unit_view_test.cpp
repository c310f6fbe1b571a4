#include "battle/presentation/battle_hero_renderer.h"
#include "battle/presentation/combat_vfx.h"
#include "battle/presentation/hard_battle_presentation.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/presentation/node_pool.h"
#include "battle_stage.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture_state.h"
#include "engine/scene/scenes.h"

namespace qv {
namespace {

using namespace test;
using UnitViewTest = BattleStage;

Widget Part(const HeroUnitView& view, const char* name) { return view.GetNode().FindDeep(name); }
float Fill(const HeroUnitView& view, const char* name) { return Part(view, name).With<Image>().FillAmount(); }

// Of the next second, in which the canvas paints anew.
int RepaintsInASecond() {
    DrawList shown, next;
    int repaints = 0;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames();
        next.Clear();
        Canvas::DrawAll(next);
        repaints += next.PaintsSameAs(shown) ? 0 : 1;
        std::swap(shown, next);
    }
    return repaints;
}

// How often in the next second the figure's picture shows a new pose.
int FigurePosesInASecond(const Texture& figure) {
    std::uint32_t shown = 0;
    int poses = 0;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        const auto run = std::ranges::find(list.Runs(), figure, &DrawList::Run::texture);
        if (run != list.Runs().end() && std::exchange(shown, run->textureVersion) != run->textureVersion) ++poses;
    }
    return poses;
}

TEST_F(UnitViewTest, AFigureAtRestBreathesThirtyPosesASecondAndAnAttackMovesEveryFrame) {
    Show(Hero("Diza"));
    StepSeconds(1);
    EXPECT_EQ(RepaintsInASecond(), 30);
    DrawList list;
    Canvas::DrawAll(list);
    const auto figure =
        std::ranges::find_if(list.Runs(), [](const auto& run) { return run.texture.Name().starts_with("HeroRT"); });
    ASSERT_NE(figure, list.Runs().end());
    const Texture texture = figure->texture;
    // Its slow breathing shows a pose only once some part has moved half a pixel of its picture.
    const int resting = FigurePosesInASecond(texture);
    EXPECT_GT(resting, 3);
    EXPECT_LT(resting, 20);
    BattleHeroRenderer::Get().PlayAttack(texture, "");
    EXPECT_GT(RepaintsInASecond(), 40);
    BattleHeroRenderer::Get().PlayAttack(texture, "");
    EXPECT_GT(FigurePosesInASecond(texture), 40);
}

// The part of its texture that the frame's figure, and its flash, are drawn over, in texels, and what the texture's
// picture paints.
struct FigureFrame {
    Rect drawn;
    Rect painted;
    Vec2 size;
};

FigureFrame FigureNow() {
    DrawList list;
    Canvas::DrawAll(list);
    FigureFrame frame;
    Vec2 low{1e9f, 1e9f}, high = -low;
    for (const DrawList::Run& run : list.Runs()) {
        if (!run.texture.Name().starts_with("HeroRT")) continue;
        frame.size = run.texture.Size();
        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i) {
            const DrawList::PackedVertex& corner = list.Vertices()[list.Indices()[i]];
            low = {std::min(low.x, corner.u), std::min(low.y, corner.v)};
            high = {std::max(high.x, corner.u), std::max(high.y, corner.v)};
        }
        const DrawList& picture = std::get<TargetSource>(run.texture.State()->source).picture;
        Vec2 from{1e9f, 1e9f}, to = -from;
        for (const DrawList::PackedVertex& corner : picture.Vertices()) {
            from = {std::min(from.x, corner.x), std::min(from.y, corner.y)};
            to = {std::max(to.x, corner.x), std::max(to.y, corner.y)};
        }
        frame.painted = Rect::FromMinMax(from, to);
    }
    frame.drawn = Rect::FromMinMax(low * frame.size, high * frame.size);
    return frame;
}

TEST_F(UnitViewTest, AFigureIsDrawnOnlyOverWhatItsPosePaintsAtRestAndInAnAttack) {
    HeroUnitView& hero = Show(Hero("Dedadev"));
    HeroUnitView& enemy = Show(Monster("Goblin"));
    StepSeconds(1);
    hero.PlayAttackAnimation(&enemy);
    for (int frame = 0; frame < 90; ++frame) {
        StepFrames();
        const FigureFrame figure = FigureNow();
        ASSERT_FALSE(figure.painted.IsEmpty());
        // Two texels to spare, for filtering.
        const Rect needed = figure.painted.Expanded(2 - 0.01f).Intersection({0, 0, figure.size.x, figure.size.y});
        EXPECT_LE(figure.drawn.x, needed.x) << frame;
        EXPECT_LE(figure.drawn.y, needed.y) << frame;
        EXPECT_GE(figure.drawn.Right(), needed.Right()) << frame;
        EXPECT_GE(figure.drawn.Top(), needed.Top()) << frame;
        EXPECT_LT(figure.drawn.width * figure.drawn.height, figure.size.x * figure.size.y * 0.6f) << frame;
    }
}

TEST_F(UnitViewTest, TheBarEasesToTheHealthAndSharesItsLengthWithAShield) {
    HeroUnitView& view = Show(Monster("Goblin"));
    BattleUnit& unit = *view.Unit();
    unit.currentHP = 50;
    view.UpdateHPBar();
    EXPECT_TRUE(Sees("50/100"));
    EXPECT_GT(Fill(view, "Fill"), 0.8f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Fill(view, "Fill"), 0.5f);

    unit.statusEffects.push_back({.type = StatusEffectType::Shield, .turnsRemaining = 7, .shieldHpRemaining = 80});
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Fill(view, "Fill"), 50.0f / 130);
    EXPECT_FLOAT_EQ(Fill(view, "ShieldBarFill"), 1);
    EXPECT_TRUE(Sees("7"));

    unit.statusEffects.clear();
    StepSeconds(0.5);
    EXPECT_EQ(Fill(view, "ShieldBarFill"), 0);
    EXPECT_FALSE(Sees("7"));
}

TEST_F(UnitViewTest, ASecondHitDuringAFlashKeepsTheUnitsOwnColour) {
    const BattleUnitPtr boss = Monster("AlphaWolf", true);
    boss->useHardCampaignPresentation = true;
    HeroUnitView& view = Show(boss);
    ASSERT_TRUE(Part(view, "HardCorruptionAura"));
    for (int hit = 0; hit < 2; ++hit) {
        view.PlayHitAnimation();
        StepFrames(2);
    }
    const RawImage& picture = Part(view, "BattleCharacter").With<RawImage>();
    EXPECT_EQ(picture.GetColor(), kWhite);
    StepSeconds(0.5);
    Shot("hard_boss");
    EXPECT_EQ(picture.GetColor(), HardBattlePresentation::BossTint);
}

TEST_F(UnitViewTest, ADashReachesItsTargetAndEndsAtHomeWhateverInterruptsIt) {
    HeroUnitView& hero = Show(Hero("Dedadev"));
    HeroUnitView& enemy = Show(Monster("Goblin"));
    const Vec2 home = hero.PresentationTransform().WorldPosition();
    const float enemyX = enemy.PresentationTransform().WorldPosition().x;

    hero.PlayAttackAnimation(&enemy);
    StepSeconds(0.3);
    EXPECT_NEAR(hero.PresentationTransform().WorldPosition().x, enemyX - 130, 70);
    EXPECT_GT(players->SiblingIndex(), enemies->SiblingIndex());
    hero.PlayHitAnimation();
    hero.PlayAttackAnimation(&enemy);
    enemy.GetNode().Destroy();
    StepSeconds(1.2);
    EXPECT_LT(Distance(hero.PresentationTransform().WorldPosition(), home), 0.01f);
}

TEST_F(UnitViewTest, ADashAtTheBackRowPassesBehindTheFrontOne) {
    HeroUnitView& back = Show(Hero("Cassian"), {0, 100});
    HeroUnitView& front = Show(Hero("Dedadev"), {190, -20});
    HeroUnitView& enemy = Show(Monster("Goblin"));
    enemy.PlayAttackAnimation(&back);
    EXPECT_LT(enemies->SiblingIndex(), players->SiblingIndex());
    enemy.PlayAttackAnimation(&front);
    EXPECT_GT(enemies->SiblingIndex(), players->SiblingIndex());
}

TEST_F(UnitViewTest, AnArrowLandsWhenItsHitIsDueAndAnAreaSkillShootsNone) {
    HeroUnitView& archer = Show(Hero("Diza"));
    HeroUnitView& enemy = Show(Monster("Goblin"));
    archer.PlayAreaSkillAnimation(&enemy, nullptr);
    EXPECT_FALSE(StepUntil([] { return Scenes::Find("BattleProjectile_Arrow") != nullptr; }, 1));

    enemy.Unit()->enemyArchetype = EnemyArchetype::Ranged;
    for (const auto& [shooter, target] : {std::pair{&archer, &enemy}, {&enemy, &archer}}) {
        shooter->PlayAttackAnimation(target);
        StepSeconds(shooter->BasicHitDelay() - 0.05);
        EXPECT_TRUE(canvas.Find("BattleProjectile_Arrow"));
        StepSeconds(0.1);
        EXPECT_FALSE(canvas.Find("BattleProjectile_Arrow"));
        EXPECT_LT(
            Distance(canvas["ArrowImpactFlash"]->WorldPosition(), target->PresentationTransform().WorldPosition()), 1);
        StepSeconds(1);
    }
}

TEST_F(UnitViewTest, OnceWarmHitsAndShotsBuildNothing) {
    HeroUnitView& enemy = Show(Monster("Goblin"));
    const std::array heroes{&Show(Hero("Diza")), &Show(Hero("Aeryn")), &Show(Hero("Dedadev"))};
    enemy.StartRoutine(BattleProjectile::Prewarm());
    enemy.StartRoutine(CombatVFX::Prewarm());
    StepSeconds(2);
    const int warm = NodePool::TotalCreated();
    for (int turn = 0; turn < 30; ++turn) {
        heroes[turn % 3]->PlayAttackAnimation(&enemy);
        CombatVFX::SpawnImpactSparks(enemy.PresentationTransform(), kClear, 12);
        StepSeconds(0.7);
    }
    EXPECT_EQ(NodePool::TotalCreated(), warm);
}

TEST_F(UnitViewTest, ATemplateEffectIsReusedOnlyIfItHasParticles) {
    HeroUnitView& view = Show(Monster("Goblin"));
    for (const auto& [key, copies] : {std::pair{"ResultStar", 1}, {"ResultRewardBox", 2}}) {
        const int before = NodePool::TotalCreated();
        for (int time = 0; time < 2; ++time) {
            CombatVFX::SpawnPrefab(key, view.PresentationTransform());
            EXPECT_TRUE(Widget(view).Find(key));
            StepSeconds(4.1);
            EXPECT_FALSE(Widget(view).Find(key));
        }
        EXPECT_EQ(NodePool::TotalCreated() - before, copies);
    }
}

TEST_F(UnitViewTest, ATapReachesTheLivingOnly) {
    HeroUnitView& view = Show(Monster("Wolf"));
    int taps = 0;
    HeroUnitView::Clicked().Subscribe(&view, [&taps] { ++taps; });
    game.Tap("1460,580");
    view.PlayDeathAnimation();
    game.Tap("1460,580");
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(Sees("/100"));
    StepSeconds(1);
    EXPECT_EQ(view.GetNode().GetComponent<CanvasGroup>()->Alpha(), 0);
}

TEST_F(UnitViewTest, AUnitWithoutAFigureShowsItsPortraitOrAPlaceholder) {
    HeroUnitView& framed = Show(std::make_shared<BattleUnit>("Wolf", "bust/Wolf", "", false, 9, 1, 1, 1, false));
    HeroUnitView& bare = Show(std::make_shared<BattleUnit>("Nobody", 9, 1, 1, 1, true));
    EXPECT_EQ(framed.CharacterBodyAnchor(), nullptr);
    EXPECT_TRUE(Part(framed, "Portrait").With<Image>().GetSprite());
    bare.PlayHitAnimation();
    bare.PlayAttackAnimation(nullptr);
    StepSeconds(1);
    EXPECT_EQ(Part(bare, "Portrait").With<Image>().GetColor(), (Color{0.4f, 0.15f, 0.15f, 1}));
}

TEST(HeroCombatPresentationTest, ClassElementAndOverridesDecideHowAHeroFights) {
    using namespace HeroCombatPresentation;
    using enum HeroAttackRange;
    const struct {
        const char* heroClass;
        Element element;
        HeroAttackRange range;
        HeroRoleIconKind role;
        ProjectileKind shot;
        const char* pose;
        float basicDelay;
    } cases[] = {
        {"ranger", Element::Fire, Auto, HeroRoleIconKind::Archer, ProjectileKind::Arrow, "Shoot", 0.40f},
        {"Archer", Element::Fire, Melee, HeroRoleIconKind::Archer, ProjectileKind::Arrow, "", 0.15f},
        {"Warrior Mage", Element::Dark, Auto, HeroRoleIconKind::Warrior, ProjectileKind::Shadowbolt, "Jab", 0.42f},
        {"Cleric", Element::Earth, Auto, HeroRoleIconKind::None, ProjectileKind::ArcaneBolt, "Jab", 0.42f},
        {"Dawnward", Element::Light, Ranged, HeroRoleIconKind::Paladin, ProjectileKind::Lightbolt, "Jab", 0.42f},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.heroClass);
        const HeroData hero{
            .heroClass = expected.heroClass, .attackRange = expected.range, .element = expected.element};
        EXPECT_EQ(GetRoleIconKind(hero.heroClass), expected.role);
        EXPECT_EQ(GetProjectileKind(&hero), expected.shot);
        EXPECT_EQ(GetAnimationOverride(&hero), expected.pose);
        EXPECT_FLOAT_EQ(GetBasicHitDelay(&hero), expected.basicDelay);
    }
}

}  // namespace
}  // namespace qv
