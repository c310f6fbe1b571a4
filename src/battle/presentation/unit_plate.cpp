/*
 * Fills a unit's plate once and then keeps it in step with the unit. Setup binds the unit, writes
 * name, badges and health, and builds the status slots. From then on Update polls the unit each
 * frame for status effects and shield, while a change of health shows only when UpdateHPBar is
 * called. A change of shield calls it too, since health and shield share one scale. ShowDead drops
 * the unit, after which the updates return at once.
 */
#include "battle/presentation/unit_plate.h"

#include <algorithm>

#include "base/format.h"
#include "base/math.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/hard_battle_presentation.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/rules/fight/battle_unit.h"
#include "core/definitions/skill_data.h"
#include "engine/assets/assets.h"
#include "engine/render/pictures_ahead.h"
#include "engine/scene_file/component_type.h"
#include "engine/tween/tween.h"
#include "engine/ui/screen.h"
#include "ui/common/element_badge.h"

namespace qv {
namespace {

constexpr int kStatusSlotCount = 6;
constexpr float kHpEaseSeconds = 0.4f;
constexpr Color kBuffTint{0.55f, 1, 0.55f, 1};
constexpr Color kDebuffTint{1, 0.45f, 0.45f, 1};

// The limits belong to the lower colour: a fraction of exactly 0.5 is already yellow, and exactly
// 0.25 is red.
Color HealthColor(float fraction) {
    if (fraction > 0.5f) return {0.3f, 0.85f, 0.3f, 1};
    return fraction > 0.25f ? Color{0.95f, 0.75f, 0.2f, 1} : Color{0.9f, 0.25f, 0.25f, 1};
}

// A unit with hero data takes its element from there. One without it uses enemyElement, which may
// be empty, and then the badge shows no gem.
std::optional<Element> ElementOf(const BattleUnit& unit) {
    return unit.data ? std::optional(unit.data->element) : unit.enemyElement;
}

}  // namespace

QV_COMPONENT(UnitPlate);

const char* StatusIconOf(StatusEffectType type) {
    switch (type) {
        case StatusEffectType::DefenseUp: return "icon/status_defense_up";
        case StatusEffectType::AttackUp: return "icon/status_attack_up";
        case StatusEffectType::SpeedUp: return "icon/status_speed_up";
        case StatusEffectType::Taunt: return "icon/status_taunt";
        case StatusEffectType::HealOverTime: return "icon/status_heal_over_time";
        case StatusEffectType::Shield: return "icon/status_shield";
        case StatusEffectType::DefenseDown: return "icon/status_defense_down";
        case StatusEffectType::AttackDown: return "icon/status_attack_down";
        case StatusEffectType::Burn: return "icon/status_burn";
        case StatusEffectType::Stun: return "icon/status_stun";
        case StatusEffectType::SpeedDown: return "icon/status_speed_down";
        case StatusEffectType::HealBlock: return "icon/status_heal_block";
        // Null tells the callers to hide the slot or to skip reading a picture ahead.
        default: return nullptr;
    }
}

// The unit must not be null, as it is read at once. The row of statuses must already hold one
// child, which is the pattern for the others.
void UnitPlate::Setup(BattleUnitPtr unit, bool hardBoss) {
    using namespace HeroCombatPresentation;
    _unit = std::move(unit);
    const HeroData* hero = _unit->data;
    _nameText->SetText(_unit->unitName);
    if (hardBoss) _nameText->SetColor(HardBattlePresentation::BossNameColor);
    _classIcon.Icon(hero ? GetRoleIcon(GetRoleIconKind(hero->heroClass)) : "");
    const std::optional<Element> element = ElementOf(*_unit);
    _elementBadge.Icon(element ? ElementBadge::GetGemSprite(*element) : Sprite());

    while (_statusRow->ChildCount() < kStatusSlotCount) _statusRow.AddCopyOf(_statusRow->Child(0));
    // New records start with -1 for type and turns, so the next UpdateStatusIcons differs from
    // them even for an empty slot, whose turns are 0, and hides or fills each one.
    _statusSlots.clear();
    for (const Widget slot : _statusRow->Children()) {
        _statusSlots.push_back({.frame = slot, .icon = slot["Icon"], .count = slot["Count"]});
    }

    WriteHPText(_unit->currentHP);
    // Sets the bar directly, without easing, as there is no earlier value to ease from. The lower
    // bound of 1 avoids a division by zero.
    ShowFraction(static_cast<float>(_unit->currentHP) / std::max(_unit->maxHP, 1));
}

void UnitPlate::DrawAhead(DrawList& picture, const BattleUnit& coming) const {
    if (_nameText) _nameText->AskForGlyphs(coming.unitName);
    const std::optional<Element> element = ElementOf(coming);
    const Ref<Image> badge = _elementBadge;
    if (element && badge) badge->DrawAhead(picture, ElementBadge::GetGemSprite(*element));
}

void UnitPlate::OnFirstFrame() {
    if (BattleManager* battle = BattleManager::Instance())
        battle->OnTurnStart.Subscribe(this, [this](const BattleUnit& actor) { ReadIconsAhead(actor); });
}

// A picture not drawn for a while gives up its copy, as a status's icon once the status ends, or the role's while the
// plate is hidden: as a turn begins, those that its actor may show here are read ahead, so that the frame that shows
// them waits for no decoding.
void UnitPlate::ReadIconsAhead(const BattleUnit& actor) const {
    // There is nothing to prepare before Setup or after ShowDead, and the front slot below needs a
    // row that is not empty.
    if (!_unit || _statusSlots.empty()) return;
    DrawList picture;
    const Ref<Image> role = _classIcon;
    if (role && role->GetSprite()) role->DrawAhead(picture, role->GetSprite());
    // Seen from this plate's unit: an actor of the other side can bring it the skill's
    // targetEffect, one of its own side the selfOrAllyEffect.
    const bool foe = actor.IsPlayer() != _unit->IsPlayer();
    for (const SkillData* skill : actor.Skills()) {
        const char* icon = skill ? StatusIconOf(foe ? skill->targetEffect : skill->selfOrAllyEffect) : nullptr;
        // The first slot serves for every icon, since the slots are copies of one pattern and any
        // of them may come to show it.
        if (icon) _statusSlots.front().icon->DrawAhead(picture, Assets::TryLoadSprite(icon));
    }
    ReadPicturesAhead(std::move(picture), RoundToInt(Screen::Width()), RoundToInt(Screen::Height()));
}

void UnitPlate::Update() {
    if (!_unit) return;
    UpdateStatusIcons();
    UpdateShield();
}

// A dead unit counts as having no shield, whatever its effects still hold, and a negative total
// counts as none.
float UnitPlate::Shield() const { return _unit->IsAlive() ? std::max(_unit->TotalShieldHP(), 0.0f) : 0; }

// A shield that would not fit shrinks the health, so that both share the bar.
float UnitPlate::BarSpan() const { return std::max<float>(std::max(_unit->maxHP, 1), _unit->currentHP + Shield()); }

void UnitPlate::WriteHPText(int hp) { _hpText->SetText(Grouped(hp) + "/" + Grouped(_unit->maxHP)); }

void UnitPlate::ShowFraction(float fraction) {
    _hpBarFill->SetFillAmount(fraction);
    _hpBarFill->SetColor(HealthColor(fraction));
}

void UnitPlate::UpdateHPBar() {
    if (!_unit) return;
    WriteHPText(_unit->currentHP);
    // Restarting through the one handle keeps two eases from writing the bar at the same time when
    // hits follow each other quickly.
    RestartRoutine(_hpRoutine, EaseHPBar(_unit->IsAlive() ? _unit->currentHP / BarSpan() : 0));
}

// Starts from the fill now on screen, not from the last target, so an ease that is cut short goes
// on without a jump.
Routine UnitPlate::EaseHPBar(float target) {
    const float start = _hpBarFill->FillAmount();
    co_await Animate(kHpEaseSeconds,
                     [this, start, target](float p) { ShowFraction(Lerp(start, target, Eased(Ease::OutCubic, p))); });
}

void UnitPlate::ShowDead() {
    if (!_unit) return;
    ShowFraction(0);
    // Must come before the unit is dropped, because the text also needs its maxHP.
    WriteHPText(0);
    _unit = nullptr;
    GetNode().SetActive(false);
}

void UnitPlate::UpdateShield() {
    const float shield = Shield();
    // The shield can change the span of the bar, so the health must ease to a new fraction even if
    // the unit's health stayed the same.
    if (!Approximately(shield, _lastShieldSeen)) {
        _lastShieldSeen = shield;
        UpdateHPBar();
    }
    // This fill covers health and shield together. With 80 of 100 health and a shield of 40 the
    // span is 120: the health eases to 0.667 and this fill goes to 1.
    _shieldBarFill->SetFillAmount(shield > 0 ? (shield + _unit->currentHP) / BarSpan() : 0);
}

void UnitPlate::UpdateStatusIcons() {
    for (size_t i = 0; i < _statusSlots.size(); ++i) {
        StatusSlot& slot = _statusSlots[i];
        // Effects take slots by their position in the unit's list, so those past the last slot are
        // not shown, and when one ends the later ones move up.
        const ActiveStatusEffect* effect = i < _unit->statusEffects.size() ? &_unit->statusEffects[i] : nullptr;
        const int type = static_cast<int>(effect ? effect->type : StatusEffectType::None);
        const int turns = effect ? effect->turnsRemaining : 0;
        // Runs each frame, so a slot whose type and turns are unchanged is left alone and its
        // sprite and text are not set again.
        if (type == slot.shownType && turns == slot.shownTurns) continue;
        slot.shownType = type;
        slot.shownTurns = turns;

        const char* icon = effect ? StatusIconOf(effect->type) : nullptr;
        slot.frame->GetNode().SetActive(icon != nullptr);
        // An effect without an icon keeps its place: its slot stays hidden, and the next effect
        // still goes into the next slot.
        if (!icon) continue;
        slot.icon->SetSprite(icon);
        slot.frame->SetColor(effect->IsPositive() ? kBuffTint : kDebuffTint);
        slot.count->SetText(std::to_string(turns));
    }
}

}  // namespace qv
