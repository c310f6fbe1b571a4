// The detail panel of the layout that players see: the stage, the info panel and the forge bar.
#include "core/profile/profile_records.h"
#include "engine/ui/ui.h"
#include "gear/forge/artifact_slot.h"
#include "gear/forge/forge_final_layout.h"
#include "gear/forge/forge_style.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/relic_detail.h"

namespace qv::Forge {
namespace {

using GearUpgradeManager::MAX_GEAR_LEVEL;

// The width equals that of the scrolling window in BuildForgeFinalStatViewport.
constexpr Vec2 kStatRowSize{559, 83};
// Leaves 9 between rows that are 83 high.
constexpr float kStatRowPitch = 92;
// Tall enough for the longest stat line of an artifact, in three lines.
constexpr float kArtifactRowHeight = 168;

// Where the forge bar's parts stand, which depends on the number of materials. With three or four, the chips take
// the hint's room, so that their names stay readable; a width of 0 hides the hint and its divider.
struct FooterGeometry {
    // firstChipX is also where the message for a relic at its maximum level starts.
    float firstChipX, chipWidth, chipGap;
    float dividerA;
    float goldX, goldWidth;
    float dividerB;
    float hintX, hintWidth;
};

// All x positions are measured from the left end of the bar. With two materials the chips span 24
// to 214 and 222 to 412, then come the divider at 420, gold from 438 to 738, the second divider at
// 780 and the hint from 850 to 1130, just before the info icon at 1150. The default row is sized
// for four: the last chip starts at 24 + 3 * 196 = 612 and ends at 802, before the divider at 812.
FooterGeometry GeometryFor(size_t materials) {
    switch (materials) {
        case 0:
        case 1: return {46, 300, 0, 388, 438, 300, 780, 850, 280};
        case 2: return {24, 190, 8, 420, 438, 300, 780, 850, 280};
        case 3: return {24, 236, 6, 740, 752, 250, 0, 0, 0};
        default: return {24, 190, 6, 812, 824, 220, 0, 0, 0};
    }
}

// Restyles the parts that BuildReferenceAccessorySlot made, so it must run after it. The arrow is
// added to the slot's parent, the stage, and shares the slot's middle: 224 + 75 = 279 + 20 = 299,
// half of the stage's 598.5.
void StyleForgeFinalAccessorySlot(const ArtifactSlot& slot) {
    const Widget stage = slot.root.Parent();
    slot.root.Box(224, 14, 150, 150).Tint(Color::Hex(0x03060E, 0.97f));
    // A negative inset lets the border reach 2 beyond the slot on each side.
    slot.border.Stretch(-2);
    slot.icon.Centered({86, 86}, {0, 14});
    slot.plus.Centered({52, 52}, {0, 14}).Icon(ForgeFinalSprite("forge_plus_icon.png"));
    slot.root["LabelPlate"].AlongBottom(34, -2, 8).Image(Color::Hex(0x04050B, 0.96f));
    const Widget label = slot.root["LabelPlate/SlotLabel"].Tint(kWhite);
    label.With<Text>().Edit().spacing = 0;
    slot.levelText.Box(96, 4, 48, 34);
    slot.hintText.Box(49, 168, 500, 34).Tint(ForgeFinalPale);
    for (const Widget& text : {label, slot.levelText, slot.hintText}) {
        // Equal bounds pin the size, so that auto-sizing can't shrink these texts below the
        // readable minimum.
        text.With<Text>().SetAutoSize(kSmallestTextSize, kSmallestTextSize);
        UseForgeFinalFont(text, true);
    }
    AddForgeFinalText(stage, "AccessoryArrow", "▼",
                      {.size = kSmallestTextSize, .bold = true, .color = ForgeFinalNameGold})
        .Box(279, 200, 40, 30);
}

// Children are added from back to front: circle, aura, relic art, slot and title plate. The owner,
// the caption and the art start empty and are filled on refresh.
void BuildForgeFinalCenterPanel(ForgeView& view) {
    const Widget stage =
        view.premiumRoot.Add("RelicStage").Box(0, 2, 598.5f, 769).Image(ForgeFinalSprite("forge_panel_center.png"));
    // Lowered and shrunk, so that it lies between the artifact slot and the title plate.
    stage.Add("RelicMagicCircle")
        .Stretch()
        .Position({0, -52})
        .Scale(0.84f)
        .Image(ForgeFinalSprite("forge_magic_circle.png"), kWhite.WithAlpha(0.75f));
    // Shared by the aura and the art, so that the glow stays centred behind the relic.
    constexpr Vec2 kCircleMiddle{0, -28};
    view.relicAura = stage.Add("RelicAura").Centered({520, 520}, kCircleMiddle).Image(PackSprite(kAuraPath), kClear);
    view.relicArt = stage.Add("RelicArt").Centered({360, 360}, kCircleMiddle);
    BuildReferenceAccessorySlot(view, stage);
    StyleForgeFinalAccessorySlot(view.accessorySlot);

    const Widget plate = stage.Add("RelicTitleBackground")
                             .Bottom({540, 108}, {0, 18})
                             .Image(ForgeFinalSprite("forge_relic_title_bg.png"));
    // The offset of -12 lifts the owner's line above the upper edge of the plate, which leaves the
    // room below to the relic's caption.
    view.ownerText = AddForgeFinalText(plate, "Owner", "",
                                       {.size = kSmallestTextSize,
                                        .color = ForgeFinalPale,
                                        .minSize = kSmallestTextSize,
                                        .overflow = TextOverflow::Ellipsis,
                                        .wordSpacing = 8})
                         .AlongTop(34, -12, 20);
    view.captionNameText =
        AddForgeFinalText(plate, "CaptionName", "", {.size = 38, .bold = true, .minSize = kSmallestTextSize})
            .AlongBottom(50, 10, 20);
}

Widget AddInfoRow(const Widget& content, std::string_view name, float y, float height, Color tint = kWhite) {
    return content.Add(name).Box(0, y, kStatRowSize.x, height).Image(ForgeFinalSprite("forge_stat_row.png"), tint);
}

// The parts fill StatRow by position, so their order must match its members. They stand at fixed
// places in the row: the current value from 282 to 392, the arrow from 398 to 438 and the next
// value from 444 to 552, inside the width of 559.
StatRow BuildForgeFinalStatRow(const Widget& content, size_t index) {
    const Widget row = AddInfoRow(content, fmt::format("StatRow_{}", index), kStatRowPitch * index, kStatRowSize.y);
    const Widget frame = row.Add("IconFrame").Left({60, 60}, {14, 0}).Sliced("ui/inset");
    return {
        row,
        frame.Add("Icon").Stretch(6),
        AddForgeFinalText(row, "Label", "",
                          {.size = kSmallestTextSize, .bold = true, .color = ForgeFinalPale, .align = Align::Left})
            .Left({210, 44}, {90, 0}),
        AddForgeFinalText(row, "Current", "", {.size = 30, .bold = true, .align = Align::Right})
            .Left({110, 44}, {282, 0}),
        AddForgeFinalText(row, "Arrow", ">", {.size = 30, .bold = true, .color = ForgeFinalNameGold})
            .Left({40, 44}, {398, 0}),
        AddForgeFinalText(row, "Next", "", {.size = 30, .bold = true, .color = ForgeFinalDelta, .align = Align::Left})
            .Left({108, 44}, {444, 0})};
}

// Starts hidden, since a hero may have no artifact to show. The value's box ends at 46 + 112 =
// 158, which keeps 10 free at the bottom of a row 168 high.
ArtifactRow BuildForgeFinalArtifactRow(const Widget& content, float y) {
    const Widget row = AddInfoRow(content, "ArtifactRow", y, kArtifactRowHeight, Color::Hex(0xB8FFCC)).Hidden();
    const Widget chip = row.Add("IconChip").Box(14, 12, 60, 60).Sliced(PackSprite(ReferenceChipBgPath));
    return {.root = row,
            .icon = chip.Add("Icon").Stretch(4),
            .edge = row.Add("Edge").AlongLeft(3, 1, 8).Image(ReferenceGreen),
            .iconChip = chip,
            .label = AddForgeFinalText(row, "Label", "",
                                       {.size = kSmallestTextSize,
                                        .bold = true,
                                        .color = ForgeFinalPale,
                                        .align = Align::Left,
                                        .overflow = TextOverflow::Ellipsis})
                         .Box(90, 10, 455, 34),
            .value = Wrapping(AddForgeFinalText(
                                  row, "Value", "",
                                  {.size = kSmallestTextSize, .bold = true, .align = Align::TopLeft, .maxLines = 3}))
                         .Box(90, 46, 455, 112)};
}

// Two stat rows are assumed in the content's height and in the artifact row's position, although
// the loop follows the size of view.statRows. Change them together. The content is 2 * 92 + 168 =
// 352 high and so fits the window of 415; the artifact row starts at 184.
void BuildForgeFinalStatViewport(ForgeView& view, const Widget& panel) {
    const Widget content = panel.Add("RelicStatsViewport").Box(21, 330, 559, 415).ScrollContent({.elastic = false});
    content.AlongTop(2 * kStatRowPitch + kArtifactRowHeight);
    for (size_t i = 0; i < view.statRows.size(); ++i) view.statRows[i] = BuildForgeFinalStatRow(content, i);
    view.artifactRow = BuildForgeFinalArtifactRow(content, 2 * kStatRowPitch);
}

// Fills the right part of the panel: 623 + 600.5 = 1223.5 of 1224. The stage ends at 598.5, which
// leaves a gap of 24.5.
void BuildForgeFinalInfoPanel(ForgeView& view) {
    const Widget panel = view.premiumRoot.Add("RelicInfoPanel")
                             .Box(623, 0, 600.5f, 774)
                             .Image(ForgeFinalSprite("forge_panel_right.png"));
    view.nameText =
        AddForgeFinalText(panel, "Name", "", {.size = 48, .bold = true, .align = Align::Left, .minSize = 24})
            .Box(32, 26, 535, 64)
            .Gradient(kWhite, Color::Hex(0xA3C2ED));
    view.rarityPill = panel.Add("RarityPill").Box(30, 102, 216, 46).Image(ForgeFinalSprite("forge_rarity_large.png"));
    view.rarityText =
        AddForgeFinalText(view.rarityPill, "Text", "", {.size = kSmallestTextSize, .bold = true}).Stretch({12, 0});
    view.levelText =
        AddForgeFinalText(panel, "Level", "", {.size = 30, .bold = true, .align = Align::Left}).Box(264, 102, 303, 46);

    const TextStyle label{.size = kSmallestTextSize, .bold = true, .color = ForgeFinalPale, .align = Align::Left};
    AddForgeFinalText(panel, "LevelLabel", "RELIC LEVEL", label).Box(32, 182, 260, 36);
    view.nextLevelText = AddForgeFinalText(panel, "NextLevel", fmt::format("MAX LV. {}", MAX_GEAR_LEVEL),
                                           {.size = kSmallestTextSize, .color = ForgeFinalPale, .align = Align::Right})
                             .Box(307, 182, 260, 36);
    // Keeps the fill rather than the track, because the fill is the part that changes with the
    // level.
    view.levelFill = panel.Add("LevelBar")
                         .Box(32, 224, 535, 16)
                         .Image(ForgeFinalSprite("forge_progress_track.png"))
                         .Add("Fill")
                         .Image(ForgeFinalSprite("forge_progress_fill.png"));
    AddForgeFinalText(panel, "PreviewLabel", "NEXT LEVEL PREVIEW", label).Box(32, 280, 535, 36);
    BuildForgeFinalStatViewport(view, panel);
}

// Both buttons are 288 wide. Placed at 1231 and 1537, they leave 18 between them and end at 1825,
// inside the bar's 1847.
void PlaceActionButton(const ActionButton& button, float x) {
    button.root.Box(x, 20, 288, 73);
    UseForgeFinalFont(button.text.Shadow(kBlack.WithAlpha(0.5f)), true);
    button.text.With<Text>().SetAutoSize(27, 27);
}

void BuildForgeFinalFooter(ForgeView& view) {
    // The bar is a child of the right panel's content but spans both panels. The right panel
    // starts at 661, so -623 brings the bar back to 38, the left panel's edge, and 38 + 1847 =
    // 1885 is the right panel's far edge. Moving or resizing either panel means adjusting these
    // numbers. At y 799 it lies 25 below the panels' height of 774.
    const Widget bar = view.forgeBar =
        view.premiumRoot.Add("ReferenceForgeBar").Box(-623, 799, 1847, 114).Image(ForgeFinalSprite("forge_footer.png"));
    // Made without a position. RefreshForgeFinalFooter finds them by these names and places them
    // once the number of materials is known.
    for (const char* name : {"DividerA", "DividerB"})
        bar.Add(name).Image(ForgeFinalSprite("forge_divider_vertical.png"));
    view.costHint = Wrapping(AddForgeFinalText(
        bar, "DropHint", "", {.size = kSmallestTextSize, .align = Align::Left, .overflow = TextOverflow::Ellipsis}));
    bar.Add("Info").Left({40, 40}, {1150, 0}).Icon(ForgeFinalSprite("forge_info_icon.png"));
    // Must precede the two calls below, which place the buttons that it makes.
    BuildForgeBarParts(view, ForgeFinalSprite("forge_button_max.png"), ForgeFinalSprite("forge_button_upgrade.png"));
    PlaceActionButton(view.maxButton, 1231);
    PlaceActionButton(view.upgradeButton, 1537);
}

// A name too long for one line takes two, above the amount.
void LayoutForgeFinalCostChip(const ReferenceCostChip& chip, float x, float width) {
    // Sets the size of both icon and text. A width of 300 gives an icon of 58 and 220 for the
    // text; a width of 190 gives 46 and 122. The 22 is the 16 between the icon's width and the
    // text plus 6 at the right edge: 46 + 16 + 122 + 6 = 190.
    const bool wide = width >= 250;
    const float icon = wide ? 58 : 46;
    const float textWidth = width - icon - 22;
    chip.root.Box(x, 6, width, 102);
    chip.icon.Left({icon, icon}, {8, 0});
    for (const Widget& text : {chip.label, chip.value}) UseForgeFinalFont(text, true);
    Text& label = chip.label.Tint(ForgeFinalPale).With<Text>();
    TextStyle& style = label.Edit();
    // Size and bounds are set before the name is measured below, since its width depends on them.
    // The name itself must be in place by then too.
    style.size = kSmallestTextSize;
    style.wrap = true;
    style.maxLines = 2;
    label.SetAutoSize(kSmallestTextSize, kSmallestTextSize);
    const bool twoLines = label.PreferredWidth() > textWidth;
    // On one line the name takes 16 to 50 and the amount 50 to 86. On two lines the name starts at
    // 2 and the amount takes 66 to 102, right down to the chip's lower edge.
    const float top = twoLines ? 2 : 16;
    chip.label.Box(icon + 16, top, textWidth, twoLines ? 66 : 34);
    // In a wide chip the amount may grow to 30; in a narrow one it is held at the minimum.
    chip.value.Box(icon + 16, top + (twoLines ? 64 : 34), textWidth, 36)
        .With<Text>()
        .SetAutoSize(kSmallestTextSize, wide ? 30 : kSmallestTextSize);
}

void RefreshForgeFinalFooter(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic) {
    // Comes first, because its answer decides the geometry, and the chips are laid out by the
    // width of the names they show.
    const auto materials = BindForgeBar(view, profile, relic,
                                        {.enough = ForgeFinalDelta,
                                         .lacking = ForgeFinalCostRed,
                                         .goldIcon = ForgeFinalSprite("forge_gold_icon.png"),
                                         .upgradeDisabled = Color::Hex(0xB2B8C2),
                                         .maxEnabled = kWhite,
                                         .maxDisabled = Color::Hex(0x9EA8BD)});
    const bool atMax = !GearUpgradeManager::CanUpgrade(relic);
    const FooterGeometry at = GeometryFor(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        // With three materials the chips start at 24, 24 + 242 = 266 and 508.
        LayoutForgeFinalCostChip(view.materialChips[i], at.firstChipX + i * (at.chipWidth + at.chipGap), at.chipWidth);
    }
    LayoutForgeFinalCostChip(view.goldChip, at.goldX, at.goldWidth);
    view.forgeBar["DividerA"].Left({3, 84}, {at.dividerA, 0}).Active(!atMax);
    // A hint width of 0 means that the chips have taken its room, so the divider before it goes
    // too.
    view.forgeBar["DividerB"].Left({3, 84}, {at.dividerB, 0}).Active(!atMax && at.hintWidth > 0);
    if (atMax) {
        // Reaches at most from 46 to 1126 and so stays clear of the info icon at 1150.
        view.costHint.Left({1080, 64}, {at.firstChipX, 0})
            .SetText("MAXIMUM RELIC POWER REACHED")
            .Tint(ForgeFinalNameGold);
    } else {
        // Position and tint are set again each time, because the same text may still carry the
        // gold and the width of the maximum-level message from the relic shown before.
        view.costHint.Left({at.hintWidth, 70}, {at.hintX, 0}).Tint(ForgeFinalPale);
        // The hint speaks for the first material alone. The test for an empty list also guards
        // front(), which is undefined on one.
        const bool shown = !materials.empty() && at.hintWidth > 0;
        view.costHint.SetText(shown ? GetSourceHint(materials.front().category) : "");
    }
    // Reads the hint's final text, so it must stay after both branches. An empty hint takes its
    // icon with it.
    view.forgeBar["Info"].Active(!view.costHint.With<Text>().GetText().empty());
}

}  // namespace

void EnsureForgeFinalPremiumPanel(ForgeView& view) {
    // Builds once. Without a safe root, which PrepareFrame makes, it leaves the view untouched, so
    // a later call can still build the panel.
    if (view.premiumRoot || !view.safeRoot) return;
    view.premiumRoot = view.rightPanel.Add("ReferencePremiumRelic").Stretch();
    BuildForgeFinalCenterPanel(view);
    BuildForgeFinalInfoPanel(view);
    BuildForgeFinalFooter(view);
}

// Expects the panel to be built, since it writes straight into its widgets. The level is written
// after BindRelic, so this wording is the one that stays.
void RefreshForgeFinalPremiumPanel(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic) {
    BindRelic(view, profile, relic, ReferenceStatIcon);
    view.levelText.SetText(fmt::format("LEVEL {} / {}", relic.level, MAX_GEAR_LEVEL));
    RefreshForgeFinalFooter(view, profile, relic);
}

}  // namespace qv::Forge
