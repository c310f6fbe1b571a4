// The Orrery's frame, its wheel of nine wedges with the pointer and the spin button, and the stakes below it.
#include <cmath>

#include "app/game_services.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_screen_texts.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/safe_area.h"
#include "ui/common/ui_gentle_pulse.h"

namespace qv {
namespace {

using namespace RouletteStyle;
using RouletteManager::Stake;

// The index into this array ties a stake to its button, halo and rim: BuildStakeSelector lays the
// three out from left to right in this order, and RefreshStakeButtons reads them back by the same
// index. A change in the number of stakes must reach both of those loops and the arrays they fill.
constexpr std::array kStakes{Stake::X1, Stake::X5, Stake::X10};

// Lays the screen out again whenever the screen's size or safe area changes, and watches the week's rotation.
class OrreryLayoutDriver : public Component {
public:
    // The layout is forced here because an OnEnable that runs before the owner is set finds _owner
    // empty and places nothing.
    void Initialize(RouletteController* owner) {
        _owner = owner;
        Apply(true);
    }

private:
    void OnEnable() override { Apply(true); }
    // The layout pass costs little on a frame where the screen has not changed, since Apply
    // returns early, but the rotation is ticked on every frame that the owner is alive.
    void LateUpdate() override {
        Apply(false);
        if (RouletteController* owner = _owner.Get()) owner->TickOrreryRotation();
    }
    void Apply(bool force) {
        // Refit stands first in the condition so that it is called on forced passes too; with the
        // two operands swapped, a forced pass would skip it.
        if (!_fitted.Refit(Screen::SafeArea(), Screen::Size()) && !force) return;
        if (RouletteController* owner = _owner.Get()) owner->ApplyOrreryResponsiveLayout();
    }

    Ref<RouletteController> _owner;
    FittedScreen _fitted;
};

// A null hero or an empty portrait path gives an empty sprite, which callers test for so as to
// draw a clear image in its place.
Sprite PortraitOf(const HeroData* hero) {
    return hero && !hero->portrait.empty() ? Assets::TryLoadSprite(hero->portrait) : Sprite();
}

// Sizes and shifts the portrait image itself; the cutting is done by whatever clips its parent. A
// missing sprite goes in as a zero size, and an empty widget is left alone.
void CropPortrait(const Widget& portrait, const Sprite& sprite, float width, float viewportHeight, float bias) {
    if (!portrait) return;
    const RouletteScreenTexts::Crop crop =
        RouletteScreenTexts::PortraitCrop(sprite ? sprite.Size() : Vec2{}, width, viewportHeight, bias);
    portrait.Centered(crop.size, crop.position);
}

}  // namespace

// Builds from the back of the screen to the front, then refreshes once everything stands. Both
// early returns leave the later parts unbuilt, so the members for them stay empty, and that is why
// the layout and refresh methods test a widget before they touch it. The back key is joined before
// either return, so even a half-built screen can be left.
void RouletteController::BuildGloamOrreryOverlay() {
    _root = Widget(this).Add("RouletteOverlayCanvas").Canvas(kSortingOrder, 0.5f);
    // Escape leaves the Orrery as its back arrow does.
    BackKey::Join(_root, [this] { Close(); });
    _panel = _root.AddTemplate("RoulettePanel");
    if (!_panel) {
        Log::Error("[Roulette] Prefab missing at Resources/UI/RoulettePanel");
        return;
    }
    _panel.Named("RoulettePanel").Stretch().Image(Color::Hex(0x030207)).CatchTaps();
    for (const char* legacy : {"Background", "TopTitle", "RouletteGlow", "Button_Close"}) _panel.Find(legacy).Hidden();

    // The art hangs on the panel and not on the safe root, so it also fills the strips outside the
    // safe area. CoverParent keeps its 1672 by 941 shape and lets the overflow run past the edges.
    const Widget art = _panel.Add("OrreryFullBleedArt")
                           .Centered({1672, 941})
                           .Image(kBackground)
                           .Aspect(1672.0f / 941.0f, AspectMode::CoverParent);
    art.ToBack();
    const Widget atmosphere = _panel.Add("OrreryAtmosphere").Stretch().Image(Color::Hex(0x05030A, 0x29 / 255.0f));
    // The art has just been sent to index 0, so index 1 lays this tint directly over it and under
    // the rest of the panel.
    atmosphere->SetSiblingIndex(1);

    _orrerySafeRoot = _panel.Add("OrrerySafeRoot");
    // Gives the safe root its rectangle before the wheel is moved under it. The widgets that are
    // still to be built are skipped by this pass and placed by the one after the driver is
    // attached.
    ApplyOrreryResponsiveLayout();
    _orreryWheelRoot = _panel.Find("Roulette");
    if (!_orreryWheelRoot) {
        Log::Error("[Roulette] Roulette root missing in UI/RoulettePanel");
        return;
    }
    _orreryWheelRoot->SetParent(_orrerySafeRoot.Get());
    _orreryWheelRoot.Active(true);
    _wheelBack = _orreryWheelRoot.Find("Roulette_Back");
    _wheelContent = _orreryWheelRoot.Find("Roulette_Content");

    const auto profile = GameServices::Player();
    // Without a profile the rotation comes from the clock alone. The roster must be taken before
    // BuildWheel, because ApplyHeroToWheelItem reads _heroes for each segment.
    _presentedRotation =
        profile ? RouletteManager::GetActiveRotation(*profile) : RouletteManager::GetFallbackRotation(Clock::UtcNow());
    _hasPresentedRotation = true;
    _heroes = RouletteManager::GetWheelHeroes(_presentedRotation);

    BuildWheel();
    BindOrrerySpinButton();
    BuildStakeSelector();
    BuildPityBar();
    BuildOrreryWeeklyRosterCard();
    BuildOrreryInfoPanel();
    BuildOrreryChips();
    BuildTopChrome();
    // The popups are added to _root after the panel, not to the panel, so they are drawn over the
    // whole Orrery and are not squeezed into the safe area.
    BuildResultPopup();
    BuildOrreryEssencePopup();

    Widget(_panel).With<OrreryLayoutDriver>().Initialize(this);
    ApplyOrreryResponsiveLayout();
    RefreshStakeButtons();
    RefreshDynamic();
    // Comes last so that a roster adopted later finds the wheel's wedges and items already there
    // to be written into.
    RequestTrustedRotationOnce(_presentedRotation);
}

// Replaces the prefab's own wedges and items with SEGMENTS copies of the first of each. The old
// children are listed before any copy is added, so the copies are not in the lists, and destroyed
// only after the copying, since the templates are among them. CenterCircle is kept for
// DressOrreryWheel. A missing template skips its loop and leaves that layer without copies.
void RouletteController::BuildWheel() {
    if (!_wheelBack || !_wheelContent) return;
    Widget wedgeTemplate, itemTemplate;
    for (Node* child : _wheelBack->Children())
        if (child->Name() != "CenterCircle" && !wedgeTemplate) wedgeTemplate = child;
    if (_wheelContent->ChildCount() > 0) itemTemplate = &_wheelContent->Child(0);
    const std::vector<Node*> oldBack = _wheelBack->Children(), oldItems = _wheelContent->Children();

    for (int i = 0; wedgeTemplate && i < SEGMENTS; ++i) {
        const Widget wedge = _wheelBack.AddCopyOf(wedgeTemplate).Named("Wedge_" + std::to_string(i));
        // The pivot at the bottom centre puts the wedge's tip near the hub, and the turn swings it
        // around that point. The negative sign runs the indexes clockwise from the top, matching
        // the sine and cosine in BuildWheelItem: with SEG_ANGLE at 40, wedge 2 is turned by -80.
        wedge.Place({0.5f, 0.5f}, {274, 400}, {0, -1}, {0.5f, 0}).Rotation(-SEG_ANGLE * i).Scale(1);
        wedge->SetSiblingIndex(i);
    }
    _orreryUprightItems.clear();
    for (int i = 0; itemTemplate && i < SEGMENTS; ++i) _orreryUprightItems.push_back(BuildWheelItem(itemTemplate, i));
    for (Node* old : oldBack)
        if (old->Name() != "CenterCircle") Widget(old).Destroy();
    for (Node* old : oldItems) Widget(old).Destroy();
    for (int i = 0; i < SEGMENTS; ++i) ApplyHeroToWheelItem(i);
    DressOrreryWheel();
}

// The hero of segment `index` on its circle, its portrait clipped to a window and its name under it.
Widget RouletteController::BuildWheelItem(const Widget& itemTemplate, int index) {
    // Measured clockwise from the top, so x takes the sine and y the cosine. With SEG_ANGLE at 40,
    // index 0 sits straight up at (0, R) and index 1 at about (0.64 R, 0.77 R).
    const float radians = SEG_ANGLE * index * 3.14159265f / 180;
    const Widget item = _wheelContent.AddCopyOf(itemTemplate).Named("HeroItem_" + std::to_string(index));
    item.Centered({156, 156}, {OrreryHeroRadius * std::sin(radians), OrreryHeroRadius * std::cos(radians)});
    const Widget viewport = item.Add("PortraitViewport").Centered({112, 108}, {0, 17}).Clip();
    // Once moved under the viewport the icon is reached by the path PortraitViewport/ItemIcon,
    // which ApplyHeroToWheelItem uses as well, so the two names must change together.
    if (const Widget icon = item.Find("ItemIcon")) icon->SetParent(viewport.Get());
    item.Find("PortraitViewport/ItemIcon").Shadow(Color::Hex(0x000000, 0xB8 / 255.0f), {0, -3});
    if (const Widget name = item.Find("Text")) {
        // The smallest size equals the normal one, so a long name is cut with an ellipsis rather
        // than shrunk, and the names around the wheel keep one size.
        name.Centered({158, 36}, {0, -66})
            .Text("", {.size = 23,
                       .bold = true,
                       .font = "font/body",
                       .minSize = 23,
                       .wrap = false,
                       .overflow = TextOverflow::Ellipsis})
            .ToFront();
        Effects(name, Color::Hex(0x000000, 0.9f), true);
    }
    return item;
}

// The Orrery's own dress over the wheel: its dark centre, its orbit and glow behind, and the pointer at the top; the
// older wheel's focus marks and decorations stay hidden.
void RouletteController::DressOrreryWheel() {
    if (const Widget center = _wheelBack.Find("CenterCircle"))
        center.Tint(Color::Hex(0x211F33, 0xFA / 255.0f)).ToFront();
    for (const char* hidden : {"Focus", "FocusLine"}) _orreryWheelRoot.Find(hidden).Hidden();
    // A loop rather than a Find, so that several children of the same name are hidden and not just
    // the first.
    for (Node* child : _orreryWheelRoot->Children())
        if (child->Name() == "Deco") Widget(child).Hidden();
    _orreryWheelRoot.Add("OrreryRearOrbit")
        .Centered({940, 940})
        .Image(kWheelFrame, Color::Hex(0xEBE0FF, 0xD6 / 255.0f))
        .ToBack();
    // Sent to the back after the orbit, so the glow ends up behind it; swapping the two blocks
    // would swap their depth.
    _orreryWheelRoot.Add("OrreryOuterGlow")
        .Centered({1040, 1040})
        .Image(kCircleGlow, Color::Hex(0x7829DB, 0x3B / 255.0f))
        .ToBack();
    if (const Widget arrow = _orreryWheelRoot.Find("Arrow")) {
        arrow.Active(true).Centered({50, 68}, {0, 375}).Rotation(180).ToFront();
    }
}

// Writes one segment from _heroes, at build time and again when the roster changes. An index past
// the end of the roster counts as no hero: the wedge keeps the look it has, the portrait turns
// clear and the name is blank.
void RouletteController::ApplyHeroToWheelItem(int index) {
    const HeroData* hero = index < static_cast<int>(_heroes.size()) ? _heroes[index] : nullptr;
    const Rarity rarity = hero ? hero->rarity : Rarity::Common;
    if (const Widget wedge = _wheelBack ? _wheelBack.Find("Wedge_" + std::to_string(index)) : Widget())
        if (hero) wedge.Image(kSegmentBackground, RouletteReveal::OrreryWedgeColor(rarity));
    const Widget item = _wheelContent ? _wheelContent.Find("HeroItem_" + std::to_string(index)) : Widget();
    if (!item) return;
    const Sprite portrait = PortraitOf(hero);
    if (const Widget icon = item.Find("PortraitViewport/ItemIcon")) {
        icon.Image(portrait, portrait ? kWhite : Color{1, 1, 1, 0});
        // The height of 108 is that of the PortraitViewport window made in BuildWheelItem and has
        // to follow it. The width of 136 is wider than the 112 window, which clips the sides.
        CropPortrait(icon, portrait, 136, 108, 0.2f);
    }
    item.Find("Text").SetText(hero ? hero->heroName : "");
}

// Turns the wedges and the items together, then turns each item back by the same angle about its
// own centre, so portraits and names stay upright while they travel. At 40 degrees an item gets
// -40, a net turn of 0. The pointer and the spin button are outside both layers and stand still.
void RouletteController::SetWheelAngle(float angle) {
    _wheelAngle = angle;
    for (const Widget& layer : {_wheelBack, _wheelContent})
        if (layer) layer.Rotation(angle);
    for (const Widget& item : _orreryUprightItems)
        if (item) item.Rotation(-angle);
}

void RouletteController::BindOrrerySpinButton() {
    _spinButton = _orreryWheelRoot ? _orreryWheelRoot.Find("Button_Spin") : Widget();
    if (!_spinButton) return;
    _spinButton.Centered({206, 206}).Image(kCircleYellow).ToFront();
    _spinGlow =
        _spinButton.Add("SpinGlow").Centered({252, 252}).Image(kCircleGlow, Color::Hex(0xFFA31F, 0x5C / 255.0f));
    _spinGlow.ToBack();
    const Widget ring = _spinButton.Add("SpinInnerRing")
                            .Centered({178, 178})
                            .Image(kCircleWhiteBorder, Color::Hex(0xFFF5A3, 0xE0 / 255.0f));
    // Index 1 is just above the glow, which was sent to the back a moment ago, and below the
    // button's texts.
    ring->SetSiblingIndex(1);
    _spinButtonText = _spinButton.Find("Text_Spin");
    if (_spinButtonText) {
        // Inside the inner ring and above the cost: the box's corners keep clear of the ring's stroke.
        _spinButtonText.Centered({128, 34}, {0, 6})
            .Text("SUMMON", SpinLabel("SUMMON"))
            .Gradient(kSpinInk[0], kSpinInk[1]);
        _spinButtonText.Shadow(Color::Hex(0xFFF29E, 0.8f), {0, 1.6f})
            .Shadow(Color::Hex(0x4C0805, 0x8C / 255.0f), {0, -2.2f});
    }
    _spinCostText = _spinButton.Find("Text_Free");
    if (_spinCostText) {
        TextStyle style = Body(25, true);
        style.color = Color::Hex(0xFCF7EB);
        _spinCostText.Centered({150, 42}, {0, -34}).Text("", style).Shadow(Color::Hex(0x5C0D08, 0.6f));
    }
    _spinCostIcon = _spinButton.Find("CostGemIcon");
    // A template without this icon gets one, hidden until RefreshDynamic decides whether the cost
    // is shown with a gem.
    if (!_spinCostIcon)
        _spinCostIcon = _spinButton.Add("CostGemIcon").Centered({30, 30}, {-46, -34}).Icon(kGemIcon).Hidden();
    _spinButton.Button(this, &RouletteController::OnSpinPressed);
    // The button was brought to the front above, which put it over the pointer, so the pointer is
    // raised again here.
    if (const Widget arrow = _orreryWheelRoot.Find("Arrow")) arrow.ToFront();
}

void RouletteController::BuildStakeSelector() {
    _orreryStakeRow = _orrerySafeRoot.Add("SpinOptionsRow").Place({0.5f, 0}, {1020, 136}, {0, 74});
    const auto profile = GameServices::Player();
    for (int i = 0; i < 3; ++i) {
        const Stake stake = kStakes[i];
        const int pulls = RouletteManager::MultiplierFor(stake);
        // Puts the three stakes at -334, 0 and 334. Around each centre the halo is 338 wide, the
        // rim 318 and the button 298, and adding them in that order leaves 10 units of each
        // showing around the next.
        const float x = (i - 1) * 334.0f;
        _stakeHalos[i] = _orreryStakeRow.Add("StakeHalo_" + std::to_string(i))
                             .Centered({338, 122}, {x, 0})
                             .Sliced(kFrameGlow, Color::Hex(0xFFCC66, 0.5f));
        auto& pulse = _stakeHalos[i].With<UIGentlePulse>();
        pulse.scaleAmplitude = 0.045f;
        pulse.speed = 1.6f;
        _stakeRims[i] = _orreryStakeRow.Add("StakeRim_" + std::to_string(i))
                            .Centered({318, 104}, {x, 0})
                            .Sliced(kGoldDecoRim, Color::Hex(0xFFBD47, 0x94 / 255.0f));
        const Widget button = _orreryStakeRow.Add("Stake_" + std::to_string(i))
                                  .Centered({298, 84}, {x, 0})
                                  .Sliced(kButtonRectBluegray)
                                  .Button(this, [this, stake] { SelectStake(stake); });
        _stakeButtons[i] = button;
        // RefreshStakeButtons finds these children by name to tint and fill them, so a renamed
        // label would no longer be updated. The cost is left blank here and written by the refresh
        // at the end of this method.
        button.Add("MultiplierLabel")
            .Place({0, 0.5f}, {88, 36}, {64, 10})
            .Text("x" + std::to_string(pulls), Title(30, true));
        button.Add("CostIcon").Place({1, 0.5f}, {28, 28}, {-112, 12}).Icon(kGemIcon);
        button.Add("CostLabel").Place({1, 0.5f}, {88, 30}, {-62, 12}).Text("", Title(19, true, Align::Right));
        button.Add("RollsLabel")
            .Stretch({20, 47, 20, 8})
            .Text(pulls == 1 ? "1 SUMMON" : std::to_string(pulls) + " SUMMONS", Body(kRowTextSize, true));
    }
    TextStyle note = Body(kRowTextSize, true);
    note.color = Color::Hex(0xF0E0AD, 0.9f);
    _orreryStakeRow.Add("IndependentPullsNote")
        .Centered({980, 28}, {0, -66})
        .Text("INDEPENDENT HERO PULLS  <color=#DAD7EC>•  pity updates or resets after each result</color>", note);
    RefreshStakeButtons();
}

// Redraws the three stakes from the profile, the chosen stake and the state of the spin. It
// changes no choice, so it can be called whenever one of those moves.
void RouletteController::RefreshStakeButtons() {
    const auto profile = GameServices::Player();
    for (int i = 0; i < 3; ++i) {
        const Widget button = _stakeButtons[i];
        if (!button) continue;
        const Stake stake = kStakes[i];
        const bool selected = stake == _stake;
        const std::string why = StakeLockReason(stake);
        LockedButton::Set(button, !why.empty(), selected ? kButtonRectYellow : kButtonRectBluegray, why);
        button.Scale(selected ? 1.04f : 1);
        // Comes after LockedButton::Set so that a running spin or an open request has the last
        // word, even on a stake that can be paid.
        if (_spinning || _requestInFlight) button.Interactable(false);
        // The gold of the chosen stake, its halo, rim and dark inks, is for one that can be paid: a chosen stake beyond
        // the purse is as gray as the others, and its labels keep the light inks that read on gray.
        const bool gold = selected && why.empty();
        _stakeHalos[i].Active(gold);
        _stakeRims[i].Active(gold);
        button.Find("MultiplierLabel").Tint(gold ? Color::Hex(0x4C2105) : kWhite);
        button.Find("CostLabel").Tint(gold ? Color::Hex(0x612405) : Color::Hex(0xFFE69E));
        button.Find("RollsLabel").Tint(gold ? Color::Hex(0x703808) : Color::Hex(0xE6EBFF, 0.92f));
        const std::string_view mode =
            profile ? RouletteManager::PaymentModeFor(*profile, stake) : RouletteManager::PAYMENT_GEMS;
        const Widget icon = button.Find("CostIcon");
        if (mode == RouletteManager::PAYMENT_ONBOARDING_FREE) {
            button.Find("CostLabel").SetText("FREE");
            icon.Active(false);
        } else if (mode == RouletteManager::PAYMENT_SIGIL) {
            button.Find("CostLabel").SetText("1");
            icon.Active(true).Icon(kSigilIcon);
        } else {
            // The price is read from the player's active rotation at the moment of the refresh,
            // not from the rotation that the wheel presents.
            const RouletteManager::RotationMetadata rotation =
                profile ? RouletteManager::GetActiveRotation(*profile)
                        : RouletteManager::GetFallbackRotation(Clock::UtcNow());
            button.Find("CostLabel").SetText(Grouped(RouletteManager::CostFor(stake, rotation)));
            icon.Active(true).Icon(kGemIcon);
        }
    }
    // The spin button's lock is refreshed along with the stakes, since the chosen stake may just
    // have changed.
    RefreshSpinButtonLock();
}

void RouletteController::SelectStake(Stake stake) {
    // The stake is held while the wheel turns, while a request is out and while a request id is
    // still pending, so a spin that is yet to be finished keeps the stake it was pressed with.
    if (_spinning || _requestInFlight || !_pendingRouletteRequestId.empty()) return;
    _stake = stake;
    RefreshStakeButtons();
    RefreshDynamic();
}

}  // namespace qv
