/*
 * Builds the effects guide, and the button that opens it, from constant tables. EnsureButton puts
 * the button on a canvas, and its tap calls Show, which lays an overlay over that canvas and has
 * AddColumn stack one AddRow for each effect. No state is kept between calls: an existing button
 * or popup is found by its widget name. The texts are written out here and not read from the
 * battle rules, so a changed effect needs its row changed too.
 */
#include "prep/squad/battle_effects_guide_popup.h"

#include <span>

#include "app/audio_manager.h"
#include "base/strings.h"
#include "engine/ui/widget.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_icons.h"

namespace qv::BattleEffectsGuidePopup {
namespace {

constexpr const char* DefenseIconPath = "glyph/shield";
constexpr const char* AttackIconPath = "glyph/sword";
constexpr const char* SpeedIconPath = "glyph/boot";
// Heal Block shows this icon as well, so a new path changes a row in both columns.
constexpr const char* TauntIconPath = "glyph/exclamation";
constexpr const char* RegenIconPath = "glyph/heart";
constexpr const char* BurnIconPath = "glyph/fire";
constexpr const char* StunIconPath = "glyph/skull";
constexpr const char* InfoIconPath = "glyph/info";

// The Up and Down rows of a stat share one icon, and these tints tell them apart.
constexpr Color kRaised{0.55f, 1, 0.55f};
constexpr Color kLowered{1, 0.45f, 0.45f};

struct EffectInfo {
    const char* title;
    const char* description;
    const char* iconPath;
    Color tint;
};

constexpr EffectInfo PositiveEffects[] = {
    {"Defense Up", "Raises defense while active.", DefenseIconPath, kRaised},
    {"Attack Up", "Raises attack while active.", AttackIconPath, kRaised},
    {"Speed Up", "Raises turn speed.", SpeedIconPath, kRaised},
    {"Taunt", "Enemies target this unit.", TauntIconPath, {1, 0.88f, 0.3f}},
    {"Regen", "Heals at the start of turns.", RegenIconPath, {0.55f, 1, 0.7f}},
};

constexpr EffectInfo NegativeEffects[] = {
    {"Defense Down", "Lowers defense while active.", DefenseIconPath, kLowered},
    {"Attack Down", "Lowers attack while active.", AttackIconPath, kLowered},
    {"Speed Down", "Lowers turn speed.", SpeedIconPath, kLowered},
    {"Burn", "Takes damage each turn.", BurnIconPath, {1, 0.42f, 0.18f}},
    {"Stun", "Skips turns while active.", StunIconPath, {1, 0.92f, 0.34f}},
    {"Heal Block", "Healing is sealed.", TauntIconPath, {1, 0.38f, 0.72f}},
};

struct EffectColumn {
    const char* header;
    // A view that owns nothing; the tables it points to are constants that last as long as the
    // program.
    std::span<const EffectInfo> effects;
    float x;
    Color headerColor;
    Color rowTint;
    const char* iconFrame;
};

// Columns are 492 wide and centred at -262 and 262, so they cover -508 to -16 and 16 to 508. That
// leaves a gap of 32 between them, inside a panel that reaches 560 each way.
constexpr EffectColumn kColumns[] = {
    {"BUFFS", PositiveEffects, -262, {0.65f, 1, 0.65f}, {0.62f, 1, 0.74f}, RewardIcons::FRAME_BLUE},
    {"DEBUFFS", NegativeEffects, 262, {1, 0.56f, 0.56f}, {1, 0.66f, 0.62f}, RewardIcons::FRAME_RED},
};

void AddRow(const Widget& parent, const EffectColumn& column, const EffectInfo& effect, float y) {
    const Widget row = parent.Add(fmt::format("{}Row", effect.title)).Top({492, 86}, {0, y});
    row.Sliced("ui/row", column.rowTint);
    const Widget frame = row.Add("IconFrame").Left({68, 68}, {10, 0}).Image(column.iconFrame, {0.6f, 0.6f, 0.7f});
    frame.Add("Icon").Centered({46, 46}).Icon(effect.iconPath, effect.tint);
    // The left inset of 92 clears the icon frame, which ends at 10 + 68 = 78. In a row 86 high the
    // name takes 10 to 42 and the description 44 to 74, so neither may wrap.
    row.Add("Name")
        .Stretch({92, 10, 16, 44})
        .Text(ToUpper(effect.title), {.size = 25, .bold = true, .align = Align::Left, .wrap = false});
    row.Add("Desc")
        .Stretch({92, 44, 16, 12})
        .Text(effect.description, {.size = 22,
                                   .color = {0.78f, 0.82f, 0.92f},
                                   .align = Align::Left,
                                   .wrap = false,
                                   .overflow = TextOverflow::Ellipsis});
}

void AddColumn(const Widget& panel, const EffectColumn& column) {
    const Widget parent = panel.Add(fmt::format("{}Column", column.header)).Top({492, 630}, {column.x, -108});
    parent.Add("HeaderBg").Top({430, 54}).Sliced("ui/chip");
    parent.Add(fmt::format("{}Text", column.header))
        .Top({420, 54})
        .Text(column.header, {.size = 27, .bold = true, .color = column.headerColor, .spacing = 2});
    // The first row starts below the header, and each step is the row's 86 plus a gap of 8. The
    // sixth debuff starts at -540 and ends at -626, just inside the column's 630; a seventh would
    // not fit.
    float y = -70;
    for (const EffectInfo& effect : column.effects) {
        AddRow(parent, column, effect, y);
        y -= 94;
    }
}

}  // namespace

void EnsureButton(const Widget& canvasRoot) {
    // A second call on the same canvas finds the button by name and adds nothing.
    if (!canvasRoot || canvasRoot.Find(ButtonName)) return;
    const Widget button = canvasRoot.Add(ButtonName).TopRight({226, 76}, {-30, -142});
    // The canvas is captured by value, since the tap comes long after the reference parameter has
    // gone.
    button.Button("ui/button_bluegray", button.AsOwner(), [canvasRoot] {
        AudioManager::PlayButtonClick();
        Show(canvasRoot);
    });
    button.Add("Icon").Left({40, 40}, {22, 3}).Icon(InfoIconPath);
    button.Label("EFFECTS", {.size = 27, .bold = true, .color = {0.92f, 0.98f, 1}, .wrap = false}, {60, 0, 14, 6});
    button["Label"].Shadow({0, 0, 0, 0.55f}, {1.5f, -2});
}

void Show(const Widget& canvasRoot) {
    if (!canvasRoot) return;
    // The old overlay goes first, as two widgets of the same name would make later lookups
    // ambiguous.
    canvasRoot.Find(PopupName).Destroy();
    const Widget overlay = canvasRoot.Add(PopupName).Stretch();
    // Added before the panel so that it lies beneath it. A tap here closes the guide without the
    // click sound of the close button.
    overlay.Add("Dim").Stretch().Image({0.018f, 0.014f, 0.028f, 0.82f}).TapArea(overlay.AsOwner(), [overlay] {
        overlay.Destroy();
    });

    // The game's one frame: its panel, the title on the purple ribbon and the round close button.
    const Widget panel = PopupFrame::Dress(overlay.Add("Panel").Centered({1120, 800}));
    PopupFrame::TitleBand(panel, "BATTLE EFFECTS", 660);
    PopupFrame::CloseButton(panel, [overlay] {
        AudioManager::PlayButtonClick();
        overlay.Destroy();
    }).Named("CloseButton");
    for (const EffectColumn& column : kColumns) AddColumn(panel, column);
    BackKey::Join(overlay, [overlay] { overlay.Destroy(); });
}

}  // namespace qv::BattleEffectsGuidePopup
