/*
 * Shows a boss's scripted abilities as a row of slots, each with an icon and either a turn
 * countdown or a health threshold. The row is built once from the runner's ability list. After
 * that a fired ability redraws it at once, while turn starts and deaths only mark it stale for
 * LateUpdate to redraw. A slot whose ability has just fired flashes, and until the flash runs out
 * its animation owns the frame's color, so Refresh passes that slot by.
 */
#include "battle/scene/boss_ability_hud.h"

#include <algorithm>

#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/scene/ability_slot_style.h"
#include "battle/scene/ability_tooltip.h"
#include "engine/ui/canvas.h"
#include "ui/common/reward_icons.h"

namespace qv {
namespace {

using namespace AbilitySlotStyle;

// A fraction of the boss's full health, added to a one-shot's threshold: a threshold of 0.5 would
// turn the slot hot from 0.62 down.
constexpr float kWarningMargin = 0.12f;

struct AbilityLook {
    BossAbilityType type;
    const char* icon;
    const char* title;
    const char* sentence;
};

// Searched by type, so the order of the rows is free. A type without a row still works: its slot
// shows a faint white square, and its tooltip has the enum's name and the timing alone.
constexpr AbilityLook kAbilities[] = {
    {BossAbilityType::Cleave, "SkillIcons/Dwarf skill icons/34", "Cleave",
     "Strikes your 2 nearest heroes for heavy damage."},
    {BossAbilityType::AoE, "SkillIcons/RPG Pyromancer skill icons/49", "Devastate",
     "Hits your <b>entire party</b> at once."},
    {BossAbilityType::Enrage, "SkillIcons/RPG Priest skill icons/47", "Enrage",
     "Permanently boosts the boss's attack."},
    {BossAbilityType::Heal, "SkillIcons/RPG Priest skill icons/42", "Heal", "The boss restores a chunk of its health."},
    {BossAbilityType::Shield, "SkillIcons/RPG Paladin skill icons/19", "Shield",
     "The boss hardens, sharply raising its defense."},
    {BossAbilityType::Stun, "SkillIcons/RPG Cryomancer skill icons/17", "Stun",
     "Stuns your strongest attacker for 1 turn."},
};

const AbilityLook* LookOf(BossAbilityType type) {
    const auto* found = std::ranges::find(kAbilities, type, &AbilityLook::type);
    return found == std::end(kAbilities) ? nullptr : found;
}

// Never below 1, because Redraw divides by it.
int Period(const BossAbilityConfig& config) { return std::max(config.triggerEveryNTurns, 1); }

int ThresholdPercent(BossAbilityType type) { return RoundToInt(BossAbilityRunner::OneShotThreshold(type) * 100); }

std::string Describe(const BossAbilityConfig& config) {
    const std::string timing =
        BossAbilityRunner::IsOneShot(config.type)
            ? fmt::format("Once, when the boss drops below {}% HP.", ThresholdPercent(config.type))
            : fmt::format("Every {} {}", Period(config), Period(config) == 1 ? "turn." : "turns.");
    const AbilityLook* look = LookOf(config.type);
    return look ? fmt::format("{}\n<color=#E6BE5C>{}</color>", look->sentence, timing) : timing;
}

}  // namespace

Ref<BossAbilityHud> BossAbilityHud::SpawnFor(BossAbilityRunner& runner) {
    const Widget canvas(Canvas::OfScene());
    if (!canvas) return nullptr;
    const Widget node = canvas.Add("BossAbilityHud").Stretch();
    // With the rest of the interface, so that the overlays cover it.
    if (const Widget topBar = canvas.Find("TopBar")) node->SetSiblingIndex(topBar->SiblingIndex() + 1);
    auto& hud = node.With<BossAbilityHud>();
    hud.Build(runner);
    return &hud;
}

// Meant to run once per hud, since it appends to _slots and subscribes to the events.
void BossAbilityHud::Build(BossAbilityRunner& runner) {
    _runner = &runner;
    const int count = static_cast<int>(runner.Abilities().size());
    // Three abilities take three slots and two gaps; the max keeps an empty list from counting a
    // gap of -1.
    _panel = Widget(this).Add("Row").TopRight({count * Slot + std::max(count - 1, 0) * Gap, Slot}, Inset);
    _panel.Scale(kRowScale);
    for (int i = 0; i < count; ++i) _slots.push_back(BuildSlot(i, runner.Abilities()[i]));

    runner.AbilityFired.Subscribe(this, &BossAbilityHud::OnAbilityFired);
    if (BattleManager* battle = BattleManager::Instance()) {
        // At the frame's end, when the runner has counted the turn whichever of us heard of it first.
        battle->OnTurnStart.Subscribe(this, [this] { _stale = true; });
        battle->OnUnitDied.Subscribe(this, [this] { _stale = true; });
    }
    Refresh();
}

// Slots are laid out leftwards from the row's right edge, so the first ability is the rightmost.
// The index is also the slot's place in _slots, which ShowTooltip relies on.
BossAbilityHud::AbilitySlot BossAbilityHud::BuildSlot(int index, const BossAbilityConfig& config) {
    const AbilityLook* look = LookOf(config.type);
    const Widget slot = _panel.Add("Slot_" + std::to_string(index))
                            .Place({1, 0.5f}, {Slot, Slot}, {-Slot / 2 - (Slot + Gap) * index, 0})
                            .Sliced(FramePath, FrameIdle)
                            .TapArea(this, [this, index] { ShowTooltip(index); });
    const Widget panel = slot.Add("Panel").Stretch(PanelInset).Sliced(PanelPath, PanelColor);
    // The panel is already inset by PanelInset, so taking that off leaves the icon IconInset away
    // from the slot's edge.
    const Widget icon = panel.Add("Icon").Stretch(IconInset - PanelInset);
    look ? icon.Icon(look->icon) : icon.Image(kWhite.WithAlpha(0.15f));
    // Starts unfilled and stays so for a one-shot, as Redraw fills it only for abilities that
    // repeat.
    const Widget cooldown =
        panel.Add("Cooldown").PlaceLike(icon).Image(PanelPath, CdOverlay).Filled(FillMethod::Clockwise, 0);
    const Widget number = slot.Add("Num").Stretch().Text(
        "", {.color = NumColor, .font = "font/heavy", .wrap = false, .outlineWidth = 0.25f});
    number.Shadow({0, 0, 0, 0.9f}, {2, -2});
    return {.config = config, .frame = slot, .icon = icon, .cooldown = cooldown, .number = number};
}

void BossAbilityHud::Refresh() {
    _stale = false;
    const bool bossStands = _runner && _runner->Boss() && _runner->Boss()->IsAlive();
    _panel.Active(bossStands);
    if (!bossStands) return CloseTooltip();
    for (const AbilitySlot& slot : _slots) {
        // A flashing slot is redrawn once its flash is over, when LateUpdate marks the row stale
        // again.
        if (slot.flash <= 0) Redraw(slot);
    }
}

void BossAbilityHud::Redraw(const AbilitySlot& slot) const {
    const BossAbilityType type = slot.config.type;
    const bool once = BossAbilityRunner::IsOneShot(type);
    const bool spent = once && _runner->HasFired(type);
    bool hot = false;
    if (once) {
        hot = !spent && _runner->BossHpPct() <= BossAbilityRunner::OneShotThreshold(type) + kWarningMargin;
        slot.number->SetText(spent ? "✓" : fmt::format("{}%", ThresholdPercent(type)));
    } else {
        const int turns = _runner->TurnsUntilNext(slot.config);
        hot = turns < 1;
        slot.number->SetText(hot ? "!" : std::to_string(turns));
        // With a period of 4 and 3 turns left, the shade covers three quarters of the icon.
        slot.cooldown->SetFillAmount(Clamp01(static_cast<float>(turns) / Period(slot.config)));
    }
    slot.number->Edit().size = once ? 44 : 64;
    slot.number->SetAlpha(spent ? 0.8f : 1);
    // The square that stands in for a missing icon keeps its low alpha; setting 1 here would make
    // it solid white.
    if (LookOf(type)) slot.icon->SetAlpha(spent ? 0.4f : 1);
    slot.frame->SetColor(hot ? FrameHot : FrameIdle);
}

void BossAbilityHud::OnAbilityFired(BossAbilityType type) {
    // Before the flash is set, because Refresh would then skip the very slot whose number has just
    // changed.
    Refresh();
    for (AbilitySlot& slot : _slots) {
        if (slot.config.type == type) slot.flash = kFlashSeconds;
    }
}

void BossAbilityHud::LateUpdate() {
    if (_stale) Refresh();
    for (AbilitySlot& slot : _slots) {
        if (slot.flash <= 0) continue;
        // Unscaled, so the flash lasts equally long at any game speed.
        slot.flash -= Time::UnscaledDelta();
        const float strength = Clamp01(slot.flash / kFlashSeconds);
        // Strength falls from 1 to 0, so halfway through the slot is 1.04 times its size. The
        // clamp makes the last step land on a scale of exactly 1.
        Widget(slot.frame).Tint(Lerp(FrameHot, FlashColor, strength)).Scale(1 + 0.08f * strength);
        // Redrawn on the next LateUpdate, which gives the frame back the color that its state
        // calls for.
        if (slot.flash <= 0) _stale = true;
    }
}

void BossAbilityHud::ShowTooltip(int index) {
    const BossAbilityConfig& config = _slots.at(index).config;
    const AbilityLook* look = LookOf(config.type);
    _tooltip.Open(Widget(this).Parent(), this, index,
                  {.name = "BossTooltip", .size = {540, 184}, .sprite = "ui/panel_gold"},
                  look ? look->title : ToString(config.type), Describe(config));
}

void BossAbilityHud::CloseTooltip() { _tooltip.Close(); }

void BossAbilityHud::OnDisable() { CloseTooltip(); }

}  // namespace qv
