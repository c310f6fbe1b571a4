/*
 * Builds the relic boss screen under a canvas and returns the View that holds its state. Build
 * makes the frame first, because it then looks up the roster and detail panels by the names given
 * there, fills both and selects a starting boss. Rows and tap handlers keep plain pointers to the
 * boss definitions, so these must outlive the View. A row is created without status or progress;
 * RowView::Refresh fills them in from the selection, the player's level and the stages cleared.
 */
#include "events/boss/boss_command_center_layout.h"

#include <fmt/format.h>

#include "app/game_services.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "events/boss/boss_card_layout_v2.h"
#include "events/boss/boss_command_center_safe_area.h"
#include "events/boss/boss_command_center_style.h"
#include "events/boss/rules/boss_definition.h"
#include "events/boss/rules/boss_stage_progress.h"
#include "ui/common/element_badge.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

using namespace BossCommandCenterStyle;

// With the root anchored to the whole canvas, these leave 48 units at each side, 42 below and 138
// above: a canvas of 1920 by 1080 gives a root of 1824 by 900.
constexpr Vec2 kRootOffsetMin{48, 42};
constexpr Vec2 kRootOffsetMax{-48, -138};
constexpr float kRowHeight = 138;

Sprite Rounded() { return BossCardLayoutV2::RoundedRectSprite(); }

// A panel's frame: the pack's card frame, sliced, or a plain colour without it.
void AddFrame(const Widget& panel, Color tint, Color outline) {
    const Sprite frame = LoadLayerLab("Component/Frame/CardFrame_01_Bg.png");
    const Widget image = panel.Add("Frame").Stretch();
    (frame ? image.Sliced(frame, tint) : image.Image(tint)).Outline(outline, {2, -2});
}

void AddShadow(const Widget& root, std::string_view name, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
               Vec2 offsetMax, float alpha) {
    const Widget shadow = AddRect(root, name, anchorMin, anchorMax, offsetMin, offsetMax);
    shadow.Add("Image").Stretch().Sliced(Rounded(), {0, 0, 0, alpha});
}

// The list must not be empty, since front() has no valid result then; Build checks this before
// calling. When no boss is unlocked the first entry is returned, so the choice can fall on a
// locked one.
const BossDefinition* FirstSelectable(const std::vector<const BossDefinition*>& bosses, int playerLevel) {
    for (const BossDefinition* boss : bosses) {
        if (boss && !BossStageProgress::IsLocked(*boss, playerLevel)) return boss;
    }
    return bosses.front();
}

}  // namespace

void BossCommandCenterLayout::ClearChildren(const Widget& parent) {
    if (!parent) return;
    // Counts down so that removing a child does not shift the ones still to be visited. Each child
    // is deactivated first, so it is out of view even if its destruction is completed later.
    for (int index = parent->ChildCount() - 1; index >= 0; --index) {
        const Widget child(parent->Child(index));
        child.Active(false);
        child.Destroy();
    }
}

std::shared_ptr<BossCommandCenterLayout::View> BossCommandCenterLayout::Build(
    const Widget& canvas, const std::vector<const BossDefinition*>& bosses, int playerLevel,
    std::function<void(const BossDefinition*)> onEnter) {
    if (!canvas) return nullptr;
    if (const Widget previous = canvas.Find("BossCommandCenter")) previous.Destroy();

    // The View must be owned by a shared_ptr before the builders run: they call shared_from_this,
    // which throws std::bad_weak_ptr on an object without an owner.
    auto view = std::make_shared<View>();
    view->onEnter = std::move(onEnter);
    // A level of 0 or less counts as 1, and the clamped value is the one used for the lock checks
    // below.
    view->playerLevel = std::max(1, playerLevel);
    view->root = AddRect(canvas, "BossCommandCenter", {0, 0}, {1, 1}, kRootOffsetMin, kRootOffsetMax);
    view->root.With<BossCommandCenterSafeArea>().Configure(kRootOffsetMin, kRootOffsetMax);
    BuildFrame(*view);

    const Widget roster = view->root["BossRosterPanel"];
    const Widget detail = view->root["BossDetailPanel"];
    BuildBossScroll(*view, roster, bosses);
    BuildDetail(*view, detail);

    if (!bosses.empty()) {
        view->Select(FirstSelectable(bosses, view->playerLevel));
        Layout::Update();
    } else {
        AddText(detail, "Empty", "NO RELIC BOSSES AVAILABLE", 32, Align::Center, Muted, TitleFont())
            .Stretch({80, 80, 80, 80});
    }
    return view;
}

// The panels meet at 30 percent of the width and each keeps 12 units from that line. In a root
// 1824 wide the line is at 547.2, so the roster ends at 535.2 and the detail starts at 559.2. Each
// shadow is added before its panel so that it lies behind it, and reaches lower so that it shows
// at the foot.
void BossCommandCenterLayout::BuildFrame(View& view) {
    const Widget& root = view.root;
    AddImage(root, "CommandCenterWash", {}, {0.01f, 0.02f, 0.045f, 0.22f}).Stretch();
    AddShadow(root, "SidebarShadow", {0, 0}, {0.3f, 1}, {0, -10}, {-12, -4}, 0.6f);
    const Widget roster = AddRect(root, "BossRosterPanel", {0, 0}, {0.3f, 1}, {0, 0}, {-12, 0});
    AddFrame(roster, Navy, {0.34f, 0.48f, 0.68f, 0.72f});
    // Both vertical anchors are at the top edge, so the offsets measure down from it: the title
    // takes the band from 24 to 91 units and the rule below it the one from 99 to 103.
    AddText(roster, "RosterTitle", "RELIC BOSSES", 30, Align::Left, PaleGold, BannerFont(), 22)
        .Anchors({0, 1}, {1, 1})
        .Offsets({30, -91}, {-30, -24});
    AddImage(roster, "RosterRule", {}, {0.4f, 0.72f, 0.94f, 0.46f})
        .Anchors({0, 1}, {1, 1})
        .Offsets({30, -103}, {-30, -99});
    AddShadow(root, "DetailShadow", {0.3f, 0}, {1, 1}, {12, -12}, {0, -4}, 0.64f);
    const Widget detail = AddRect(root, "BossDetailPanel", {0.3f, 0}, {1, 1}, {12, 0}, {0, 0});
    AddFrame(detail, {0.025f, 0.105f, 0.14f, 0.98f}, {0.32f, 0.76f, 0.86f, 0.66f});
}

void BossCommandCenterLayout::BuildBossScroll(View& view, const Widget& panel,
                                              const std::vector<const BossDefinition*>& bosses) {
    // The 116 units left free at the top clear the title and its rule, which ends at 103.
    const Widget scroll = AddRect(panel, "BossListScroll", {0, 0}, {1, 1}, {18, 18}, {-18, -116});
    // An almost invisible surface behind the list, added before the viewport so that the rows stay
    // in front of it and receive their own taps.
    scroll.Add("InputSurface").Stretch().Image({0, 0, 0, 0.01f}).CatchTaps();
    // The column and the fitter apply to the content, whose height thus follows its rows: five
    // rows of 138 with four gaps of 11 need 734 units before padding.
    const Widget content =
        scroll.ScrollContent({.elasticity = 0.08f, .inertia = true, .deceleration = 0.14f, .sensitivity = 36})
            .Column({.spacing = 11,
                     .align = Align::Top,
                     .padding = 4,
                     .controlWidth = true,
                     .controlHeight = true,
                     .expandWidth = true})
            .FitHeight();
    for (const BossDefinition* boss : bosses) {
        // Null entries get no row, so an index into view.rows need not match the index in bosses.
        if (boss) BuildBossRow(view, content, *boss);
    }
}

void BossCommandCenterLayout::BuildBossRow(View& view, const Widget& content, const BossDefinition& boss) {
    const Sprite dark = LoadLayerLab("Component/Button/Button_Rectangle_01_Convex_Dark.Png");
    const Sprite normal = dark ? dark : Rounded();
    // Equal preferred and minimum heights with a flexible weight of 0 hold the row at 138 units.
    // The width of -1 makes no request and leaves it to the column, which expands its children.
    const Widget row = content.Add("BossCard_" + boss.bossId)
                           .Preferred({-1, kRowHeight})
                           .MinSize({-1, kRowHeight})
                           .Flexible({-1, 0})
                           .Sliced(normal, RowColor);
    std::weak_ptr<View> weak = view.shared_from_this();
    // The handler keeps the address of the boss, so the reference passed in must be to the
    // caller's lasting definition and not to a temporary copy.
    row.Button(row.AsOwner(),
               [weak, target = &boss] {
                   if (const auto shared = weak.lock()) shared->Select(target);
               })
        .Tints({.normal = kWhite, .highlighted = kWhite, .pressed = {0.82f, 0.88f, 0.95f, 1}, .fadeSeconds = 0.08f});

    const Widget accent =
        AddImage(row, "SelectionAccent", {}, AccentIdle).Anchors({0, 0}, {0, 1}).Offsets({9, 15}, {16, -15});
    // Both anchors are the same point, the middle of the left edge, so the offsets give the size:
    // 127 - 27 and 52 + 48, a square of 100 units whatever the row's width.
    const Widget portraitFrame = AddRect(row, "PortraitFrame", {0, 0.5f}, {0, 0.5f}, {27, -48}, {127, 52});
    portraitFrame.Add("Frame")
        .Stretch()
        .Sliced(Rounded(), {0.03f, 0.08f, 0.12f, 0.96f})
        .Outline(RewardBoxUI::RarityColorFor(boss.dropTier).WithAlpha(0.88f), {2, -2});
    portraitFrame.Add("Portrait").Stretch({7, 5, 7, 5}).Icon(boss.cardArt.empty() ? boss.portrait : boss.cardArt);
    AddText(row, "BossName", ToUpper(boss.displayName), 27, Align::Left, kWhite, ReadableStrongFont(), 18)
        .Anchors({0, 0.5f}, {1, 1})
        .Offsets({148, 2}, {-70, -15});
    const Widget status = AddText(row, "ProgressText", "", 20, Align::Left, Muted, ReadableBodyFont(), 15)
                              .Anchors({0, 0}, {1, 0.5f})
                              .Offsets({148, 34}, {-38, 2});
    const Widget track = AddRect(row, "ProgressTrack", {0, 0}, {1, 0}, {148, 19}, {-38, 29})
                             .Sliced(Rounded(), {0.01f, 0.02f, 0.04f, 0.86f});
    const Widget fill = AddRect(track, "ProgressFill", {0, 0}, {0, 1}, {2, 2}, {-2, -2})
                            .Sliced(Rounded(), ElementMatrix::GetGroupColor(boss.element));
    ElementBadge::Attach(row, boss.element, 42, {-33, -30}, {1, 1}, true);
    const Widget lock = AddRect(portraitFrame, "LockedIcon", {0.5f, 0.5f}, {0.5f, 0.5f}, {-25, -31}, {25, 31})
                            .Icon("UISprites/Icon_Lock_m");
    const Widget diamond =
        AddRect(row, "SelectDiamond", {1, 0.5f}, {1, 0.5f}, {-28, -17}, {6, 17})
            .Icon(LoadLayerLab("Component/Frame/BasicFrame_Diamond_80_Glow.png"), {0.55f, 0.9f, 1, 1});

    // Both sprites are kept with the row, so a change of selection swaps them without loading by
    // path again. The normal one may be the rounded rectangle that stood in for the pack's button.
    view.rows.push_back({.boss = &boss,
                         .background = row,
                         .accent = accent,
                         .progressFill = fill,
                         .status = status,
                         .lockIcon = lock,
                         .selectDiamond = diamond,
                         .normalSprite = normal,
                         .selectedSprite = LoadLayerLab("Component/Button/Button_Rectangle_01_Convex_Blue.Png")});
}

// Sets every state-dependent part on each call, so it can run in any order of selections without
// leaving marks of an earlier one.
void BossCommandCenterLayout::RowView::Refresh(bool selected, int playerLevel) const {
    if (!boss) return;
    const bool locked = BossStageProgress::IsLocked(*boss, playerLevel);
    const PlayerProfile* profile = GameServices::Player().get();
    const int cleared = BossStageProgress::ClearedStageCount(boss, profile);
    const int stages = BossStageProgress::StageCount(boss);

    // Wrapping the image in a Widget gives access to Sliced, which sets sprite, colour and type
    // together. Without a selected sprite the normal one stays, and the colour alone marks the
    // selection.
    Widget(background)
        .Sliced(selected && selectedSprite ? selectedSprite : normalSprite, selected ? RowSelectedColor : RowColor);
    accent->SetColor(selected ? ElementMatrix::GetGroupColor(boss->element) : AccentIdle);
    lockIcon.Active(locked);
    selectDiamond.Active(selected);

    // The lock is tested first, so a locked boss shows the level it needs even if some of its
    // stages are cleared.
    if (locked) {
        status->SetText(fmt::format("REACH LEVEL {}", boss->requiredPlayerLevel));
    } else if (cleared < stages) {
        status->SetText(fmt::format("STAGE {} / {}", BossStageProgress::FirstUnclearedStage(boss, profile), stages));
    } else {
        // Prints the stage total twice instead of the cleared count, so the text stays at most
        // full, such as 12 / 12.
        status->SetText(fmt::format("COMPLETED  {} / {}", stages, stages));
    }
    // Locked wins over selected: a locked row keeps its own status colour while it is chosen.
    status->SetColor(locked ? LockedStatus : selected ? PaleGold : Muted);
    // Three of twelve stages cleared put the right anchor at 0.25. A locked row's bar is empty
    // whatever was cleared, and the clamp keeps the fill inside its track.
    SetAnchorMaxX(progressFill,
                  locked ? 0 : Clamp(static_cast<float>(cleared) / static_cast<float>(stages), 0.0f, 1.0f));
}

}  // namespace qv
