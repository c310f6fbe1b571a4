/*
 * Builds the artifact slot of the forge and repaints it, along with the artifact's stat row, from
 * the piece that the selected hero wears. Building leaves handles to the parts in the ForgeView;
 * RefreshArtifact looks the piece up and passes the same pointer, null for none, to both painters.
 * Tapping the slot opens the picker, which calls RefreshArtifact after a change.
 */
#include "gear/forge/artifact_slot.h"

#include "base/strings.h"
#include "core/definitions/template_resolver.h"
#include "core/profile/profile_records.h"
#include "engine/ui/ui.h"
#include "gear/forge/artifact_list.h"
#include "gear/forge/artifact_picker.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv::Forge {
namespace {

constexpr const char* ReferenceAccessoryGlowPath = "Component/Frame/ItemFrame_02_Glow.png";
constexpr const char* ReferenceAccessoryFocusPath = "Component/Frame/ItemFrame_01_Focus_White_BorderGlow.png";
constexpr const char* ReferenceAccessoryPlusPath = "Component/Icon_PictoIcons/128/function_icon_plus.png";
constexpr const char* kEmptyHint = "TAP TO SELECT";

void RefreshBorder(const ForgeView& view, const OwnedGearData* artifact) {
    const Widget border = view.accessorySlot.border;
    // The final layout uses one frame for all cases, so there neither rarity nor an empty slot
    // changes the border.
    if (view.forgeFinalLayoutActive) {
        border.Sliced(ForgeFinalSprite("forge_artifact_frame.png"));
    } else if (artifact) {
        border.Sliced(PackSprite(ReferenceItemFrameBorderPath(artifact->rarity)));
    } else {
        border.Sliced(PackSprite(ReferenceAccessoryBorderPath), Color::Hex(0x61C2FF, 0.78f));
    }
}

void RefreshReferenceAccessorySlot(const ForgeView& view, const OwnedGearData* artifact) {
    const ArtifactSlot& slot = view.accessorySlot;
    // A tap could do nothing without a hero or during a request, so the slot is disabled then.
    slot.root.Interactable(!view.screen.SelectedHeroId().empty() && !view.screen.Picker().IsBusy());
    slot.icon.Active(artifact);
    slot.plus.Active(!artifact);
    slot.levelText.Active(artifact && artifact->level > 0);
    RefreshBorder(view, artifact);
    // Icon and level are already hidden here, so their old contents can stay.
    if (!artifact) {
        slot.hintText.SetText(kEmptyHint).Tint(ReferenceMuted);
        return;
    }
    const auto [icon, name] = TemplateResolver::Resolve(artifact->templateName);
    slot.icon.Icon(icon);
    slot.levelText.SetText(fmt::format("+{}", artifact->level));
    // The name is white moved 35 percent towards the rarity colour: a channel of 0.2 gives 1 -
    // 0.35 * 0.8 = 0.72.
    slot.hintText.SetText(ToUpper(name)).Tint(Lerp(kWhite, view.screen.RarityColor(artifact->rarity), 0.35f));
}

void RefreshReferenceArtifactRow(const ForgeView& view, const OwnedGearData* artifact) {
    const ArtifactRow& row = view.artifactRow;
    row.root.Active(artifact);
    if (!artifact) return;
    const auto [icon, name] = TemplateResolver::Resolve(artifact->templateName);
    const Color color = view.screen.RarityColor(artifact->rarity);
    row.icon.Icon(icon);
    row.edge.Tint(color.WithAlpha(0.92f));
    row.iconChip.Tint(color.Shaded(0.22f).WithAlpha(1));
    row.label.SetText(ToUpper(name));
    row.value.SetText(ReferenceAccessoryStats(*artifact)).Tint(Lerp(kWhite, color, 0.25f));
}

}  // namespace

// The border gets no sprite and the icon no picture here, so RefreshArtifact has to run before the
// slot looks complete.
void BuildReferenceAccessorySlot(ForgeView& view, const Widget& relicStage) {
    ArtifactSlot& slot = view.accessorySlot;
    const Widget root = slot.root = relicStage.Add("AccessorySlot")
                                        .Top({150, 150}, {0, -14})
                                        .Sliced(PackSprite(ReferenceChipBgPath), Color::Hex(0x080B12, 0.92f))
                                        .Outline(Color::Hex(0x59C7FF, 0.32f), {1, -1})
                                        .Button(&view.screen.Picker(), &ArtifactPicker::ShowReferenceAccessoryPicker)
                                        .Tints(ReferenceButtonColors);
    slot.glow = root.Add("RarityGlow").Centered({240, 240}).Image(PackSprite(ReferenceAccessoryGlowPath)).Hidden();
    slot.focus = root.Add("Focus").Stretch().Sliced(PackSprite(ReferenceAccessoryFocusPath)).Hidden();
    slot.border = root.Add("Border").Stretch();
    // Icon and plus share one place; a refresh shows exactly one of them.
    slot.icon = root.Add("Icon").Centered({92, 92}, {0, 10});
    slot.plus = root.Add("Plus")
                    .Centered({56, 56}, {0, 10})
                    .Icon(PackSprite(ReferenceAccessoryPlusPath), Color::Hex(0xB8E0FF, 0.92f));
    const Widget plate = root.Add("LabelPlate").AlongBottom(28, 6, 8).Image(Color::Hex(0x03080D, 0.94f));
    AddReferenceText(plate, "SlotLabel", "ARTIFACT",
                     {.size = 15, .bold = true, .color = Color::Hex(0xDBEDFF, 0.96f), .spacing = 1.5f})
        .Stretch();
    slot.levelText = AddReferenceText(root, "Level", "", {.size = 19, .bold = true, .align = Align::Right})
                         .TopRight({56, 26}, {-12, -10})
                         .Shadow(kBlack.WithAlpha(0.6f));
    // Placed on the stage, not in the slot: the slot ends at 14 + 150 = 164 and the hint begins at
    // 170, just below it.
    slot.hintText =
        AddReferenceText(
            relicStage, "AccessoryHint", kEmptyHint,
            {.size = 15, .bold = true, .color = ReferenceMuted, .overflow = TextOverflow::Ellipsis, .spacing = 0.5f})
            .Top({320, 24}, {0, -170});
}

void RefreshArtifact(const ForgeView& view, const PlayerProfile& profile) {
    // Returns before the profile is read when premiumRoot is empty, so an early call changes
    // nothing.
    if (!view.premiumRoot) return;
    // The screen's selected hero counts here, not the one the picker was opened for.
    const OwnedGearData* artifact = GetReferenceAccessory(profile, view.screen.SelectedHeroId());
    RefreshReferenceAccessorySlot(view, artifact);
    RefreshReferenceArtifactRow(view, artifact);
}

}  // namespace qv::Forge
