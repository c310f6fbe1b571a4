/*
 * Lays out the first page of the sweep dialog and keeps it in step with one number, the slider's
 * value. BuildSetupGroup makes the widgets and has to run before Open, which fits them to a
 * target. A tick button just moves the slider, and the slider's change event leads to ShowCount,
 * which redraws the count, the cost and the forecast. The confirm button's state lives in
 * _confirm: this view arms and disarms it, while the owner reports a request under way or a retry
 * through SetConfirm.
 */
#include "prep/sweep/sweep_setup_view.h"

#include "app/audio_clips.h"
#include "app/audio_manager.h"
#include "engine/ui/ui.h"
#include "prep/sweep/sweep_forecast.h"
#include "prep/sweep/sweep_style.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/sweep_dialog_assets.h"

namespace qv {
namespace {

using namespace SweepStyle;

constexpr float kRowWidth = 1000;
constexpr int kCountThatAsksTwice = 16;
constexpr float kArmedSeconds = 2.5f;
constexpr Color kShardPink{1, 0.55f, 0.85f};
constexpr Color kTickUnavailable{0.32f, 0.27f, 0.42f};

// The row sizes its children and shares out the width, so cells are added without positions. `y`
// is measured from the top of the view, and negative is down.
Widget AddEvenRow(const Widget& view, std::string_view name, float y, float height, float spacing) {
    return view.Add(name)
        .Top({kRowWidth, height}, {0, y})
        .Row({.spacing = spacing,
              .controlWidth = true,
              .controlHeight = true,
              .expandWidth = true,
              .expandHeight = true});
}

// Asks for no width of its own, so that a row's cells come out equal.
Widget AddCell(const Widget& row, std::string_view name) { return row.Add(name).Preferred({0, 0}); }

Widget MakeChip(const Widget& row, std::string_view name, std::string_view caption, const std::string& icon) {
    const Widget chip = AddCell(row, name).Sliced("ui/row");
    chip.Add("Icon").Left({62, 62}, {20, 0}).Icon(icon);
    chip.Add("Label").Stretch({98, 10, 14, 54}).Text(caption, Body(20, TextMuted, Align::Left));
    chip.Add("Value").Stretch({98, 38, 14, 10}).Text("—", Title(36, TextPrimary, Align::Left));
    return chip;
}

Widget MakeRewardSlot(const Widget& row, std::string_view name, const std::string& icon, Color valueColor) {
    const Widget slot = AddCell(row, name).Sliced("ui/row");
    const Widget window = slot.Add("Window").Top({76, 76}, {0, -12}).Sliced("ui/fill_small").Mask(false);
    window.Add("Icon").Stretch().Icon(icon);
    slot.Add("Value").AlongBottom(52, 38, 10).Text("", Title(42, valueColor));
    slot.Add("Label").AlongBottom(26, 14, 10).Text("", Body(20, TextMuted));
    return slot;
}

void Fill(const Widget& slot, const SweepForecast::Slot& forecast) {
    slot["Value"].SetText(forecast.value);
    slot["Label"].SetText(forecast.label);
}

// Materials and shards get their picture from the forecast, so the tooltip's icon is changed along
// with the slot's. A slot that drops nothing keeps its icon at a quarter of its opacity.
void FillWithIcon(const Widget& slot, const SweepForecast::Slot& forecast) {
    Fill(slot, forecast);
    slot["Window/Icon"].Icon(forecast.icon, kWhite.WithAlpha(forecast.drops ? 1 : 0.25f));
    slot.With<SweepTooltipTrigger>().tip.icon = forecast.icon;
}

}  // namespace

// The vertical offsets are fixed by hand and have to leave room for the part above: the slider, 64
// high from -300, ends at -364, and the ticks begin at -376.
void SweepSetupView::BuildSetupGroup(SweepTooltip& tooltip) {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    const Widget view = this;
    MakeRibbon(view, "Ribbon", "SIMULATION");
    PopupFrame::CloseButton(view, [this] { onCancel(); });
    _subheadText = view.Add("Subhead").AlongTop(48, -84, 60).Text("", Body(32, TextMuted));
    view.Add("BattlesLabel").AlongTop(33, -144).Text("BATTLES TO SIMULATE", Body(22, TextLabel));
    _countBigText = view.Add("CountDisplay").Top({420, 146}, {0, -166}).Text("", Title(120, Gold));
    BuildSlider();
    BuildTicks();
    BuildInfoChips();
    view.Add("RewardLabel").AlongTop(30, -574).Text("EXPECTED REWARDS", Body(22, TextLabel));
    BuildRewardSlots(tooltip);
    MakeButton(view, "Cancel", "CANCEL", -255, 300, art.buttonCancel).Button(this, [this] { onCancel(); });
    _confirmButton = MakeButton(view, "Confirm", "SIMULATE", 165, 480, art.buttonOrange)
                         .Button(this, &SweepSetupView::OnConfirmPressed);
}

void SweepSetupView::BuildSlider() {
    // Much higher than its track, for a finger.
    const Widget slider = Widget(this).Add("Slider").Top({kRowWidth, 64}, {0, -300}).CatchTaps();
    const Widget track = slider.Add("Background").AlongMiddle(28).Sliced("ui/bar_track");
    const Widget fill = track.Add("Fill Area").Stretch({22, 4}).Add("Fill").Stretch({-18, 0, 0, 0});
    fill.Sliced("ui/bar_yellow");
    const Widget handle = slider.Add("Handle Slide Area").Stretch({22, 4}).Add("Handle").AlongLeft(56);
    handle.Pivot({0.5f, 0.5f}).Icon("ui/slider_handle");
    _countSlider = slider.Slider(fill, handle);
    _countSlider->SetWholeNumbers(true);
    _countSlider->OnValueChanged().Subscribe(this, [this] { OnSliderChanged(); });
}

void SweepSetupView::BuildTicks() {
    const Widget row = AddEvenRow(this, "Ticks", -376, 64, 10);
    for (size_t i = 0; i < kTickValues.size(); ++i) {
        const int value = kTickValues[i];
        _tickButtons[i] = AddCell(row, fmt::format("Tick_{}", value))
                              .Button("ui/fill_small", this, [this, value] { _countSlider->SetValue(value); })
                              .Label(std::to_string(value), Title(30, TextMuted));
    }
}

void SweepSetupView::BuildInfoChips() {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    const Widget row = AddEvenRow(this, "InfoChips", -462, 92, 14);
    _energyChip = MakeChip(row, "EnergyChip", "ENERGY COST", art.iconEnergy);
    _powerChip = MakeChip(row, "PowerChip", "YOUR POWER", art.iconPower);
}

void SweepSetupView::BuildRewardSlots(SweepTooltip& tooltip) {
    const SweepDialogAssets& art = SweepDialogAssets::Load();
    _rewardSlots = AddEvenRow(this, "RewardSlots", -612, 182, 12);
    // One icon serves the slot and its tooltip. Materials and shards leave it empty here, and
    // FillWithIcon supplies it with the first forecast.
    const auto add = [&](std::string_view name, Color valueColor, SweepTip tip) {
        tooltip.AttachTooltip(MakeRewardSlot(_rewardSlots, name, tip.icon, valueColor), tip);
    };
    add("GoldSlot", Gold,
        {"GOLD", "Currency earned per battle. Spend on hero training, gear upgrades, and the summon altar.",
         art.iconGold});
    add("XpSlot", SoftBlue,
        {"EXPERIENCE", "Player XP. Level up to unlock chapters, increase energy cap, and earn account rewards.",
         art.iconXp});
    add("MatSlot", TextPrimary,
        {"MATERIALS",
         "Crafting materials drop randomly per battle. Higher chapters drop rarer tiers. Used to upgrade gear."});
    add("ShardSlot", kShardPink,
        {"HERO SHARDS",
         "Defeating enemies can drop shards for non-Legendary heroes. Collect shards to ascend heroes to higher star "
         "tiers."});
}

// Needs a maxCount of at least 1, or the slider's range would end below its start.
void SweepSetupView::Open(const SweepTarget& target, int maxCount) {
    _target = target;
    _subheadText->SetText(SweepText::Subhead(target));
    _energyChip["Label"].SetText(target.IsFaction() ? "WAR ORDERS" : "ENERGY COST");
    _energyChip["Icon"].Icon(target.IsFaction() ? "icon/scroll" : SweepDialogAssets::Load().iconEnergy);
    ShowPower();
    // A count beyond the purse stays dim, and a tap on it says what it lacks.
    const char* purse = target.IsFaction() ? "War Orders" : "Energy";
    // With a maxCount of 5, the ticks 1, 2 and 4 are open and 8, 16 and 32 are locked.
    for (size_t i = 0; i < kTickValues.size(); ++i) {
        LockedButton::Explain(_tickButtons[i], kTickValues[i] > maxCount,
                              fmt::format("Not enough {} for {} battles.", purse, kTickValues[i]));
    }

    // Set before the range, because 1 fits whatever range follows and a count left from last time
    // might not. No event is wanted yet, as ShowCount is called below.
    _countSlider->SetValueWithoutNotify(1);
    _countSlider->SetRange(1, std::min(maxCount, kTickValues.back()));
    // Marks that no count has been heard yet, so the first move after opening is silent.
    _lastSliderInt = -1;
    // Comes before ShowCount, which has the last word on the button: SetConfirm enables it for
    // Ready without looking at the cost.
    SetConfirm(Confirm::Ready);
    ShowCount();
}

int SweepSetupView::Count() const { return RoundToInt(_countSlider->Value()); }

// Power equal to the recommendation is enough: 1000 against 1000 is green, 999 is marked LOW. A
// boss has no recommendation here, so its value stays neutral.
void SweepSetupView::ShowPower() {
    const int best = StageRewardCalculator::ComputeBestOwnedPartyPower();
    const bool below = _target.stage && best < _target.stage->rewards.recommendedPower;
    // Below the stage's recommended power the value turns red and says so; enough power shows green.
    const char* verdict = below ? " <color=#E24B4A>LOW</color>" : "";
    const Color tint = _target.boss ? TextPrimary : below ? Color{1, 0.78f, 0.78f} : Color::Hex(0x6EE672);
    _powerChip["Value"].SetText(SweepText::FormatPower(best) + verdict).Tint(tint);
}

// Compares whole counts, so a drag clicks when the number changes and not for movement in between.
void SweepSetupView::OnSliderChanged() {
    const int last = std::exchange(_lastSliderInt, Count());
    if (last != -1 && last != Count()) AudioManager::PlayWithPitch(AudioClips::buttonClick, 0.35f, 0.18f);
    ShowCount();
}

void SweepSetupView::ShowCount() {
    const int count = Count();
    _countBigText->SetText(
        fmt::format("<size=50%><voffset=12><color=#FFB42E>×</color></voffset></size><color=#FFD060>{}</color>", count));
    for (size_t i = 0; i < kTickValues.size(); ++i) {
        const bool chosen = kTickValues[i] == count;
        const bool available = _tickButtons[i].With<Button>().IsInteractable();
        _tickButtons[i].Tint(chosen ? GoldHi : CharcoalIn);
        _tickButtons[i]["Label"].Tint(!available ? kTickUnavailable : chosen ? BrownInk : TextMuted);
    }

    // Both are asked for anew on each redraw, so a purse that has shrunk since Open turns the cost
    // red and disables the button.
    const int cost = _target.Cost(count);
    const int held = _target.Held();
    _energyChip["Value"]
        .SetText(fmt::format("{} <size=70%><color=#8A78B8>/ {}</color></size>", cost, held))
        .Tint(held < cost ? Color{1, 0.4f, 0.4f} : GoodGreen);
    // The second condition keeps the button off if the slider is moved while a request is under
    // way.
    _confirmButton.Interactable(held >= cost && _confirm != Confirm::InFlight);

    const SweepForecast forecast = SweepForecast::For(_target, count);
    Fill(_rewardSlots["GoldSlot"], forecast.gold);
    Fill(_rewardSlots["XpSlot"], forecast.xp);
    FillWithIcon(_rewardSlots["MatSlot"], forecast.materials);
    FillWithIcon(_rewardSlots["ShardSlot"], forecast.shards);
}

void SweepSetupView::SetConfirm(Confirm state) {
    // In the order of the Confirm enumerators, which index it.
    constexpr const char* kLabels[] = {"SIMULATE", "TAP TO CONFIRM", "PROCESSING", "RETRY"};
    _confirm = state;
    // Without this, a timer from an earlier Armed state could put SIMULATE back over PROCESSING.
    _disarm.Stop();
    _confirmButton.Tint(state == Confirm::Armed ? Color{1, 0.55f, 0.2f} : kWhite)
        .Interactable(state != Confirm::InFlight)
        .SetText(kLabels[static_cast<int>(state)]);
}

void SweepSetupView::OnConfirmPressed() {
    if (Count() >= kCountThatAsksTwice && _confirm != Confirm::Armed) {
        SetConfirm(Confirm::Armed);
        // Started after SetConfirm, which stops _disarm.
        RestartRoutine(_disarm, ResetConfirmAfter(kArmedSeconds));
        return;
    }
    AudioManager::PlayWithPitch(AudioClips::buttonClick, 0.9f, 0.08f);
    // Done before onConfirm, because an outcome of NotSent leaves the button's state alone and
    // would otherwise leave it armed.
    if (_confirm == Confirm::Armed) SetConfirm(Confirm::Ready);
    onConfirm();
}

// SetConfirm has to stay the last step, as it stops the handle that this routine runs under.
Routine SweepSetupView::ResetConfirmAfter(float seconds) {
    co_await RealSeconds(seconds);
    SetConfirm(Confirm::Ready);
}

// An amount of 0 still sets the scale to 1, so a button caught in mid-swell does not stay
// enlarged.
void SweepSetupView::Update() {
    const bool waiting = _confirm == Confirm::Armed || _confirm == Confirm::InFlight;
    Pulse(_confirmButton, waiting ? 0 : 0.02f, 1.4f);
}

}  // namespace qv
