/*
 * Compares a candidate piece of gear with the worn one and runs the caller's action when the
 * player confirms. Show copies both pieces and stores the actions, reveals the panel, then lets
 * Refresh fill the two sides, the stat changes and the button from those copies. IsWorn decides
 * what the button says and which action it runs. Hide makes the group transparent and hides the
 * panel but leaves the component's own node active, so IsShown has to look at the group's alpha as
 * well.
 */
#include "gear/gear_comparison_tooltip.h"

#include "base/format.h"
#include "base/log.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "gear/gear_display.h"
#include "ui/common/back_key.h"

namespace qv {

QV_COMPONENT(GearComparisonTooltip);

namespace {

// The secondary fields are read only when the piece says it has them; a piece without them gives
// one line and no trailing break.
std::string FormatGearStats(const OwnedGearData& gear) {
    const auto line = [](int value, GearStatType stat) {
        return fmt::format("<color=#B0DC8C>+{} {}</color>", value, stat);
    };
    std::string text = line(GearUpgradeManager::GetEffectivePrimaryValue(gear), gear.primaryStat);
    if (gear.hasSecondaryStat) {
        text += "\n" + line(GearUpgradeManager::GetEffectiveSecondaryValue(gear), gear.secondaryStat);
    }
    return text;
}

std::string FormatDelta(int change) {
    // Zero is handled first because {:+} would print it as a green +0. Otherwise 5 becomes a green
    // +5 and -3 a red -3.
    if (change == 0) return "<color=#888888>±0</color>";
    return fmt::format("<color={}>{:+}</color>", change < 0 ? "#E05A5A" : "#5AE05A", change);
}

std::string Caption(std::string_view name, std::string_view rarity) {
    return fmt::format("<b>{}</b>\n<size=14>{}</size>", name, rarity);
}

void ShowEmptySlot(const GearComparisonTooltip::Side& side) {
    Widget(side.icon).Icon({}, kWhite.WithAlpha(0.2f));
    side.background->SetColor({0.2f, 0.2f, 0.25f, 0.5f});
    side.nameText->SetText(Caption("Empty Slot", "—"));
    side.statsText->SetText("<color=#888888>No gear equipped</color>");
}

}  // namespace

GearComparisonTooltip* GearComparisonTooltip::Instance() {
    return Scenes::FindComponent<GearComparisonTooltip>(Inactive::Include);
}

void GearComparisonTooltip::OnCreate() {
    cancelButton->SetHandler(this, &GearComparisonTooltip::Hide);
    BackKey::Join(this, [this] { Hide(); }, [this] { return IsShown(); });
    confirmButton->SetHandler(this, &GearComparisonTooltip::OnConfirmClicked);
    Hide();
}

void GearComparisonTooltip::Show(const OwnedGearData& newGear, const OwnedGearData* currentGear, GearAction onConfirm,
                                 GearAction onUpgrade) {
    Log::Info("[Tooltip] Show ENTER newGear={} currentGear={} onUpgrade={}", newGear.instanceId,
              currentGear ? currentGear->instanceId : "NULL", BoolText(onUpgrade != nullptr));
    _newGear = newGear;
    // The piece is copied, so the caller's pointer need not outlive this call.
    _currentGear = currentGear ? std::optional(*currentGear) : std::nullopt;
    _onConfirm = std::move(onConfirm);
    _onUpgrade = std::move(onUpgrade);
    // Activation comes first: if it is what runs OnCreate, the Hide at the end of that must not
    // undo the two steps below.
    Widget(this).Active(true).ToFront();
    GearDisplay::SetShown(*canvasGroup, true);
    panelRoot.Active(true);
    Refresh();
}

void GearComparisonTooltip::Hide() {
    GearDisplay::SetShown(*canvasGroup, false);
    panelRoot.Hidden();
}

bool GearComparisonTooltip::IsShown() const { return GetNode().IsActiveInHierarchy() && canvasGroup->Alpha() > 0.01f; }

// Instance ids are compared, not templates, so a second piece of the same kind still counts as a
// replacement.
bool GearComparisonTooltip::IsWorn() const { return _currentGear && _currentGear->instanceId == _newGear.instanceId; }

void GearComparisonTooltip::Refresh() {
    titleText->SetText(fmt::format("Equip {}?", _newGear.slot));
    ShowPiece(newSide, _newGear);
    if (_currentGear) {
        ShowPiece(currentSide, *_currentGear);
    } else {
        ShowEmptySlot(currentSide);
    }
    UpdateDeltas();

    // The button is dead in one case: the piece is already worn and no upgrade action came with
    // it.
    confirmButton->SetInteractable(!IsWorn() || _onUpgrade);
    if (IsWorn()) {
        confirmButtonText->SetText(_onUpgrade ? "UPGRADE" : "EQUIPPED");
    } else {
        confirmButtonText->SetText(_currentGear ? "REPLACE" : "EQUIP");
    }
}

void GearComparisonTooltip::ShowPiece(const Side& side, const OwnedGearData& gear) const {
    Widget(side.icon).Icon(GearDisplay::IconOf(gear));
    side.background->SetColor(GetRarityColor(gear.rarity));
    side.nameText->SetText(Caption(GearDisplay::NameOf(gear), ToString(gear.rarity)));
    side.statsText->SetText(FormatGearStats(gear));
}

void GearComparisonTooltip::UpdateDeltas() {
    const GearDisplay::StatTotals next = GearDisplay::AccumulateStats(&_newGear);
    // An empty slot sums to zero, so the whole piece counts as gain: 12 attack against nothing
    // reads ATK +12 and POWER +48, since Power weighs attack by 4.
    const GearDisplay::StatTotals now = GearDisplay::AccumulateStats(_currentGear ? &*_currentGear : nullptr);
    hpDeltaText->SetText("HP " + FormatDelta(next.hp - now.hp));
    atkDeltaText->SetText("ATK " + FormatDelta(next.attack - now.attack));
    defDeltaText->SetText("DEF " + FormatDelta(next.defense - now.defense));
    spdDeltaText->SetText("SPD " + FormatDelta(next.speed - now.speed));
    powerDeltaText->SetText("POWER " + FormatDelta(next.Power() - now.Power()));
}

Color GearComparisonTooltip::GetRarityColor(Rarity rarity) const {
    switch (rarity) {
        // Green, as on every other screen, in the tooltip's opacity.
        case Rarity::Uncommon: return GearDisplay::ColorForRarity(rarity).WithAlpha(commonColor.a);
        case Rarity::Rare: return rareColor;
        case Rarity::Epic: return epicColor;
        case Rarity::Legendary: return legendaryColor;
        default: return commonColor;
    }
}

void GearComparisonTooltip::OnConfirmClicked() {
    // This is a copy, because the action may call Show, which replaces the stored ones while this
    // one is still running.
    const GearAction action = IsWorn() && _onUpgrade ? _onUpgrade : _onConfirm;
    try {
        if (action) action(_newGear);
    } catch (const std::exception& fault) {
        // The exception stops here, so the tooltip still closes below.
        Log::Error("[GearComparisonTooltip] _onConfirm threw: {}", fault.what());
    }
    Hide();
}

}  // namespace qv
