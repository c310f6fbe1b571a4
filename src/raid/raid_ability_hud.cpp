/*
 * Draws one slot for each ability of the raid boss's current phase and keeps a text banner beneath
 * them. SpawnFor hooks the hud to the turn, telegraph, phase and firing events. Turn starts and
 * firings only mark the hud stale, and LateUpdate then redraws it once in the frame, while a phase
 * change rebuilds it at once. A slot that has just fired belongs to the flash animation in
 * LateUpdate until its time runs out, and Refresh leaves it alone meanwhile. _slots and _abilities
 * run in parallel, so one index serves both.
 */
#include "raid/raid_ability_hud.h"

#include <algorithm>

#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/scene/ability_slot_style.h"
#include "battle/scene/ability_tooltip.h"
#include "engine/ui/canvas.h"
#include "raid/raid_combat_controller.h"
#include "raid/rules/raid_ability_texts.h"
#include "ui/common/reward_icons.h"

namespace qv {
namespace {

using namespace AbilitySlotStyle;

constexpr float CdInset = 11;
// The banner stands under the turn label, clear of the boss's health plate.
constexpr Vec2 kBannerPosition{0, -215};
constexpr Vec2 kTooltipSize{560, 300};
constexpr float kFiredSeconds = 1.2f;
constexpr float kPhaseBannerSeconds = 2.4f;

constexpr Color kBannerColor{0.1f, 0.025f, 0.035f, 0.94f};

constexpr const char* BodyFontPath = "font/body_bold";

// Null for a mechanic without an icon; BuildSlot then fills the place with a faint white square.
const char* IconFor(RaidMechanic mechanic) {
    switch (mechanic) {
        case RaidMechanic::InfernalExecution: return "SkillIcons/RPG Warlock skill icons/46";
        case RaidMechanic::HealBlock: return "SkillIcons/RPG Warlock skill icons/38";
        case RaidMechanic::EnrageAoE: return "SkillIcons/RPG Pyromancer skill icons/49";
        case RaidMechanic::AttackUpSelf: return "SkillIcons/RPG Priest skill icons/47";
        case RaidMechanic::CleanseSelf: return "SkillIcons/RPG Priest skill icons/42";
        case RaidMechanic::None: break;
    }
    return nullptr;
}

// Gaps lie only between slots: three slots take 3 * Slot + 2 * Gap. The max keeps an empty row at
// 0 instead of minus one Gap.
float RowWidth(int count) { return count * Slot + std::max(0, count - 1) * Gap; }

Widget FindBattleCanvas() {
    const Widget canvas(Canvas::OfScene());
    return canvas ? canvas.RootCanvas() : Widget();
}

}  // namespace

Ref<RaidAbilityHud> RaidAbilityHud::SpawnFor(RaidCombatController* controller, Widget canvas) {
    if (!controller || !controller->ActivePhase()) return nullptr;
    if (!canvas) canvas = FindBattleCanvas();
    if (!canvas) return nullptr;
    const Widget node = canvas.Add("RaidAbilityHud").Stretch();
    // With the rest of the interface, so that the overlays cover it.
    if (const Widget topBar = canvas.Find("TopBar")) node->SetSiblingIndex(topBar->SiblingIndex() + 1);
    // The controller must be set before Build, whose closing Refresh reads the boss and the turn
    // counts from it.
    auto& hud = node.With<RaidAbilityHud>();
    hud._controller = controller;
    hud.Build(controller->ActivePhase());
    if (BattleManager* battle = BattleManager::Instance())
        battle->OnTurnStart.Subscribe(&hud, &RaidAbilityHud::TurnStarted);
    RaidCombatController::OnTelegraph.Subscribe(&hud, &RaidAbilityHud::Telegraphed);
    // The lambda drops the event's second argument, which the hud has no use for.
    RaidCombatController::OnPhaseChanged.Subscribe(&hud,
                                                   [&hud](const RaidPhase& phase, int) { hud.PhaseChanged(phase); });
    controller->AbilityFired.Subscribe(&hud, &RaidAbilityHud::Fired);
    return &hud;
}

// Starts again from nothing, at spawn and at each phase change. A null phase leaves an empty row
// and a hidden banner.
void RaidAbilityHud::Build(const RaidPhase* phase) {
    // The tooltip is opened on the hud's parent, so destroying the hud's own children does not
    // cover it.
    CloseTooltip();
    Widget(this)->DestroyChildren();
    _slots.clear();
    _abilities.clear();
    _banner = {};
    _bannerHideAt = 0;
    // A warning that arrives in the same frame as the rebuild starts a new text instead of joining
    // an older one.
    _lastWarningFrame = -1;
    if (phase) {
        for (const RaidAbility& ability : phase->abilities) {
            // Left out here, before any index is given, so that slot i and ability i stay a pair.
            if (ability.mechanic != RaidMechanic::None) _abilities.push_back(ability);
        }
    }
    const int count = Count(_abilities);
    _row = Widget(this).Add("Row").TopRight({RowWidth(count), Slot}, Inset).Scale(kRowScale);
    for (int i = 0; i < count; ++i) _slots.push_back(BuildSlot(i, _abilities[i]));
    BuildBanner(std::max(520.0f, RowWidth(count)));
    // Set before Refresh, which returns early while it is false.
    _built = true;
    Refresh();
}

RaidAbilityHud::AbilitySlot RaidAbilityHud::BuildSlot(int index, const RaidAbility& ability) {
    // Slot 0 stands at the right edge and each further one lies Slot + Gap more to the left.
    const Widget slot = _row.Add("Slot_" + std::to_string(index))
                            .TopRight({Slot, Slot}, {-(Slot + Gap) * index, 0})
                            .Sliced(FramePath, FrameIdle)
                            .TapArea(this, [this, index] { ShowTooltip(index); });
    const Widget panel = slot.Add("Panel").Centered({Slot - 2 * PanelInset, Slot - 2 * PanelInset});
    panel.Sliced(PanelPath, PanelColor);
    const Widget icon = slot.Add("Icon").Centered({Slot - 2 * IconInset, Slot - 2 * IconInset});
    if (const char* key = IconFor(ability.mechanic)) {
        icon.Icon(key);
    } else {
        icon.Image(kWhite.WithAlpha(0.15f));
    }
    const Widget cooldown = slot.Add("Cooldown")
                                .Centered({Slot - 2 * CdInset, Slot - 2 * CdInset})
                                .Image(PanelPath, CdOverlay)
                                .Filled(FillMethod::Clockwise, 0);
    const Widget number = slot.Add("Num").Stretch().Text(
        "", {.size = 50, .bold = true, .color = NumColor, .font = BodyFontPath, .wrap = false});
    number.Shadow({0, 0, 0, 0.9f}, {2, -2});
    return {.frame = slot, .cooldown = cooldown, .number = number};
}

void RaidAbilityHud::BuildBanner(float width) {
    _banner = Widget(this).Add("TelegraphBanner").Top({width, 110}, kBannerPosition);
    _banner.Sliced(PanelPath, kBannerColor);
    _banner.Add("Text").Stretch({20, 8}).Text(
        "", {.size = 24, .bold = true, .color = Gold, .font = BodyFontPath, .minSize = 15});
    _banner.Active(false);
}

// With the boss down or gone the whole hud turns invisible and an open tooltip closes; the slots
// keep their last look.
void RaidAbilityHud::Refresh() {
    _stale = false;
    if (!_built || !_controller) return;
    const bool bossStands = _controller->Boss() && _controller->Boss()->IsAlive();
    Widget(this).Group(bossStands ? 1.0f : 0.0f, bossStands);
    if (!bossStands) return CloseTooltip();
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].flash <= 0) Redraw(_slots[i], _abilities[i]);
    }
}

// An ability with period 4 and 2 turns to go is half covered and reads "2". At 0 turns the cover
// is gone, the number becomes "!" and the frame turns hot; a negative count looks the same. The
// max keeps a period of 0 from dividing by zero, and the clamp holds 5 turns of 4 at a full cover.
void RaidAbilityHud::Redraw(const AbilitySlot& slot, const RaidAbility& ability) const {
    const int turns = _controller->TurnsUntilFire(&ability);
    const float period = static_cast<float>(std::max(1, ability.triggerEveryNTurns));
    slot.cooldown->SetFillAmount(turns < 0 ? 0 : Clamp01(static_cast<float>(turns) / period));
    slot.number->SetText(turns < 1 ? "!" : std::to_string(turns));
    slot.number->Edit().size = 50;
    Widget(slot.frame).Tint(turns < 1 ? FrameHot : FrameIdle);
}

// Zero seconds means no time limit: the banner stays until another text replaces it or Build drops
// it. An empty text leaves the current banner as it is.
void RaidAbilityHud::ShowBanner(const std::string& text, Color color, float seconds) {
    if (text.empty() || !_banner) return;
    _banner["Text"].SetText(text);
    _banner["Text"].With<Text>().SetColor(color);
    _banner.Active(true);
    // Written on each call, so the deadline of an earlier banner cannot hide this one. The
    // unscaled clock keeps the time the same at any battle speed.
    _bannerHideAt = seconds > 0 ? Time::UnscaledNow() + seconds : 0;
}

void RaidAbilityHud::TurnStarted(BattleUnit& unit) {
    // At the frame's end, when the controller has counted the turn whichever of us heard of it first.
    _stale = true;
    if (_controller && _controller->IsExecutionBreakOpportunity(unit))
        ShowBanner(RaidAbilityTexts::kBreakCall, FrameHot, 0);
}

void RaidAbilityHud::PhaseChanged(const RaidPhase& phase) {
    // Build discards the old banner, so the phase's own text can only be shown after it.
    Build(&phase);
    if (!phase.phaseBanner.empty()) ShowBanner(phase.phaseBanner, FlashColor, kPhaseBannerSeconds);
}

// Warnings of one frame share the banner: "A" and then "B" read as two lines, while a "B" one
// frame later replaces "A".
void RaidAbilityHud::Telegraphed(const std::string& text) {
    const Widget label = _banner ? _banner["Text"] : Widget();
    // The banner is tested before the label is read, since without a banner the label is an empty
    // widget.
    const bool sameFrame = _lastWarningFrame == Time::FrameCount() && _banner && _banner->IsActive() &&
                           !label.With<Text>().GetText().empty();
    if (sameFrame) {
        label.SetText(std::string(label.With<Text>().GetText()) + "\n" + text);
    } else {
        ShowBanner(text, Gold, 0);
    }
    _lastWarningFrame = Time::FrameCount();
}

void RaidAbilityHud::Fired(const RaidAbility& ability) {
    // An ability of no kind has no slot, and nothing to announce.
    if (ability.mechanic == RaidMechanic::None) return;
    // _abilities holds copies, so the slot is found by comparing values, not addresses; equal
    // abilities flash together.
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_abilities[i] == ability) _slots[i].flash = kFlashSeconds;
    }
    ShowBanner(ToUpper(RaidAbilityTexts::Title(ability.mechanic)) + "!", FrameHot, kFiredSeconds);
    _stale = true;
}

void RaidAbilityHud::LateUpdate() {
    if (!_built) return;
    if (_bannerHideAt > 0 && Time::UnscaledNow() >= _bannerHideAt) {
        _banner.Active(false);
        _bannerHideAt = 0;
    }
    // Before the flashes, so that their tint is the last one written in the frame.
    if (_stale) Refresh();
    for (AbilitySlot& slot : _slots) {
        if (slot.flash <= 0) continue;
        slot.flash = std::max(0.0f, slot.flash - Time::UnscaledDelta());
        // Falls from 1 to 0 over the flash: the frame goes from FlashColor to FrameHot and from
        // 1.08 of its size to 1; halfway it stands at 1.04.
        const float strength = Clamp01(slot.flash / kFlashSeconds);
        slot.frame.Tint(Lerp(FrameHot, FlashColor, strength)).Scale(1 + 0.08f * strength);
        // The last step has strength 0 and so restores the scale, which Redraw never touches. The
        // refresh in the next frame brings back the cooldown look.
        if (slot.flash <= 0) _stale = true;
    }
}

// One tooltip at a time: the open one closes even if the index turns out to be out of range.
void RaidAbilityHud::ShowTooltip(int index) {
    CloseTooltip();
    if (index < 0 || index >= Count(_abilities)) return;
    const RaidAbility& ability = _abilities[index];
    _tooltip.Open(Widget(this).Parent(), this, index,
                  {.name = "RaidTooltip",
                   .size = kTooltipSize,
                   .sprite = "ui/popup",
                   .fill = {0.1f, 0.07f, 0.09f, 0.97f},
                   .bodyMinSize = 16},
                  RaidAbilityTexts::Title(ability.mechanic), RaidAbilityTexts::Body(ability));
}

void RaidAbilityHud::CloseTooltip() { _tooltip.Close(); }

// The tooltip is not among the hud's children, so it has to be closed by hand.
void RaidAbilityHud::OnDestroy() { CloseTooltip(); }

}  // namespace qv
