/*
 * Builds a popup above the forge from the profile's artifacts and turns a tap on a row into an
 * equip or unequip request. Opening fixes the hero and builds the backdrop, panel and rows in that
 * order; the rows are not updated afterwards, because a successful change closes the popup. Both
 * kinds of change go through Request, which blocks input while the gear manager works and then
 * refreshes the forge's slot. The busy flag guards opening, closing and requesting alike.
 */
#include "gear/forge/artifact_picker.h"

#include "app/audio_manager.h"
#include "app/game_services.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "engine/ui/ui.h"
#include "gear/forge/artifact_list.h"
#include "gear/forge/artifact_slot.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv::Forge {
namespace {

constexpr int kSortingOrder = 20;
constexpr float kRowWidth = 830;
// How far the dimming reaches beyond the safe root, which is smaller than a screen of another shape.
constexpr float kBleed = 2000;
constexpr const char* kIdleStatus = "TAP AN ITEM TO EQUIP IT";

Widget BuildReferenceAccessoryPickerScroll(const Widget& panel) {
    return panel.Add("Scroll")
        .Top({870, 500}, {0, -142})
        .ScrollContent({.elastic = false, .sensitivity = 32})
        .Column({.spacing = 12, .align = Align::Top, .padding = {10, 8, 10, 14}})
        .FitHeight();
}

constexpr float kTextColumnWidth = 500;
constexpr float kStatsTop = 82;

// Gives the height that the row needs for its stats, which may take several lines.
float DescribeArtifact(const Widget& row, const OwnedGearData& gear, Color color) {
    const auto [icon, name] = TemplateResolver::Resolve(gear.templateName);
    row.Add("IconFrame")
        .Left({88, 88}, {14, 0})
        .Sliced(PackSprite(ReferenceItemFrameBorderPath(gear.rarity)))
        .Add("Icon")
        .Centered({68, 68})
        .Icon(icon);
    AddReferenceText(row, "Name", ToUpper(name),
                     {.size = kSmallestTextSize,
                      .color = ReferenceGoldHot,
                      .align = Align::Left,
                      .overflow = TextOverflow::Ellipsis,
                      .spacing = 0.5f},
                     Typeface::Display)
        .Box(118, 10, kTextColumnWidth, 36);
    const std::string level = gear.level >= 1 ? fmt::format("  •  +{}", gear.level) : "";
    AddReferenceText(row, "Rarity", RarityCaption(gear.rarity) + level,
                     {.size = kSmallestTextSize, .bold = true, .color = color, .align = Align::Left})
        .Box(118, 46, kTextColumnWidth, 34);
    const Widget stats = Wrapping(AddReferenceText(
        row, "Stats", ReferenceAccessoryStats(gear),
        {.size = kSmallestTextSize, .bold = true, .color = Color::Hex(0xC2E0FA), .align = Align::TopLeft}));
    // Measured at the width the text will be given, so that wrapped lines count. A text 40 high
    // gives a row of 82 + 40 + 14 = 136.
    const float height = stats.With<Text>().PreferredSize(stats.With<Text>().GetText(), kTextColumnWidth).y;
    stats.Box(118, kStatsTop, kTextColumnWidth, height);
    return kStatsTop + height + 14;
}

}  // namespace

// What differs between equipping and removing: the two status lines, the message for a failure
// that brings none, and the sound.
struct ArtifactPicker::Change {
    const char* busyStatus;
    const char* doneStatus;
    const char* failure;
    void (*playSound)();
};

void ArtifactPicker::ShowReferenceAccessoryPicker() {
    const auto profile = GameServices::Player();
    if (_actionInFlight || !_view.safeRoot || !profile || _view.screen.SelectedHeroId().empty()) return;
    // A popup already open is replaced, not stacked; this also clears the hero, so the hero must
    // be set after it.
    CloseReferenceAccessoryPicker();
    _heroId = _view.screen.SelectedHeroId();
    _root = _view.safeRoot.Add("AccessoryPicker")
                .Stretch(-kBleed)
                .Canvas(kSortingOrder)
                .Group()
                .Image(Color::Hex(0x010306, 0.84f))
                .TapArea(this, &ArtifactPicker::CloseReferenceAccessoryPicker);
    // The panel reads _heroId for its subtitle and hangs from _root, so both are set by now.
    PopulateReferenceAccessoryPicker(BuildReferenceAccessoryPickerScroll(BuildPanel()), *profile);
}

void ArtifactPicker::CloseReferenceAccessoryPicker() {
    // While a request runs the popup stays, and so do the hero and the status text that Request
    // still uses.
    if (_actionInFlight) return;
    _root.Destroy();
    _root = _status = nullptr;
    _heroId.clear();
}

Widget ArtifactPicker::BuildPanel() {
    // Its own idle button keeps a tap on the panel from reaching the backdrop's.
    const Widget panel = PopupFrame::Dress(_root.Add("Panel").Centered({1000, 730}, {0, -12})).Button().NoFeedback();
    PopupFrame::TitleBand(panel, "SELECT ARTIFACT");
    AddReferenceText(panel, "Subtitle", "CHOOSE AN ARTIFACT FOR " + ToUpper(HeroNameOrId(_heroId)),
                     {.size = kSmallestTextSize, .bold = true, .color = ReferenceMuted, .spacing = 0.5f})
        .Top({860, 36}, {0, -98});
    _status = AddReferenceText(panel, "Status", kIdleStatus,
                               {.size = kSmallestTextSize, .bold = true, .color = Color::Hex(0x82CCFF)})
                  .Bottom({760, 36}, {0, 38});
    PopupFrame::CloseButton(panel, [this] { CloseReferenceAccessoryPicker(); }, 72, 60);
    return panel;
}

void ArtifactPicker::PopulateReferenceAccessoryPicker(const Widget& content, const PlayerProfile& profile) {
    const OwnedGearData* current = GetReferenceAccessory(profile, _heroId);
    const std::vector<OwnedGearData> artifacts = ListArtifacts(profile, _heroId);
    for (const OwnedGearData& gear : artifacts) {
        // Without a worn artifact `current` is null and no row is marked as equipped.
        BuildReferenceAccessoryChoiceRow(content, profile, gear, current && current->instanceId == gear.instanceId);
    }
    if (current) BuildReferenceAccessoryRemoveRow(content);
    if (artifacts.empty()) {
        Wrapping(AddReferenceText(content, "Empty", "NO ARTIFACTS OWNED\nBEAT DUNGEON STAGE 10 TO EARN ARTIFACTS",
                                  {.size = kSmallestTextSize, .bold = true, .color = ReferenceMuted}))
            .Preferred({820, 220});
    }
    // All rows exist by now, so one layout pass covers them.
    Layout::Rebuild(*content);
}

void ArtifactPicker::BuildReferenceAccessoryChoiceRow(const Widget& parent, const PlayerProfile& profile,
                                                      const OwnedGearData& gear, bool equippedHere) {
    const Color color = _view.screen.RarityColor(gear.rarity);
    const Widget row = parent.Add("Accessory_" + gear.instanceId)
                           .Sliced(ReferenceDarkButtonPath, Color::Hex(equippedHere ? 0x33738A : 0x576685, 0.98f))
                           .Outline(color.WithAlpha(equippedHere ? 0.92f : 0.48f), {equippedHere ? 2.0f : 1.0f, -1});
    // The handler keeps its own copy of the id, since `gear` belongs to a list that is gone once
    // the popup is built. A tap on the worn piece only closes the popup.
    row.Button(this,
               [this, equippedHere, instanceId = gear.instanceId] {
                   equippedHere ? CloseReferenceAccessoryPicker() : EquipReferenceAccessory(instanceId);
               })
        .Tints(ReferenceButtonColors);
    // At least 112 high: short stats that need 100 still get 112, while 136 is kept.
    row.Preferred({kRowWidth, std::max(112.0f, DescribeArtifact(row, gear, color))});

    const std::string owner = equippedHere ? "" : FindReferenceAccessoryOwner(profile, gear.instanceId, _heroId);
    // The owner decides both the caption and its colour: green for a free or worn piece, orange
    // for one that would be taken from another hero.
    const std::string action = equippedHere ? "EQUIPPED" : owner.empty() ? "EQUIP" : "TAKE FROM\n" + ToUpper(owner);
    Wrapping(
        AddReferenceText(
            row, "Action", action,
            {.size = kSmallestTextSize, .bold = true, .color = owner.empty() ? ReferenceGreen : Color::Hex(0xFFBA52)}))
        .Right({198, 80}, {-10, 0});
}

void ArtifactPicker::BuildReferenceAccessoryRemoveRow(const Widget& parent) {
    const Widget row = parent.Add("RemoveAccessory")
                           .Preferred({kRowWidth, 82})
                           .Sliced(ReferenceDarkButtonPath, Color::Hex(0x80404C, 0.92f))
                           .Button(this, &ArtifactPicker::UnequipReferenceAccessory)
                           .Tints(ReferenceButtonColors);
    AddReferenceText(row, "Text", "REMOVE ARTIFACT",
                     {.size = kSmallestTextSize, .bold = true, .color = Color::Hex(0xFFB2B2)})
        .Stretch();
}

void ArtifactPicker::EquipReferenceAccessory(const std::string& instanceId) {
    // Request takes the id by value, so it outlives the row whose tap supplied it.
    Request({"EQUIPPING...", "EQUIPPED", "Could not equip artifact", AudioManager::PlayCoin}, instanceId);
}

void ArtifactPicker::UnequipReferenceAccessory() {
    Request({"REMOVING...", "REMOVED", "Could not remove artifact", AudioManager::PlayButtonClick}, std::nullopt);
}

Task<> ArtifactPicker::Request(Change change, std::optional<std::string> instanceId) {
    const auto profile = GameServices::Player();
    if (_actionInFlight || !profile || _heroId.empty()) co_return;
    SetReferenceAccessoryPickerBusy(true, change.busyStatus);
    // Runs on every way out, including an exception, so the popup does not stay blocked. The
    // component may be destroyed during a wait, in which case its members must not be touched.
    const ScopeExit idle([this] {
        if (IsAlive()) SetReferenceAccessoryPickerBusy(false, kIdleStatus);
    });

    const Task<TrustedUpgradeResult> request =
        instanceId ? GearUpgradeManager::EquipAsync(profile, _heroId, *instanceId)
                   : GearUpgradeManager::UnequipAsync(profile, _heroId, GearSlot::Artifact);
    const TrustedUpgradeResult result = co_await request;
    // Offline the change is saved here, before the check for a destroyed component, so leaving the
    // screen does not skip the save.
    if (result.success && GameServices::IsOffline()) co_await GameServices::SavePlayer();
    if (!IsAlive()) co_return;
    if (!result.success) {
        // The popup stays open for another try, and the guard above makes it usable again.
        Toast::ShowTracked(OrElse(result.errorMessage, change.failure));
        co_return;
    }
    change.playSound();
    // Still busy at this point, so the refreshed slot is left disabled until the next line enables
    // it.
    RefreshArtifact(_view, *profile);
    // The flag must be cleared first, because closing does nothing while it is set.
    SetReferenceAccessoryPickerBusy(false, change.doneStatus);
    CloseReferenceAccessoryPicker();
}

void ArtifactPicker::SetReferenceAccessoryPickerBusy(bool busy, std::string_view status) {
    _actionInFlight = busy;
    // The guard in Request also calls this after a successful change has closed the popup, when
    // _root is null.
    if (_root) _root.With<CanvasGroup>().SetInteractable(!busy);
    _status.SetText(status);
    if (_view.accessorySlot.root) _view.accessorySlot.root.Interactable(!busy);
}

}  // namespace qv::Forge
