/*
 * Builds and runs the drop-down that switches the campaign between its two tiers. Ensure finds or
 * makes the toggle on a canvas, builds its widgets the first time and refreshes it on every call.
 * The chosen tier is held by CampaignContext, not here: TrySelect asks the context for a change,
 * and Refresh, subscribed to its change event, repaints from what the context says. An open menu
 * comes with a tap area that closes it, and SetMenuOpen keeps the menu, that area and the arrow in
 * step.
 */
#include "campaign/map/campaign_difficulty_toggle.h"

#include "analytics/analytics_tracker.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/difficulty_toggle_slot.h"
#include "campaign/map/stage_select_safe_area.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "engine/ui/canvas.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using CampaignStagePolish::TextGold;
using CampaignStagePolish::TextMuted;
using CampaignStagePolish::TextWhite;
using Tier = ContentDifficultyTier;

constexpr const char* ButtonNormalPath = QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Dark.Png");
constexpr const char* ButtonSelectedPath = CampaignStagePolish::ButtonBluePath;
constexpr const char* ButtonHardPath = QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Red.Png");
constexpr const char* ButtonLockedPath = QV_PACK_SPRITE("Component/Button/Button_Rectangle_01_Convex_Gray.Png");
constexpr const char* ArrowPath = QV_PACK_SPRITE("Component/Icon_PictoIcons/64/function_icon_arrow_down.png");
constexpr const char* LockPath = QV_PACK_SPRITE("Component/IconMisc/Icon_Lock_s.png");
constexpr const char* FontPath = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";

constexpr Color LockedText{0.7f, 0.7f, 0.76f, 1};
constexpr ButtonTints kTints{
    .highlighted = {0.9f, 0.97f, 1, 1}, .pressed = {0.7f, 0.82f, 0.94f, 1}, .disabled = kWhite, .fadeSeconds = 0.08f};
constexpr Vec2 kMenuSize{420, 196};
constexpr const char* kHardLockedWhy = "Clear Normal Campaign 9-10 to unlock Hard Campaign";

// Text may shrink to 62% of its size to fit its box, so 25 can go down to 15.5. Only display text
// is given the font above.
TextStyle Lettering(float size, Color color, Align align, bool display) {
    TextStyle style = CampaignStagePolish::StyleText(size, color, align, size * 0.62f);
    if (display) style.font = FontPath;
    style.spacing = 2;
    return style;
}

// Label and description share the left 72% of the option and the state has the rest. Description
// and state start empty because StyleOption writes them on each refresh.
Widget AddOption(const Widget& menu, const char* name, const char* label, float y) {
    const Widget option = menu.Add(name).AlongTop(78, y, 16).Sliced(ButtonNormalPath);
    option.Add("Indicator");
    option.Add("Label")
        .Anchors({0, 0.46f}, {0.72f, 0.92f}, {52, 0, 0, 0})
        .Text(label, Lettering(25, TextWhite, Align::Left, true));
    option.Add("Description")
        .Anchors({0, 0.18f}, {0.72f, 0.48f}, {52, 0, 0, 0})
        .Text("", Lettering(16, TextMuted, Align::Left, false));
    option.Add("State").Anchors({0.72f, 0.2f}, {0.96f, 0.87f}).Text("", Lettering(16, TextGold, Align::Center, false));
    return option;
}

// Locked outranks selected in every choice of text, colour and face, so selectedFace shows only on
// an option that is both selected and open.
void StyleOption(const Widget& option, bool selected, bool locked, const char* selectedFace, const char* description) {
    // The locked face is the option's own; a tap on it tells what opens the hard tier.
    LockedButton::Explain(option, locked, kHardLockedWhy);
    option["Description"].SetText(description).Tint(locked ? LockedText : selected ? TextWhite : TextMuted);
    option["Label"].Tint(locked ? LockedText : selected ? TextWhite : TextGold);
    option["State"].SetText(locked ? "LOCKED" : selected ? "SELECTED" : "").Tint(locked ? LockedText : TextGold);
    const Widget indicator = option["Indicator"];
    // An option can change between locked and open from one refresh to the next, so both branches
    // set the face and the indicator's size and icon again; otherwise a 30-unit lock could linger
    // where an 18-unit diamond belongs.
    if (locked) {
        option.Sliced(ButtonLockedPath, {0.46f, 0.47f, 0.54f, 0.96f});
        indicator.Place({0, 0.5f}, {30, 30}, {29, 3}).Icon(LockPath);
    } else {
        option.Sliced(selected ? selectedFace : ButtonNormalPath);
        indicator.Place({0, 0.5f}, {18, 18}, {29, 3})
            .Icon("ui/diamond", selected ? TextGold : Color{0.5f, 0.47f, 0.6f, 1});
    }
}

std::string_view ServerIdOf(Tier tier) {
    return tier == Tier::Tier2 ? ContentDifficultyTierContract::Tier2ServerId
                               : ContentDifficultyTierContract::Tier1ServerId;
}

}  // namespace

Ref<CampaignDifficultyToggle> CampaignDifficultyToggle::Ensure(const Widget& owner, bool showWithoutSelectedChapter,
                                                               Action onChanged) {
    // The owner's root canvas comes first, and the scene's canvas serves an owner that has none
    // around it.
    const Canvas* enclosing = Canvas::RootOf(*owner);
    const Widget canvas = enclosing ? enclosing : Canvas::OfScene();
    if (!canvas) return nullptr;
    CampaignDifficultyToggle& toggle = canvas.Ensure(ObjectName).ToFront().With<CampaignDifficultyToggle>();
    // The flag and the callback are replaced on each call, so the latest caller's hold. They are
    // set before Refresh, which reads the flag for visibility and placement. An empty _menu marks
    // a toggle that is not built yet.
    toggle._showWithoutSelectedChapter = showWithoutSelectedChapter;
    toggle._onChanged = std::move(onChanged);
    if (!toggle._menu) toggle.Build();
    toggle.Refresh();
    return &toggle;
}

// Runs once for a toggle, guarded by Ensure. The steps depend on each other: SetMenuOpen needs the
// arrow, the menu and the tap area, so it comes after all three.
void CampaignDifficultyToggle::Build() {
    const Widget root =
        Widget(this).Button(ButtonNormalPath, this, &CampaignDifficultyToggle::ToggleMenu).Tints(kTints);
    root.Shadow(kBlack.WithAlpha(0.5f), {0, -5});
    root.Add("Caption")
        .Anchors({0, 0.6f}, {0.76f, 0.9f}, {25, 0, 4, 0})
        .Text("DIFFICULTY", Lettering(17, TextGold, Align::Left, false));
    root.Add("Selected")
        .Anchors({0, 0.16f}, {0.76f, 0.64f}, {24, 0, 4, 0})
        .Text("", Lettering(26, TextWhite, Align::Left, true));
    root.Add("ArrowSeparator").Anchors({0.79f, 0.26f}, {0.79f, 0.82f}, {-1, 0}).Image({0.94f, 0.75f, 0.31f, 0.45f});
    root.Add("Arrow").Place({0.89f, 0.54f}, {28, 28}).Icon(ArrowPath, TextGold);
    root.Add("GoldTrim").AlongBottom(16, -7, 19).Image("ui/divider_gold");
    BuildMenu();
    // The tap area is a sibling of the toggle, not a child, so that it can fill the whole parent
    // and still lie beneath the toggle. It therefore does not vanish with the toggle, and
    // OnDisable and OnDestroy have to look after it.
    _dismiss = root.Parent().Ensure(DismissObjectName).Stretch().TapArea(this, [this] { SetMenuOpen(false); });
    // The second callback reports whether the menu is open, the state in which there is something
    // for the back key to close.
    BackKey::Join(_menu, [this] { SetMenuOpen(false); }, [this] { return _menuOpen; });
    SetMenuOpen(false);
    CampaignContext::DifficultyChanged().Subscribe(this, [this] { Refresh(); });
}

void CampaignDifficultyToggle::BuildMenu() {
    _menu = Widget(this).Add("Options").Sliced("ui/panel_gold").CatchTaps();
    // The two options lie 84 apart: 78 of height and a gap of 6. That leaves 17 above the first
    // and 17 below the second in a menu 196 high.
    AddOption(_menu, "NormalOption", "NORMAL", -17).Button(this, [this] { TrySelect(Tier::Tier1); }).Tints(kTints);
    AddOption(_menu, "HardOption", "HARD", -101).Button(this, [this] { TrySelect(Tier::Tier2); }).Tints(kTints);
}

void CampaignDifficultyToggle::Refresh() {
    const bool visible = _showWithoutSelectedChapter ||
                         CampaignDifficultyProgression::SupportsChapter(CampaignContext::SelectedChapter());
    const Widget root = Widget(this).Active(visible);
    if (!visible) return;

    const auto player = GameServices::Player();
    // Comes before the tier is read below, so that the button and the options show the tier as it
    // stands after this call.
    CampaignContext::EnsureDifficultyIsStillAvailable(player.get());
    // With no player the hard tier counts as locked.
    const bool hardUnlocked = player && CampaignDifficultyProgression::IsHardUnlocked(*player);
    const bool hard = CampaignDifficultyProgression::IsHardActive();
    RefreshPlacement();
    root.Sliced(hard ? ButtonHardPath : ButtonNormalPath);
    root["Selected"].SetText(hard ? "HARD" : "NORMAL").Tint(hard ? Color{1, 0.89f, 0.62f, 1} : TextWhite);
    StyleOption(_menu["NormalOption"], !hard, false, ButtonSelectedPath, "ORIGINAL CAMPAIGN");
    StyleOption(_menu["HardOption"], hard, !hardUnlocked, ButtonHardPath,
                hardUnlocked ? "REPLAY ALL 90 STAGES" : "CLEAR NORMAL 9-10");
}

void CampaignDifficultyToggle::RefreshPlacement() {
    const Widget root = this;
    if (_showWithoutSelectedChapter) {
        // On the hub the button hangs 108 below the top edge plus the safe inset: an inset of 40
        // puts it at -148. Its menu opens downwards.
        root.Top({320, 72}, {0, -108 - GetStageSelectSafeInsets(root).top});
        _menu.Place({0.5f, 0}, kMenuSize, {0, -12}, {0.5f, 1});
        return;
    }
    const Rect screen = root.Parent()->LocalRect();
    const Rect slot = DifficultyToggleSlot::Find(root.Parent());
    // Offsets are taken from the parent's bottom-right corner: a slot ending at 500 on a screen
    // ending at 540 gives -40.
    root.BottomRight(slot.Size(), {slot.Right() - screen.Right(), slot.Bottom() - screen.Bottom()});
    // The menu opens upwards with its right edge on the button's, so it may stick out at the left.
    // With the screen's left at 0 and the slot's right at 400, a menu 420 wide would start at -20;
    // the overhang of 20 moves it back to the edge.
    const float overhang = std::max(0.f, screen.Left() + kMenuSize.x - slot.Right());
    _menu.Place({1, 1}, kMenuSize, {overhang, 7}, {1, 0});
}

void CampaignDifficultyToggle::ToggleMenu() {
    AudioManager::PlayButtonClick();
    SetMenuOpen(!_menuOpen);
}

void CampaignDifficultyToggle::SetMenuOpen(bool open) {
    _menuOpen = open;
    _menu.Active(open);
    _dismiss.Active(open);
    _menu.Parent()["Arrow"].Rotation(open ? 180 : 0);
    if (!open) return;
    // The order counts: the tap area rises above the rest of the screen first, then the toggle
    // with its menu above the area. The other way round, the area would lie over the options and
    // take their taps.
    _dismiss.ToFront();
    Widget(this).ToFront();
}

void CampaignDifficultyToggle::TrySelect(Tier target) {
    const Tier current = CampaignContext::SelectedDifficultyTier();
    // Picking the current tier just closes the menu, with no event tracked and no callback.
    if (target == current) return SetMenuOpen(false);
    // On a refusal the menu stays open and is repainted, while the toast tells what opens the hard
    // tier.
    if (!CampaignContext::TrySelectDifficulty(target)) {
        Toast::Show(kHardLockedWhy, 3);
        return Refresh();
    }
    SetMenuOpen(false);
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const auto player = GameServices::Player();
    AnalyticsTracker::Track(
        "campaign_difficulty_changed",
        {{"from_tier", ServerIdOf(current)},
         {"to_tier", ServerIdOf(target)},
         {"chapter", CampaignDifficultyProgression::SupportsChapter(chapter) ? chapter->chapterNumber : 0},
         {"hard_unlocked", player && CampaignDifficultyProgression::IsHardUnlocked(*player)},
         {"source", _showWithoutSelectedChapter ? "campaign_hub_dropdown" : "stage_select_dropdown"}});
    // Reached only after a change that succeeded, with the menu already closed.
    if (_onChanged) _onChanged();
}

void CampaignDifficultyToggle::OnDisable() {
    // Without this the tap area, being a sibling, would stay active after the toggle is hidden and
    // go on catching taps. During destruction the step is skipped, as OnDestroy removes the area.
    if (_menuOpen && !IsBeingDestroyed()) SetMenuOpen(false);
}

void CampaignDifficultyToggle::OnDestroy() { _dismiss.Destroy(); }

}  // namespace qv
