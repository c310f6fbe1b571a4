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

constexpr Vec2 kStatRowSize{559, 83};
constexpr float kStatRowPitch = 92;

// Where the forge bar's parts stand, which depends on the number of materials.
struct FooterGeometry {
    float firstChipX, chipWidth, chipGap;
    float dividerA;
    float goldX, goldWidth;
    float dividerB;
    float hintX, hintWidth;
};

FooterGeometry GeometryFor(size_t materials) {
    switch (materials) {
        case 0:
        case 1: return {46, 300, 0, 388, 438, 300, 780, 850, 280};
        case 2: return {24, 190, 8, 420, 438, 300, 780, 850, 280};
        case 3: return {24, 190, 8, 618, 636, 220, 866, 890, 240};
        default: return {16, 180, 2, 746, 756, 196, 958, 974, 160};
    }
}

void StyleForgeFinalAccessorySlot(const ArtifactSlot& slot) {
    const Widget stage = slot.root.Parent();
    slot.root.Box(239, 20, 120, 120).Tint(Color::Hex(0x03060E, 0.97f));
    slot.border.Stretch(-2);
    slot.icon.Centered({82, 82}, {0, 9});
    slot.plus.Centered({48, 48}, {0, 9}).Icon(ForgeFinalSprite("forge_plus_icon.png"));
    slot.root["LabelPlate"].AlongBottom(24, -2, 10).Image(Color::Hex(0x04050B, 0.96f));
    const Widget label = slot.root["LabelPlate/SlotLabel"].Tint(kWhite);
    slot.hintText.Box(99, 146, 400, 26).Tint(ForgeFinalPale).With<Text>().Edit().size = 18;
    for (const Widget& text : {label, slot.levelText, slot.hintText}) UseForgeFinalFont(text, true);
    AddForgeFinalText(stage, "AccessoryArrow", "▼", {.size = 16, .bold = true, .color = ForgeFinalNameGold})
        .Box(279, 170, 40, 20);
}

void BuildForgeFinalCenterPanel(ForgeView& view) {
    const Widget stage =
        view.premiumRoot.Add("RelicStage").Box(0, 2, 598.5f, 769).Image(ForgeFinalSprite("forge_panel_center.png"));
    // Lowered and shrunk, so that it lies between the artifact slot and the title plate.
    stage.Add("RelicMagicCircle")
        .Stretch()
        .Position({0, -52})
        .Scale(0.84f)
        .Image(ForgeFinalSprite("forge_magic_circle.png"), kWhite.WithAlpha(0.75f));
    constexpr Vec2 kCircleMiddle{0, -28};
    view.relicAura = stage.Add("RelicAura").Centered({520, 520}, kCircleMiddle).Image(PackSprite(kAuraPath), kClear);
    view.relicArt = stage.Add("RelicArt").Centered({360, 360}, kCircleMiddle);
    BuildReferenceAccessorySlot(view, stage);
    StyleForgeFinalAccessorySlot(view.accessorySlot);

    const Widget plate = stage.Add("RelicTitleBackground")
                             .Bottom({540, 108}, {0, 18})
                             .Image(ForgeFinalSprite("forge_relic_title_bg.png"));
    view.ownerText =
        AddForgeFinalText(plate, "Owner", "", {.size = 21, .color = ForgeFinalPale, .minSize = 14, .wordSpacing = 16})
            .AlongTop(30, -14, 20);
    view.captionNameText =
        AddForgeFinalText(plate, "CaptionName", "", {.size = 38, .bold = true, .minSize = 20}).AlongBottom(50, 12, 20);
}

Widget AddInfoRow(const Widget& content, std::string_view name, float y, Color tint = kWhite) {
    return content.Add(name)
        .Box(0, y, kStatRowSize.x, kStatRowSize.y)
        .Image(ForgeFinalSprite("forge_stat_row.png"), tint);
}

StatRow BuildForgeFinalStatRow(const Widget& content, size_t index) {
    const Widget row = AddInfoRow(content, fmt::format("StatRow_{}", index), kStatRowPitch * index);
    const Widget frame = row.Add("IconFrame").Left({60, 60}, {14, 0}).Sliced("ui/inset");
    return {
        row,
        frame.Add("Icon").Stretch(6),
        AddForgeFinalText(row, "Label", "", {.size = 26, .bold = true, .color = ForgeFinalPale, .align = Align::Left})
            .Left({210, 44}, {90, 0}),
        AddForgeFinalText(row, "Current", "", {.size = 30, .bold = true, .align = Align::Right})
            .Left({110, 44}, {282, 0}),
        AddForgeFinalText(row, "Arrow", ">", {.size = 30, .bold = true, .color = ForgeFinalNameGold})
            .Left({40, 44}, {398, 0}),
        AddForgeFinalText(row, "Next", "", {.size = 30, .bold = true, .color = ForgeFinalDelta, .align = Align::Left})
            .Left({108, 44}, {444, 0})};
}

ArtifactRow BuildForgeFinalArtifactRow(const Widget& content, float y) {
    const Widget row = AddInfoRow(content, "ArtifactRow", y, Color::Hex(0xB8FFCC)).Hidden();
    const Widget chip = row.Add("IconChip").Left({60, 60}, {14, 0}).Sliced(PackSprite(ReferenceChipBgPath));
    return {
        .root = row,
        .icon = chip.Add("Icon").Stretch(4),
        .edge = row.Add("Edge").AlongLeft(3, 1, 8).Image(ReferenceGreen),
        .iconChip = chip,
        .label =
            AddForgeFinalText(row, "Label", "",
                              {.size = 24, .bold = true, .color = ForgeFinalPale, .align = Align::Left, .minSize = 14})
                .Box(90, 10, 455, 32),
        .value = AddForgeFinalText(row, "Value", "", {.size = 21, .bold = true, .align = Align::Left, .minSize = 11})
                     .Box(90, 43, 455, 30)};
}

void BuildForgeFinalStatViewport(ForgeView& view, const Widget& panel) {
    const Widget content = panel.Add("RelicStatsViewport").Box(21, 330, 559, 415).ScrollContent({.elastic = false});
    content.AlongTop(2 * kStatRowPitch + kStatRowSize.y);
    for (size_t i = 0; i < view.statRows.size(); ++i) view.statRows[i] = BuildForgeFinalStatRow(content, i);
    view.artifactRow = BuildForgeFinalArtifactRow(content, 2 * kStatRowPitch);
}

void BuildForgeFinalInfoPanel(ForgeView& view) {
    const Widget panel = view.premiumRoot.Add("RelicInfoPanel")
                             .Box(623, 0, 600.5f, 774)
                             .Image(ForgeFinalSprite("forge_panel_right.png"));
    view.nameText =
        AddForgeFinalText(panel, "Name", "", {.size = 48, .bold = true, .align = Align::Left, .minSize = 24})
            .Box(32, 26, 535, 64)
            .Gradient(kWhite, Color::Hex(0xA3C2ED));
    view.rarityPill = panel.Add("RarityPill").Box(30, 102, 190, 46).Image(ForgeFinalSprite("forge_rarity_large.png"));
    view.rarityText =
        AddForgeFinalText(view.rarityPill, "Text", "", {.size = 23, .bold = true, .minSize = 14}).Stretch({16, 0});
    view.levelText =
        AddForgeFinalText(panel, "Level", "", {.size = 30, .bold = true, .align = Align::Left}).Box(242, 102, 325, 46);

    const TextStyle label{.size = 22, .bold = true, .color = ForgeFinalPale, .align = Align::Left};
    AddForgeFinalText(panel, "LevelLabel", "RELIC LEVEL", label).Box(32, 184, 260, 32);
    view.nextLevelText = AddForgeFinalText(panel, "NextLevel", fmt::format("MAX LV. {}", MAX_GEAR_LEVEL),
                                           {.size = 22, .color = ForgeFinalPale, .align = Align::Right})
                             .Box(307, 184, 260, 32);
    view.levelFill = panel.Add("LevelBar")
                         .Box(32, 224, 535, 16)
                         .Image(ForgeFinalSprite("forge_progress_track.png"))
                         .Add("Fill")
                         .Image(ForgeFinalSprite("forge_progress_fill.png"));
    AddForgeFinalText(panel, "PreviewLabel", "NEXT LEVEL PREVIEW", label).Box(32, 282, 535, 32);
    BuildForgeFinalStatViewport(view, panel);
}

void PlaceActionButton(const ActionButton& button, float x) {
    button.root.Box(x, 20, 288, 73);
    UseForgeFinalFont(button.text.Shadow(kBlack.WithAlpha(0.5f)), true);
    button.text.With<Text>().SetAutoSize(27, 27);
}

void BuildForgeFinalFooter(ForgeView& view) {
    const Widget bar = view.forgeBar =
        view.premiumRoot.Add("ReferenceForgeBar").Box(-623, 799, 1847, 114).Image(ForgeFinalSprite("forge_footer.png"));
    for (const char* name : {"DividerA", "DividerB"})
        bar.Add(name).Image(ForgeFinalSprite("forge_divider_vertical.png"));
    view.costHint = Wrapping(AddForgeFinalText(bar, "DropHint", "", {.size = 23, .align = Align::Left, .minSize = 15}));
    bar.Add("Info").Left({40, 40}, {1150, 0}).Icon(ForgeFinalSprite("forge_info_icon.png"));
    BuildForgeBarParts(view, ForgeFinalSprite("forge_button_max.png"), ForgeFinalSprite("forge_button_upgrade.png"));
    PlaceActionButton(view.maxButton, 1231);
    PlaceActionButton(view.upgradeButton, 1537);
}

void LayoutForgeFinalCostChip(const ReferenceCostChip& chip, float x, float width) {
    const bool wide = width >= 250;
    const float icon = wide ? 58 : 46;
    chip.root.Box(x, 13, width, 88);
    chip.icon.Left({icon, icon}, {8, 0});
    chip.label.Box(icon + 20, 9, width - icon - 26, 32)
        .Tint(ForgeFinalPale)
        .With<Text>()
        .SetAutoSize(11, wide ? 24 : 17);
    chip.value.Box(icon + 20, 42, width - icon - 26, 36).With<Text>().SetAutoSize(12, wide ? 28 : 22);
    for (const Widget& text : {chip.label, chip.value}) UseForgeFinalFont(text, true);
}

void RefreshForgeFinalFooter(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic) {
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
        LayoutForgeFinalCostChip(view.materialChips[i], at.firstChipX + i * (at.chipWidth + at.chipGap), at.chipWidth);
    }
    LayoutForgeFinalCostChip(view.goldChip, at.goldX, at.goldWidth);
    view.forgeBar["DividerA"].Left({3, 84}, {at.dividerA, 0}).Active(!atMax);
    view.forgeBar["DividerB"].Left({3, 84}, {at.dividerB, 0}).Active(!atMax);
    if (atMax) {
        view.costHint.Left({1080, 64}, {at.firstChipX, 0})
            .SetText("MAXIMUM RELIC POWER REACHED")
            .Tint(ForgeFinalNameGold);
    } else {
        view.costHint.Left({at.hintWidth, 64}, {at.hintX, 0}).Tint(ForgeFinalPale);
        view.costHint.SetText(materials.empty() ? "" : GetSourceHint(materials.front().category));
    }
}

}  // namespace

void EnsureForgeFinalPremiumPanel(ForgeView& view) {
    if (view.premiumRoot || !view.safeRoot) return;
    view.premiumRoot = view.rightPanel.Add("ReferencePremiumRelic").Stretch();
    BuildForgeFinalCenterPanel(view);
    BuildForgeFinalInfoPanel(view);
    BuildForgeFinalFooter(view);
}

void RefreshForgeFinalPremiumPanel(ForgeView& view, const PlayerProfile& profile, const OwnedGearData& relic) {
    BindRelic(view, profile, relic, ReferenceStatIcon);
    view.levelText.SetText(fmt::format("LEVEL {} / {}", relic.level, MAX_GEAR_LEVEL));
    RefreshForgeFinalFooter(view, profile, relic);
}

}  // namespace qv::Forge
