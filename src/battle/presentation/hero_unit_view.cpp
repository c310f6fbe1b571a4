/*
 * Builds the picture of one unit and keeps it alive between its actions. Setup chooses between a
 * rendered figure and a flat portrait, and either path measures the body and hands it to
 * FitAroundBody, which sets the resting place, ground marks, plate and tap area. Update then runs
 * the breathing, the target glow and the boss aura until the unit is visually dead. The animations
 * share _travel, _jolt and _runningActions with this code, and the flash and slump start from the
 * _baseTint chosen here.
 */
#include "battle/presentation/hero_unit_view.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/skill_bar.h"
#include "battle/presentation/battle_hero_renderer.h"
#include "battle/presentation/figure_picture.h"
#include "battle/presentation/hard_battle_presentation.h"
#include "battle/presentation/unit_plate.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/hero_data.h"
#include "engine/scene_file/component_type.h"

namespace qv {
namespace {

namespace Hard = HardBattlePresentation;

// The heights of a figure's texture at scale 1. A monster's is framed more tightly, so it needs less.
constexpr float kHeroPictureHeight = 276;
constexpr float kMonsterPictureHeight = 156;
constexpr float kPlateGap = 4;
constexpr float kUsualBodyWidth = 130;
constexpr float kBossPlateWidth = 280;

constexpr Color kEnemyColor{0.9f, 0.25f, 0.25f, 1};
// Strengthened, since the boss itself hides all but the faint rim of the glow.
constexpr Color kAuraColor = Hard::BossAuraColor.Shaded(1.6f).Faded(2.6f);
constexpr Color kPlaceholderColor{0.4f, 0.15f, 0.15f, 1};

Color RarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return {0.75f, 0.75f, 0.78f, 1};
        case Rarity::Uncommon: return {0.3f, 0.85f, 0.35f, 1};
        case Rarity::Rare: return {0.3f, 0.7f, 1, 1};
        case Rarity::Epic: return {0.75f, 0.4f, 1, 1};
        case Rarity::Legendary: return {1, 0.78f, 0.2f, 1};
        default: return kWhite;
    }
}

// Swings between 0 and 1.
float Wave(float phase) { return (std::sin(phase) + 1) / 2; }

bool HasHeroFigure(const BattleUnit& unit) { return unit.data && !unit.data->battlePrefab.empty(); }

// An empty texture is the sign for Setup to show a portrait. Hero data with a battle prefab comes
// first, on the enemy side too.
Texture RegisterFigure(const BattleUnit& unit) {
    if (HasHeroFigure(unit)) return BattleHeroRenderer::Get().RegisterHero(unit.data->battlePrefab);
    if (unit.IsPlayer() || unit.enemyPrefab.empty()) return {};
    return BattleHeroRenderer::Get().RegisterEnemy(unit.enemyPrefab, unit.isBoss);
}

// The figure's texture, drawn only where its figure paints.
void ShowFigure(const Widget& widget, const Texture& texture) {
    FigurePicture& picture = widget.With<FigurePicture>();
    picture.SetTexture(texture);
    // The lambda keeps its own copy of the full rectangle, because the fallback span points into
    // it and would dangle if it pointed at a local. The fallback draws the whole texture once the
    // renderer is gone.
    picture.SetParts([texture, whole = Rect::FromMinMax({}, texture.Size())] {
        const BattleHeroRenderer* renderer = BattleHeroRenderer::Instance();
        return renderer ? renderer->GetPaintedParts(texture) : std::span(&whole, 1);
    });
}

// The battle, while it waits for the player's order.
const BattleManager* BattleInPlayerTurn() {
    const BattleManager* battle = BattleManager::Instance();
    return battle && battle->currentState == BattleState::PlayerTurn ? battle : nullptr;
}

}  // namespace

QV_COMPONENT(HeroUnitView);

Event<HeroUnitView&>& HeroUnitView::Clicked() {
    // Allocated once and not deleted, so the event outlives every static object that might still
    // use it at exit.
    static auto& event = *new Event<HeroUnitView&>;
    return event;
}

void HeroUnitView::OnPointerClick(const PointerEvent& event) { Clicked().Raise(*this); }

Node& HeroUnitView::PresentationTransform() const { return _animWrapper ? *_animWrapper : GetNode(); }

// Makes the same choice as RegisterFigure. The two have to change together, or the pictures read
// ahead are not the ones that Setup asks for.
void HeroUnitView::ReadFigureAhead(const BattleUnit& unit) {
    if (HasHeroFigure(unit)) return BattleHeroRenderer::ReadHeroAhead(unit.data->battlePrefab);
    if (!unit.IsPlayer() && !unit.enemyPrefab.empty())
        BattleHeroRenderer::ReadEnemyAhead(unit.enemyPrefab, unit.isBoss);
}

void HeroUnitView::Setup(BattleUnitPtr unit) {
    _unit = std::move(unit);
    // The hard look and the base tint are settled before the figure is built, since the scale, the
    // aura and the portrait depend on them.
    _hardBoss = _unit->useHardCampaignPresentation && _unit->isBoss && !_unit->IsPlayer();
    _baseTint = _hardBoss ? Hard::BossTint : kWhite;
    // Random starting phases keep units that appear together from breathing and glowing in step.
    _breatheTimer = Random::Range(0.0f, kTau);
    _auraPhase = Random::Range(0.0f, kTau);
    _plate->Setup(_unit, _hardBoss);

    _renderTexture = RegisterFigure(*_unit);
    if (_renderTexture) {
        ShowCharacter();
    } else {
        ShowPortrait();
    }
    // Has to follow the branch above: that is where _picture is set, and a missing portrait
    // replaces _baseTint.
    _picture->SetColor(_baseTint);
    _flash->SetAdditive(true);
    _flash->SetEnabled(false);

    const Color glow = _unit->data ? RarityColor(_unit->data->rarity) : kEnemyColor;
    _baseGlow = _hardBoss ? Hard::BossGroundGlowColor : glow.WithAlpha(0.55f);
    _groundGlow->SetColor(_baseGlow);
    SetActive(false);
}

bool HeroUnitView::IsRestrainedBoss() const { return _unit->isBoss && _unit->enemyPrefab == "SkeletonKing"; }

// Multiplies the picture heights above. A hero is 276 * 1.5 = 414 high, a common monster 156 *
// 2.85 = about 445, and a hard boss 156 * 6.4 * 1.03 = about 1028. A boss with a hero's figure
// keeps the hero's 1.5.
float HeroUnitView::CharacterScale() const {
    if (HasHeroFigure(*_unit)) return 1.5f;
    if (!_unit->isBoss) return 2.85f;
    return (IsRestrainedBoss() ? 5.6f : 6.4f) * (_hardBoss ? Hard::BossScaleMultiplier : 1);
}

void HeroUnitView::ShowCharacter() {
    const BattleHeroRenderer& renderer = BattleHeroRenderer::Get();
    const bool isHero = HasHeroFigure(*_unit);
    const float height = (isHero ? kHeroPictureHeight : kMonsterPictureHeight) * CharacterScale();
    const Vec2 size{height * BattleHeroRenderer::RT_ASPECT, height};
    const Vec2 ground = renderer.GetGroundUv(_renderTexture);
    const Rect uv = renderer.GetCharacterUvRect(_renderTexture);
    // A hero's figure on the enemy side is flipped to face the players; monster figures are left
    // as they are.
    const Vec2 mirror{isHero && !_unit->IsPlayer() ? -1 : 1, 1};
    // Turns the visible part of the texture into a rectangle around the foot point. With a width
    // of 400, the ground at u 0.5 and a body from u 0.3 to 0.8, it spans -80 to 120, or -120 to 80
    // when mirrored. This comes before the rest because the aura needs the tap area's size and the
    // character stands at the shadow's new position.
    FitAroundBody(
        Transform2D::From({}, 0, size * mirror).Bounds(Rect::FromMinMax(uv.Min() - ground, uv.Max() - ground)));

    Widget(_portraitImage).Hidden();
    Widget(_rarityFrame).Hidden();
    // Added before the character, so that the figure is drawn over it.
    if (_hardBoss) CreateHardBossAura();
    const Widget character = _animWrapper.Add("BattleCharacter").Scale(mirror);
    ShowFigure(character, _renderTexture);
    character.Place({0.5f, 0.5f}, size, _dropShadow->Position(), ground);
    _picture = character;
    // A child of the character, so it shares its size, mirroring and movement and covers it
    // exactly.
    const Widget flash = character.Add("HitFlash").Stretch();
    ShowFigure(flash, _renderTexture);
    _flash = flash;
    _bodyAnchor = character.Add("CharacterBodyAnchor").Anchors(uv.Min(), uv.Max());
}

void HeroUnitView::ShowPortrait() {
    const bool isHero = _unit->IsPlayer() && _unit->data && !_unit->data->portrait.empty();
    // A player's unit without a portrait gets an empty key and so the plain coloured placeholder,
    // not the enemy picture.
    const std::string key = isHero ? _unit->data->portrait : _unit->IsPlayer() ? "" : _unit->enemyPortrait;
    const Widget portrait(_portraitImage);
    const Widget flash = portrait.Add("HitFlash").Stretch();
    if (key.empty()) {
        _baseTint = kPlaceholderColor;
        flash.Image(kWhite);
    } else {
        portrait.Icon(key);
        flash.Icon(key);
    }
    _picture = portrait;
    _flash = flash;
    _rarityFrame->SetColor(isHero ? RarityColor(_unit->data->rarity) : kEnemyColor);

    const bool large = _unit->isBoss && !_unit->IsPlayer();
    const float scale = large ? 1.5f * (_hardBoss ? Hard::BossScaleMultiplier : 1) : 1;
    const Vec2 size = portrait->Size() * scale;
    // The portrait's lower edge is its foot. At 100 by 120 and scale 1.5 the body is 150 by 180
    // with its centre at 90, so the shadow lies at -90 and the portrait's middle comes out at 0,
    // the wrapper's origin.
    FitAroundBody({-size.x / 2, 0, size.x, size.y});
    const Vec2 middle = _dropShadow->Position() + Vec2{0, size.y / 2};
    portrait.Scale(scale).Position(middle);
    Widget(_rarityFrame).Scale(scale).Position(middle);
}

// `body` is measured from the point that the figure stands on.
void HeroUnitView::FitAroundBody(Rect body) {
    // Measures from the foot to the side that faces the opponents: right for a player, left for an
    // enemy. DashAndStrike uses it to keep two bodies apart.
    _bodyHalfWidth = _unit->IsPlayer() ? body.Right() : -body.Left();
    _restPosition = {0, kGroundY + body.Center().y};
    PlaceBody();

    // The marks grow with wide bodies but do not shrink for narrow ones. A body 260 wide gives 260
    // * 0.8 / 130 = 1.6, so they become 1.6 times as wide and about 1.26 times as high.
    const float breadth = Clamp(body.width * 0.8f / kUsualBodyWidth, 1.0f, 2.4f);
    for (const Widget& mark : {Widget(_groundGlow), Widget(_activeIndicator), _dropShadow}) {
        // Multiplies the present size, so fitting a second time would enlarge the marks again.
        mark.Size(mark->SizeDelta() * Vec2{breadth, std::sqrt(breadth)});
    }
    // The shadow moves with the wrapper, so the resting height is taken off again to put it on the
    // ground line.
    _dropShadow.Position({0, kGroundY - _restPosition.y});

    const Widget plate(_plate);
    _plateHome = {0, kGroundY + body.Top() + kPlateGap};
    plate.Position(_plateHome);
    if (_unit->isBoss) plate.Size({kBossPlateWidth, plate->Size().y}).Scale(1.15f);
    _tapArea.Centered({kUsualBodyWidth * breadth + 20, body.height + 30}, _restPosition);
}

void HeroUnitView::CreateHardBossAura() {
    const float diameter = std::max(190.0f, _tapArea->Size().y);
    _hardBossAura = _animWrapper.Add("HardCorruptionAura")
                        .Centered({diameter, diameter}, {0, -10})
                        .Scale(2.25f)
                        .Icon("ui/glow", kAuraColor)
                        .Additive();
}

void HeroUnitView::OnDestroy() {
    if (BattleHeroRenderer* renderer = BattleHeroRenderer::Instance()) renderer->UnregisterHero(_renderTexture);
    _renderTexture = {};
}

void HeroUnitView::UpdateHPBar() { _plate->UpdateHPBar(); }

Widget HeroUnitView::Plate() const { return Widget(_plate); }

Rect HeroUnitView::FigureWorldRect() const {
    const Widget figure = _bodyAnchor ? _bodyAnchor : Widget(_picture);
    return figure ? figure->WorldRect() : Rect::FromCenter(GetNode().WorldPosition(), {});
}

// The difference of two converted points turns a world distance into the parent's units and
// cancels the parent's own position. It is added to _plateHome, not to the present place, so
// repeated calls do not add up.
void HeroUnitView::SetPlateAside(float worldAside) {
    const Widget plate(_plate);
    const Node& parent = *plate->Parent();
    const Vec2 from = parent.WorldToLocal(parent.WorldPosition());
    const Vec2 to = parent.WorldToLocal(parent.WorldPosition() + Vec2{worldAside, 0});
    plate.Position(_plateHome + Vec2{to.x - from.x, 0});
}

void HeroUnitView::SetActive(bool active) { Widget(_activeIndicator).Active(active); }

void HeroUnitView::Update() {
    // After death the slump owns the body's scale and must not be overwritten by breathing.
    if (!_unit || _visuallyDead) return;
    // A unit at rest moves with its figure's breathing.
    const bool steps = Time::Ticks(BattleHeroRenderer::RESTING_POSE_RATE);
    Breathe(steps);
    HighlightTarget();
    PulseAura(steps);
    if (steps) PulseActiveIndicator();
}

// An enemy that can be chosen breathes harder.
void HeroUnitView::Breathe(bool steps) {
    if (_runningActions > 0 || !_unit->IsAlive() || IsRestrainedBoss()) return;
    const bool isValidTarget = !_unit->IsPlayer() && BattleInPlayerTurn();
    // The timer runs each frame though the scale changes only on steps, so the pace does not
    // depend on the step rate. A breath takes about 1.4 s for an enemy that can be chosen and 3.1
    // s otherwise.
    _breatheTimer += Time::Delta() * (isValidTarget ? 4.5f : 2);
    if (steps) _animWrapper.Scale(1 + (isValidTarget ? 0.05f : 0.015f) * std::sin(_breatheTimer));
}

void HeroUnitView::HighlightTarget() {
    const BattleManager* battle = _unit->IsAlive() ? BattleInPlayerTurn() : nullptr;
    const bool isTarget = battle && !_unit->IsPlayer() && battle->SelectedTarget() == _unit;
    const bool isOffered = battle && _unit->IsPlayer() && battle->skillBar && battle->skillBar->IsAwaitingAllyTap();
    // Back to 0 when the mark goes, so each new highlight starts at the same point of its pulse.
    _targetPulseTimer = isTarget || isOffered ? _targetPulseTimer + Time::Delta() : 0;

    const Widget glow(_groundGlow);
    if (isTarget) {
        const float pulse = Wave(_targetPulseTimer * 6);
        glow.Tint({1, 0.3f, 0.1f, 0.85f + 0.15f * pulse}).Scale(1.4f + 0.4f * pulse);
    } else if (isOffered) {
        const float pulse = Wave(_targetPulseTimer * 5);
        glow.Tint({0.3f, 1, 0.4f, 0.8f + 0.2f * pulse}).Scale(1.3f + 0.3f * pulse);
    } else {
        // Restored every frame without a highlight, so nothing has to clear the glow when the
        // target changes or the turn ends.
        glow.Tint(_baseGlow).Scale(1);
    }
    // A glow alone is lost on bright ground.
    glow["Ring"].Active(isTarget || isOffered).Tint(_groundGlow->GetColor());
}

void HeroUnitView::PulseAura(bool steps) {
    if (!_hardBossAura || !_unit->IsAlive()) return;
    // Advances between steps too; at 1.65 radians a second one pulse lasts about 3.8 s.
    _auraPhase += Time::Delta() * 1.65f;
    if (!steps) return;
    const float pulse = Wave(_auraPhase);
    Widget(_hardBossAura).Tint(kAuraColor.Faded(0.72f + 0.28f * pulse)).Scale(2.18f + 0.2f * pulse);
}

void HeroUnitView::PulseActiveIndicator() { _activeIndicator->SetAlpha(0.6f + 0.4f * Wave(Time::Now() * 4)); }

}  // namespace qv
