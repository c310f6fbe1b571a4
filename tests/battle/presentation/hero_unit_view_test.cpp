/*
 * Puts unit views on a staged battle, steps frames between an action and its check, and tests what
 * then shows: bars, flashes, dashes, arrows, taps and portraits. Widgets are read back by name
 * from under the view. The figure tests work on the canvas's draw list instead: they find a figure
 * by the prefix of its texture's name, then compare the quads drawn from that texture with the
 * triangles of the picture it holds. The last test needs no stage and runs a table of heroes
 * through the rules for their role, shot, pose and timing.
 */
#include <map>
#include <set>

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
// The named part must carry an Image, since the fill is read straight from it.
float Fill(const HeroUnitView& view, const char* name) { return Part(view, name).With<Image>().FillAmount(); }

// Of the next second, in which the canvas paints anew.
int RepaintsInASecond() {
    // The first frame is compared with an empty list, so it counts as a repaint if it paints
    // anything that an empty list does not.
    DrawList shown, next;
    int repaints = 0;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames();
        next.Clear();
        Canvas::DrawAll(next);
        repaints += next.PaintsSameAs(shown) ? 0 : 1;
        // The frame just drawn becomes the one to compare with, and the older list is cleared and
        // filled again on the next turn.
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
        // The exchange runs only when the figure was found, so a frame without it keeps the last
        // version seen and adds no pose. Versions 4, 4, 5 in a row count as two poses: one for the
        // change from 0 to 4, one for 4 to 5.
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
    // Every later measurement draws into a list of its own, so the figure is followed by its
    // texture and not by its run.
    const Texture texture = figure->texture;
    // Its slow breathing shows a pose only once some part has moved half a pixel of its picture.
    const int resting = FigurePosesInASecond(texture);
    EXPECT_GT(resting, 3);
    EXPECT_LT(resting, 20);
    BattleHeroRenderer::Get().PlayAttack(texture, "");
    EXPECT_GT(RepaintsInASecond(), 40);
    // Measuring the repaints has used up a second of the first attack, so the attack is started
    // again before its poses are counted.
    BattleHeroRenderer::Get().PlayAttack(texture, "");
    EXPECT_GT(FigurePosesInASecond(texture), 40);
}

// Of each figure in the frame: how many of its drawn quads cover each texel of its texture (its flash draws the same
// quads again, and counts once), and the triangles that the texture's picture paints, in texels.
struct FigureFrame {
    Vec2 size;
    std::vector<int> covering;  // row after row from the bottom
    int drawnTexels = 0;
    std::vector<std::array<Vec2, 3>> painted;
    Rect paintedBounds;

    // Does no range check: x and y must lie within the texture's size, or the index lands in
    // another row or outside the vector.
    int Covering(int x, int y) const { return covering[static_cast<std::size_t>(y * static_cast<int>(size.x) + x)]; }
};

// Works in two passes: the first gathers each figure's distinct quads and painted triangles from
// the runs, the second counts the covered texels once all quads are known. A figure may be drawn
// by several runs, so counting run by run would take its flash for a second cover.
std::map<std::string, FigureFrame> FiguresNow() {
    DrawList list;
    Canvas::DrawAll(list);
    // Keyed by the four exact edges, so the two triangles of a quad, and a flash with the same
    // texture coordinates, fall into one entry. Quads that overlap but differ in an edge stay
    // apart and are counted as covering twice.
    std::map<std::string, std::set<std::array<float, 4>>> quads;
    std::map<std::string, FigureFrame> figures;
    for (const DrawList::Run& run : list.Runs()) {
        if (!run.texture.Name().starts_with("HeroRT")) continue;
        FigureFrame& figure = figures[run.texture.Name()];
        figure.size = run.texture.Size();
        // Upright, so each triangle spans its quad.
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            // Starts inside out, so that the first corner replaces both ends.
            Vec2 low{1e9f, 1e9f}, high = -low;
            for (std::uint32_t k = i; k < i + 3; ++k) {
                const DrawList::PackedVertex& corner = list.Vertices()[list.Indices()[k]];
                low = {std::min(low.x, corner.u), std::min(low.y, corner.v)};
                high = {std::max(high.x, corner.u), std::max(high.y, corner.v)};
            }
            // From texture coordinates to texels: 0.25 across a texture 200 wide becomes 50.
            low = low * figure.size, high = high * figure.size;
            quads[run.texture.Name()].insert({low.x, low.y, high.x, high.y});
        }
        const DrawList& picture = std::get<TargetSource>(run.texture.State()->source).picture;
        // Each run of the same figure reads the same picture again, so the list starts afresh
        // instead of growing by a copy for every run.
        figure.painted.clear();
        Vec2 from{1e9f, 1e9f}, to = -from;
        for (std::uint32_t i = 0; i + 3 <= picture.Indices().size(); i += 3) {
            std::array<Vec2, 3> triangle;
            for (std::size_t k = 0; k < 3; ++k) {
                const DrawList::PackedVertex& corner = picture.Vertices()[picture.Indices()[i + k]];
                triangle[k] = {corner.x, corner.y};
                from = {std::min(from.x, corner.x), std::min(from.y, corner.y)};
                to = {std::max(to.x, corner.x), std::max(to.y, corner.y)};
            }
            figure.painted.push_back(triangle);
        }
        // With no triangles the bounds stay inside out, so a reader must first check that
        // something was painted.
        figure.paintedBounds = Rect::FromMinMax(from, to);
    }
    for (auto& [name, figure] : figures) {
        const int width = static_cast<int>(figure.size.x), height = static_cast<int>(figure.size.y);
        figure.covering.assign(static_cast<std::size_t>(width * height), 0);
        for (const auto& [left, bottom, right, top] : quads[name]) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Tests the texel's centre. A quad from 10 to 12 covers texels 10 and 11, and
                    // a neighbour that starts at 12 begins with texel 12, so quads that merely
                    // touch share none.
                    const bool inside = x + 0.5f > left && x + 0.5f < right && y + 0.5f > bottom && y + 0.5f < top;
                    // Counted once for each quad, so a texel under two quads adds two to the drawn
                    // total.
                    if (inside) ++figure.covering[static_cast<std::size_t>(y * width + x)], ++figure.drawnTexels;
                }
            }
        }
    }
    return figures;
}

// Projects the point on the segment's line and clamps to its ends; `length` is the squared length.
// From (0, 0) to (10, 0), the point (13, 4) gives 130 / 100, clamped to 1, and so a distance of 5
// to the far end. A segment of no length measures to its start.
float DistanceToSegment(Vec2 point, Vec2 from, Vec2 to) {
    const Vec2 along = to - from;
    const float length = Dot(along, along);
    const float t = length > 0 ? Clamp01(Dot(point - from, along) / length) : 0;
    return Distance(point, from + along * t);
}

float DistanceToTriangle(Vec2 point, const std::array<Vec2, 3>& corners) {
    // Twice the signed area of a, b and the point: positive to the left of the way from a to b,
    // negative to the right. A point with no two sides of opposite sign is inside or on the edge,
    // whichever way the corners wind.
    const auto side = [&](Vec2 a, Vec2 b) { return (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x); };
    const float ab = side(corners[0], corners[1]), bc = side(corners[1], corners[2]), ca = side(corners[2], corners[0]);
    if ((ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0)) return 0;
    return std::min({DistanceToSegment(point, corners[0], corners[1]), DistanceToSegment(point, corners[1], corners[2]),
                     DistanceToSegment(point, corners[2], corners[0])});
}

// A figure is drawn in parts that together reach every texel that its picture paints, or that filtering reads two
// texels round that, and that never cover a texel twice, which would blend the figure over itself.
TEST_F(UnitViewTest, AFigureIsDrawnOnlyOverWhatItsPosePaintsAtRestAndInAnAttack) {
    HeroUnitView& hero = Show(Hero("Dedadev"));
    HeroUnitView& enemy = Show(Monster("Goblin"));
    StepSeconds(1);
    hero.PlayAttackAnimation(&enemy);
    int figures = 0;
    for (int frame = 0; frame < 90; ++frame) {
        StepFrames();
        // Samples frames 0, 6, 12 and so on to 84, which is 15 of the 90, because the search over
        // texels is slow work to repeat for each frame.
        if (frame % 6 != 0) continue;
        for (const auto& [name, figure] : FiguresNow()) {
            ++figures;
            ASSERT_FALSE(figure.painted.empty()) << name;
            const int width = static_cast<int>(figure.size.x), height = static_cast<int>(figure.size.y);
            int uncovered = 0, twice = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) twice += figure.Covering(x, y) > 1 ? 1 : 0;
            }
            for (const std::array<Vec2, 3>& triangle : figure.painted) {
                const Rect reach = Rect::FromMinMax(Vec2{std::min({triangle[0].x, triangle[1].x, triangle[2].x}),
                                                         std::min({triangle[0].y, triangle[1].y, triangle[2].y})},
                                                    Vec2{std::max({triangle[0].x, triangle[1].x, triangle[2].x}),
                                                         std::max({triangle[0].y, triangle[1].y, triangle[2].y})})
                                       .Expanded(2);
                // Clamped to the texture, since a pose may reach past its edge, where there is no
                // texel to look up.
                for (int y = std::max(0, FloorToInt(reach.y)); y < std::min(height, CeilToInt(reach.Top())); ++y) {
                    for (int x = std::max(0, FloorToInt(reach.x)); x < std::min(width, CeilToInt(reach.Right())); ++x) {
                        // The hundredth keeps a texel whose centre lies right at the limit of two
                        // from failing through rounding.
                        const bool read = DistanceToTriangle({x + 0.5f, y + 0.5f}, triangle) < 2 - 0.01f;
                        // A texel near several triangles may be counted several times, which does
                        // no harm as the sum has to be zero.
                        uncovered += read && figure.Covering(x, y) == 0 ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(uncovered, 0) << name << " in frame " << frame;
            EXPECT_EQ(twice, 0) << name << " in frame " << frame;
            // Far less than the rectangle round the pose.
            const Rect bounds = figure.paintedBounds.Expanded(2).Intersection({0, 0, figure.size.x, figure.size.y});
            EXPECT_LT(figure.drawnTexels, bounds.width * bounds.height * 0.9f) << name << " in frame " << frame;
        }
    }
    // Two figures in 15 sampled frames. Without this the test would pass if no figure were ever
    // found.
    EXPECT_EQ(figures, 30);
}

TEST_F(UnitViewTest, TheBarEasesToTheHealthAndSharesItsLengthWithAShield) {
    HeroUnitView& view = Show(Monster("Goblin"));
    BattleUnit& unit = *view.Unit();
    unit.currentHP = 50;
    view.UpdateHPBar();
    EXPECT_TRUE(Sees("50/100"));
    // The number changes at once while the fill is still on its way down from full.
    EXPECT_GT(Fill(view, "Fill"), 0.8f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Fill(view, "Fill"), 0.5f);

    unit.statusEffects.push_back({.type = StatusEffectType::Shield, .turnsRemaining = 7, .shieldHpRemaining = 80});
    StepSeconds(0.5);
    // Health of 50 and a shield of 80 share a length of 130, more than the maximum health of 100,
    // so health fills about 0.38 and the shield's fill reaches the end. No update is called here:
    // stepping frames is enough for the view to notice the effect.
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
    // The second hit comes two frames after the first, while the picture is still white. A flash
    // that took the current colour as the one to restore would leave the boss white for good.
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
    // A third of a second in, the hero stands between 60 and 200 units to the left of its target.
    EXPECT_NEAR(hero.PresentationTransform().WorldPosition().x, enemyX - 130, 70);
    EXPECT_GT(players->SiblingIndex(), enemies->SiblingIndex());
    hero.PlayHitAnimation();
    hero.PlayAttackAnimation(&enemy);
    // The target goes in the middle of the second dash, so the way home must not depend on it. The
    // reference to it must not be used from here on.
    enemy.GetNode().Destroy();
    StepSeconds(1.2);
    EXPECT_LT(Distance(hero.PresentationTransform().WorldPosition(), home), 0.01f);
}

TEST_F(UnitViewTest, ADashAtTheBackRowPassesBehindTheFrontOne) {
    HeroUnitView& back = Show(Hero("Cassian"), {0, 100});
    HeroUnitView& front = Show(Hero("Dedadev"), {190, -20});
    HeroUnitView& enemy = Show(Monster("Goblin"));
    enemy.PlayAttackAnimation(&back);
    // Checked without stepping a frame, so the drawing order has to be set by the call that starts
    // the attack.
    EXPECT_LT(enemies->SiblingIndex(), players->SiblingIndex());
    enemy.PlayAttackAnimation(&front);
    EXPECT_GT(enemies->SiblingIndex(), players->SiblingIndex());
}

TEST_F(UnitViewTest, AnArrowLandsWhenItsHitIsDueAndAnAreaSkillShootsNone) {
    HeroUnitView& archer = Show(Hero("Diza"));
    HeroUnitView& enemy = Show(Monster("Goblin"));
    archer.PlayAreaSkillAnimation(&enemy, nullptr);
    EXPECT_FALSE(StepUntil([] { return Scenes::Find("BattleProjectile_Arrow") != nullptr; }, 1));

    // Makes the monster shoot too, so that the loop can test an arrow in either direction.
    enemy.Unit()->enemyArchetype = EnemyArchetype::Ranged;
    for (const auto& [shooter, target] : {std::pair{&archer, &enemy}, {&enemy, &archer}}) {
        shooter->PlayAttackAnimation(target);
        // Brackets the moment of the hit: the arrow still flies 0.05 seconds before it and is gone
        // 0.05 seconds after.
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
    // Taken only after both prewarming routines have had two seconds to run; anything built later
    // raises the total and fails the test.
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
        // Each effect is played twice in turn, the first play being over before the second. One
        // node built means that the second play reused it, two that it was built anew.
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
    // One tap counted shows both that the first landed on the unit and that the second, at the
    // same spot, was ignored as soon as dying began.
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
    // Neither call has a figure to animate, and the attack has no target either. Both must run
    // through and leave the placeholder in its own colour.
    bare.PlayHitAnimation();
    bare.PlayAttackAnimation(nullptr);
    StepSeconds(1);
    EXPECT_EQ(Part(bare, "Portrait").With<Image>().GetColor(), (Color{0.4f, 0.15f, 0.15f, 1}));
}

TEST(HeroCombatPresentationTest, ClassElementAndOverridesDecideHowAHeroFights) {
    using namespace HeroCombatPresentation;
    using enum HeroAttackRange;
    // The rows set the rules against each other: class names match in any case, a melee range
    // drops an archer's shooting pose and shortens the delay but keeps its arrow, and a warrior in
    // the name decides the role while the element picks the bolt.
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
