// The detail panel of the forge's older layout.
#include "engine/ui/ui.h"
#include "gear/forge/artifact_slot.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/legacy/reference_layout.h"
#include "gear/forge/relic_detail.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv::legacy {

using namespace Forge;

namespace {

using GearUpgradeManager::MAX_GEAR_LEVEL;

// The two stat rows and the artifact row share this grid. A pitch of 80 leaves a gap of 8 between
// rows of 72, and the rows start at 300, 380 and 460.
constexpr float kRowHeight = 72;
constexpr float kRowPitch = 80;
constexpr float kFirstRowY = 300;

Widget DarkPlate(const Widget& widget, Color color) { return widget.Sliced(PackSprite(ReferenceChipBgPath), color); }

// Needs view.premiumRoot. The aura and the art share one centre, 40 off the middle of the stage,
// so moving one means moving the other. The two captions stack at the bottom: the name takes 24 to
// 72 and the owner's line starts at 74.
void BuildReferenceArtStage(ForgeView& view) {
    const Widget stage = DarkPlate(view.premiumRoot.Add("RelicStage").Box(34, 34, 556, 674), ReferencePanelInk).Clip();
    view.relicAura = stage.Add("RelicAura")
                         .Centered({520, 520}, {0, -40})
                         .Image(PackSprite(kAuraPath), Color::Hex(0x42B8FF, 0.035f));
    view.relicArt = stage.Add("RelicArt").Centered({350, 350}, {0, -40});
    BuildReferenceAccessorySlot(view, stage);
    view.ownerText = AddReferenceText(stage, "Owner", "", {.size = 18, .bold = true, .color = ReferenceMuted})
                         .AlongBottom(28, 74, 20);
    view.captionNameText = AddReferenceText(stage, "CaptionName", "",
                                            {.size = 34, .color = ReferenceGoldHot, .minSize = 20}, Typeface::Display)
                               .AlongBottom(48, 24, 20);
}

// Offsets from the top are negative downwards, so index 1 lands at -300 - 80 = -380.
StatRow BuildReferenceStatRow(const Widget& info, size_t index) {
    const Widget row =
        DarkPlate(info.Add(fmt::format("StatRow_{}", index)).AlongTop(kRowHeight, -kFirstRowY - kRowPitch * index),
                  ReferencePanelInk);
    row.Add("Edge").AlongLeft(3).Image(ReferenceBlue);
    const Widget chip = DarkPlate(row.Add("IconChip").Left({48, 48}, {16, 0}), Color::Hex(0x0C2238));
    // Filled by position, in the order of StatRow's fields. In a row 624 wide the current value
    // ends at 454, the arrow takes 460 to 500 and the next value starts at 506. The current value
    // is aligned right and the next one left, so both stay close to the arrow whatever their
    // length.
    return {
        row,
        chip.Add("Icon").Stretch(5),
        AddReferenceText(row, "Label", "", {.size = 20, .bold = true, .color = ReferenceMuted, .align = Align::Left})
            .Left({220, 40}, {80, 0}),
        AddReferenceText(row, "Current", "", {.size = 26, .bold = true, .align = Align::Right})
            .Right({120, 40}, {-170, 0}),
        AddReferenceText(row, "Arrow", ">", {.size = 26, .bold = true, .color = ReferenceGold})
            .Right({40, 40}, {-124, 0}),
        AddReferenceText(row, "Next", "", {.size = 26, .bold = true, .color = ReferenceGreen, .align = Align::Left})
            .Right({104, 40}, {-14, 0})};
}

// Takes y as a positive distance from the top and negates it for AlongTop. The row starts hidden
// and its texts empty, so it takes no part in the panel until a refresh shows it.
ArtifactRow BuildReferenceArtifactRow(const Widget& info, float y) {
    const Widget row = DarkPlate(info.Add("ArtifactRow").AlongTop(kRowHeight, -y), Color::Hex(0x091B16, 0.8f)).Hidden();
    const Widget chip = DarkPlate(row.Add("IconChip").Left({48, 48}, {16, 0}), Color::Hex(0x0F3821))
                            .Outline(Color::Hex(0x73FF99, 0.42f), {1, -1});
    const TextStyle label{
        .size = 19, .bold = true, .color = Color::Hex(0xC9EDD6), .align = Align::Left, .minSize = 12, .spacing = 3};
    const TextStyle value{.size = 24, .bold = true, .align = Align::Right, .minSize = 14};
    return {.root = row,
            .icon = chip.Add("Icon").Stretch(4),
            .edge = row.Add("Edge").AlongLeft(3).Image(ReferenceGreen),
            .iconChip = chip,
            .label = AddReferenceText(row, "Label", "", label).Left({220, 40}, {80, 0}),
            .value = Wrapping(AddReferenceText(row, "Value", "", value)).Right({296, 56}, {-18, 0})};
}

void BuildReferenceInfoColumn(ForgeView& view) {
    // Starts 30 after the art stage, which ends at 34 + 556 = 590, and has the same height. Its
    // right edge, 1244, leaves the margin of 34 that the stage has on the left.
    const Widget info = view.premiumRoot.Add("RelicInfo").Box(620, 34, 624, 674);
    view.nameText = AddReferenceText(info, "Name", "",
                                     {.size = 44, .color = Color::Hex(0xFFF1B8), .align = Align::Left, .minSize = 24},
                                     Typeface::Display)
                        .AlongTop(60, -10);
    // Only placed here. The pill has no picture until RefreshReferencePremiumPanel paints it in
    // the relic's rarity colour.
    view.rarityPill = info.Add("RarityPill").Box(0, 82, 180, 40);
    // The left inset of 24 clears the diamond: turned by 45 degrees, its 9 units reach about 6.4
    // either side of its centre at 15.
    view.rarityText =
        AddReferenceText(view.rarityPill, "Text", "", {.size = 19, .bold = true, .spacing = 3}).Stretch({24, 0, 6, 0});
    view.levelText =
        AddReferenceText(info, "Level", "", {.size = 26, .bold = true, .align = Align::Left}).Box(200, 82, 300, 40);

    const TextStyle label{.size = 18, .bold = true, .color = ReferenceMuted, .align = Align::Left, .spacing = 2};
    AddReferenceText(info, "LevelLabel", "RELIC LEVEL", label).Box(0, 156, 300, 28);
    view.nextLevelText = AddReferenceText(info, "NextLevel", "",
                                          {.size = 18, .bold = true, .color = ReferenceMuted, .align = Align::Right})
                             .Box(324, 156, 300, 28);
    // The chain ends on the child, so levelFill holds "Fill" and not the bar around it. Its extent
    // along the bar is not set here.
    view.levelFill = info.Add("LevelBar")
                         .AlongTop(24, -190)
                         .Sliced(PackSprite("Component/Slider/Slider_Level_Slider_Bg.png"), ReferencePanelInk)
                         .Add("Fill")
                         .Sliced(PackSprite("Component/Slider/Slider_Level_Slider_Fill_Bg.png"));
    AddReferenceText(info, "PreviewLabel", "NEXT LEVEL PREVIEW", label).Box(0, 258, 400, 28);
    for (size_t i = 0; i < view.statRows.size(); ++i) view.statRows[i] = BuildReferenceStatRow(info, i);
    // The factor 2 is the number of stat rows. A third stat row would land on this one unless the
    // factor grows too.
    view.artifactRow = BuildReferenceArtifactRow(info, kFirstRowY + 2 * kRowPitch);
}

void BuildReferenceForgeBar(ForgeView& view) {
    // Stored in the view before BuildForgeBarParts runs, since that call is given only the view
    // and the two button pictures.
    const Widget bar = view.forgeBar =
        DarkPlate(view.premiumRoot.Add("ReferenceForgeBar").AlongBottom(152, 24, 34), ReferencePanelInk);
    bar.Add("Rule").AlongTop(2).Image(ReferenceGold.WithAlpha(0.6f));
    view.costHint = Wrapping(
        AddReferenceText(bar, "DropHint", "", {.size = 18, .bold = true, .align = Align::Left, .minSize = 12}));
    BuildForgeBarParts(view, SpriteSource(ReferenceDarkButtonPath),
                       SpriteSource("Assets/Art/Generated/ArenaUI/Polished/view_tiers_button_blue_soft.png"));
    // The buttons can be placed only now, after the call that makes them. In a bar 1210 wide they
    // take up the last 368, with 8 between them, which leaves the chips everything left of 842.
    view.maxButton.root.BottomRight({176, 76}, {-192, 42});
    view.upgradeButton.root.BottomRight({168, 76}, {-16, 42});
}

// Texts start at 80, which is the icon's 10 + 62 and a gap of 8, and stop 10 before the right
// edge. A chip 150 wide therefore leaves 60 for the amount, and one of 210 leaves 120.
void LayoutReferenceCostChip(const ReferenceCostChip& chip, float x, float width) {
    DarkPlate(chip.root.BottomLeft({width, 94}, {x, 34}), Color::Hex(0x030810, 0.98f))
        .Outline(ReferenceGold.WithAlpha(0.3f), {1, -1});
    chip.icon.Left({62, 62}, {10, 0});
    chip.label.Box(80, 14, width - 90, 26);
    chip.value.Box(80, 44, width - 90, 36);
}

// Places one chip per material, then the gold chip behind the last. BindForgeBar comes first
// because its list of materials decides the widths and the hint. That list must not be longer than
// view.materialChips, which has four entries.
void RefreshReferenceForgeBar(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic, bool atMax) {
    const auto materials = BindForgeBar(view, profile, relic,
                                        {.enough = ReferenceGreen,
                                         .lacking = ReferenceRed,
                                         .goldIcon = SpriteSource("Assets/Art/UI/Resources/Icon_Gold.png"),
                                         .upgradeDisabled = Color::Hex(0xCCD6E0),
                                         .maxEnabled = ReferenceGoldHot,
                                         .maxDisabled = Color::Hex(0xBAB08F)});
    // Three or more materials need the narrow chips to stay left of the buttons at 842. Four of
    // them start at 20, 180, 340 and 500, and gold runs from 660 to 826. At the full width of 210,
    // three materials would already push gold to 680 to 890.
    const bool compact = materials.size() > 2;
    const float width = compact ? 150 : 210;
    const float goldWidth = compact ? 166 : 210;
    const auto chipX = [width](size_t index) { return 20 + index * (width + 10); };
    for (size_t i = 0; i < materials.size(); ++i) LayoutReferenceCostChip(view.materialChips[i], chipX(i), width);
    LayoutReferenceCostChip(view.goldChip, chipX(materials.size()), goldWidth);

    // A source hint fits only beside a single material. At the maximum level the closing message
    // takes its place, whatever the number of materials.
    view.costHint.Active(atMax || materials.size() == 1);
    if (atMax) {
        view.costHint.BottomLeft({660, 22}, {20, 52}).SetText("MAXIMUM RELIC POWER REACHED").Tint(ReferenceGoldHot);
    } else if (materials.size() == 1) {
        // With one material, gold starts at 240 and ends at 450, so the hint starts at 468. Its
        // width is whatever remains up to 700, here 232.
        const float x = chipX(1) + goldWidth + 18;
        view.costHint.BottomLeft({700 - x, 60}, {x, 51})
            .SetText(GetSourceHint(materials[0].category))
            .Tint(ReferenceMuted);
    }
}

}  // namespace

void EnsureReferencePremiumPanel(ForgeView& view) {
    // The root doubles as the mark that the panel has been built, so repeated calls do nothing. It
    // is set before the three builders run because they attach their widgets to it.
    if (view.premiumRoot) return;
    view.premiumRoot = view.screen.selectedPanelRoot.Add("ReferencePremiumRelic").Stretch();
    BuildReferenceArtStage(view);
    BuildReferenceInfoColumn(view);
    BuildReferenceForgeBar(view);
}

// Expects EnsureReferencePremiumPanel to have run, as it only fills widgets that exist. CanUpgrade
// alone decides whether the relic counts as finished, and that one answer drives both the
// next-level text and the forge bar.
void RefreshReferencePremiumPanel(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic) {
    const bool atMax = !GearUpgradeManager::CanUpgrade(relic);
    BindRelic(view, profile, relic, ReferenceStatIcon);
    PaintRarityPill(view.rarityPill, view.screen.RarityColor(relic.rarity), 0.16f, 0.62f);
    view.levelText.SetText(fmt::format("LV. {} / {}", relic.level, MAX_GEAR_LEVEL));
    view.nextLevelText.SetText(atMax ? "MAX LEVEL" : fmt::format("NEXT: LV. {}", relic.level + 1));
    RefreshReferenceForgeBar(view, profile, relic, atMax);
}

}  // namespace qv::legacy
