/*
 * Builds the roulette screen from the panel template and fills it from the player's profile. Build
 * picks the heroes first, because the wheel and the focus list both come from _heroes. The panel
 * builders place the widgets and keep the ones that change; RefreshOdds and RefreshFocusPanel then
 * write the current values into them. The arrows go through CycleFocusHero, which changes the
 * profile, saves it and redraws the focus panel.
 */
#include "summon/legacy/roulette_side_panels.h"

#include <cmath>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "summon/roulette_manager.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_focus_selection.h"
#include "summon/rules/roulette_reveal_cards.h"
#include "summon/rules/roulette_screen_texts.h"

namespace qv::legacy {
namespace {

using namespace RouletteStyle;
namespace Texts = RouletteScreenTexts;

constexpr const char* kSummonBackground = "Assets/Art/UI/Theme/Panel_BG_Atmospheric.png";
constexpr const char* kHeaderSprite = "Assets/Art/UI/Theme/Panel_Header_Banner.png";

// A sprite when the catalogue has it, else the fallback.
SpriteSource Either(const char* sprite, const char* fallback) { return Assets::Has(sprite) ? sprite : fallback; }

// Takes red, green, blue and alpha from the highest byte to the lowest. The shift drops the alpha
// byte, which is passed on as a fraction: 0x000000DB is black at 219 / 255, about 0.86.
Color Hex(uint32_t rgba) { return Color::Hex(rgba >> 8, (rgba & 0xFF) / 255.0f); }

Widget PanelTitle(const Widget& panel, const char* name, const char* text, Vec2 size, float spacing) {
    TextStyle style = Title(size.y > 36 ? 30.f : 28.f, true);
    style.spacing = spacing;
    const Widget title = panel.Add(name).Place({0.5f, 1}, size, {0, -52}).Text(text, style);
    GoldGradient(title).Shadow(Hex(0x000000DB));
    return title;
}

Widget Line(const Widget& panel, const char* name, Vec2 position, Vec2 size, float textSize, Color color,
            const std::string& text = {}) {
    TextStyle style = Body(textSize, true);
    style.color = color;
    return panel.Add(name).Place({0.5f, 0.5f}, size, position).Text(text, style);
}

}  // namespace

// The component has to sit on a node before Build runs, since Build hangs its canvas under that
// node.
RouletteSidePanels& RouletteSidePanels::Open() {
    auto& screen = Node::Create("[RouletteSidePanels]").AddComponent<RouletteSidePanels>();
    screen.Build();
    return screen;
}

void RouletteSidePanels::Close() { Widget(this).Destroy(); }

void RouletteSidePanels::Build() {
    _root = Widget(this).Add("RouletteOverlayCanvas").Canvas(kSortingOrder, 0.5f);
    const Widget panel = _root.AddTemplate("RoulettePanel").Named("RoulettePanel").Stretch();
    // The rotation depends on the player. With no profile loaded, the fallback rotation for the
    // current UTC time still gives the wheel its heroes.
    const auto profile = GameServices::Player();
    _heroes = RouletteManager::GetWheelHeroes(profile ? RouletteManager::GetActiveRotation(*profile)
                                                      : RouletteManager::GetFallbackRotation(Clock::UtcNow()));
    // The wheel may be missing from the template; BuildWheel and PolishBasePanel both check for
    // that, so it is passed on unchecked.
    const Widget wheel = panel.Find("Roulette");
    BuildWheel(wheel);
    PolishBasePanel(panel, wheel);
    if (const Widget close = panel.Find("Button_Close")) close.Button(this, &RouletteSidePanels::Close);
    BuildOddsPanel(panel);
    BuildFocusPanel(panel);
}

// The template's wedge and hero item, nine of each; hero i stands under the pointer at 40 × i degrees.
void RouletteSidePanels::BuildWheel(const Widget& wheel) {
    const Widget back = wheel ? wheel.Find("Roulette_Back") : Widget();
    const Widget content = wheel ? wheel.Find("Roulette_Content") : Widget();
    const Widget wedge = back ? back.Find("Wedge") : Widget();
    const Widget item = content ? content.Find("HeroItem") : Widget();
    // Leaves before anything is copied or destroyed, so a template without one of the two parts
    // keeps what it has. Past this line back and content are known to exist as well.
    if (!wedge || !item) return;
    for (int i = 0; i < static_cast<int>(_heroes.size()); ++i) {
        const HeroData* hero = _heroes[i];
        // The angle runs clockwise from the top, so x takes the sine and y the cosine. Hero 0
        // stands at (0, 286) and hero 1, at 40 degrees, at about (184, 219).
        const float radians = 40.f * i * 3.14159265f / 180;
        // The wedge pivots on the middle of its bottom edge, near the wheel's centre, so turning
        // it swings it round the wheel. The angle is negative to go clockwise, the same way as the
        // hero items. A null hero still gets a wedge, in the Common colour.
        back.AddCopyOf(wedge)
            .Named("Wedge_" + std::to_string(i))
            .Place({0.5f, 0.5f}, {274, 400}, {0, -1}, {0.5f, 0})
            .Rotation(-40.f * i)
            .Image(kSegmentBackground, RouletteReveal::OrreryWedgeColor(hero ? hero->rarity : Rarity::Common));
        const Widget copy = content.AddCopyOf(item)
                                .Named("HeroItem_" + std::to_string(i))
                                .Centered({150, 150}, {286 * std::sin(radians), 286 * std::cos(radians)});
        if (const Widget icon = copy.Find("ItemIcon"); icon && hero && !hero->portrait.empty())
            icon.Icon(hero->portrait);
        if (const Widget name = copy.Find("Text"); name && hero) name.SetText(hero->heroName);
    }
    // The two originals were only patterns and would show as an extra wedge and hero. They can go
    // only now, after the last copy is made.
    wedge.Destroy();
    item.Destroy();
    // The copied wedges were added after the centre circle and would cover it, so it is raised
    // again.
    if (const Widget center = back.Find("CenterCircle")) center.ToFront();
}

void RouletteSidePanels::PolishBasePanel(const Widget& panel, const Widget& wheel) {
    if (!panel) return;
    const float height = panel.RootCanvas() ? panel.RootCanvas()->Size().y : 0;
    // Shrinks the chrome on canvases lower than 1080 units, but not below 0.84: a height of 1000
    // gives about 0.93 and 800 gives 0.84. Without a canvas, or before it has a height, the factor
    // is 1.
    const float a = height > 1 ? std::clamp(height / 1080, 0.84f, 1.f) : 1;
    panel.Image(Either(kSummonBackground, kPanelInset)).CatchTaps();
    // This tint and the two glows below take sibling places 0, 1 and 2. That puts them behind the
    // template's own children, with the tint at the very back; left where Add puts them, they
    // would cover the wheel.
    panel.Add("Roulette_BackdropTint").Stretch().Image(Hex(0x08040E61))->SetSiblingIndex(0);
    panel.Add("Roulette_StageGlow")
        .Centered({930 * a, 760 * a}, {0, -20 * a})
        .Image(Either(kOvalGlow, kCircleGlow), Hex(0x9E38FF47))
        ->SetSiblingIndex(1);
    panel.Add("Roulette_GoldHalo")
        .Centered({660 * a, 660 * a}, {0, -28 * a})
        .Image(Either(kCircleGlow, kCircleWhiteBg), Hex(0xFFBD382B))
        ->SetSiblingIndex(2);
    // The factor counts twice here, so the wheel shrinks faster than the glows behind it: 0.84 at
    // full height, and about 0.59 when the factor is at its lowest.
    if (wheel) wheel.Centered(wheel->Size(), {0, -36}).Scale(0.84f * a * a);
    if (const Widget title = panel.Find("TopTitle")) {
        title.Place({0.5f, 1}, {760, 92}, {0, -30}).Sliced(kHeaderSprite, Hex(0xFFFFFFF0));
        if (const Widget text = title.Find("Text (TMP)"))
            Effects(text.Text("HERO SHARD SUMMON", Title(34, true)), Hex(0x1F0A2EF2), true);
    }
    if (const Widget close = panel.Find("Button_Close")) {
        close.Place({1, 1}, {82, 82}, {-68, -70}).Image(kCircleWhiteBg, Hex(0x242145F5));
        close.Ensure("Glyph").Stretch().Text("X", Title(38, true));
    }
    // The spin button's word stays on one line.
    if (const Widget spin = panel.Find("Roulette/Button_Spin/Text_Spin"); spin && spin->GetComponent<Text>()) {
        spin->GetComponent<Text>()->Edit().wrap = false;
        // The word may shrink to 18 but does not grow past the size that the template gave it.
        spin->GetComponent<Text>()->SetAutoSize(18, spin->GetComponent<Text>()->Style().size);
    }
}

// Makes the frame shared by both side panels, with x measured from the centre of the parent. The
// caller gets the inner panel back and adds its content there.
Widget RouletteSidePanels::BuildSideChrome(const Widget& panel, const std::string& name, float x) {
    // The seat is a sibling added before the panel, so it lies beneath it as a soft shadow that is
    // wider than the panel itself.
    panel.Add(name + "_Seat").Centered({500, 680}, {x, -30}).Image(kCircleGlow, Hex(0x05050F99));
    const Widget side =
        panel.Add(name).Centered({380, 540}, {x, -20}).Sliced(Either(kSquareBg, kPanelInset), Hex(0x131A2FFC));
    side.Add("GoldBorder").Stretch().Sliced(kSquareBorder, Hex(0xE0B652F2));
    side.Add("TopSheen").Place({0.5f, 1}, {300, 60}, {0, -36}).Image(kOvalGlow, Hex(0xFFDB7A1A));
    return side;
}

// Draws a thin line y units from the parent's top edge, with a diamond 12 units beyond each end. A
// width of 170 puts the diamonds at -97 and 97.
void RouletteSidePanels::AddTitleRule(const Widget& parent, float y, float width) {
    parent.Add("TitleRule").Place({0.5f, 1}, {width, 2}, {0, y}).Image(Hex(0xFFDB8C8C));
    for (const float side : {-1.f, 1.f})
        parent.Add("TitleRuleDiamond")
            .Place({0.5f, 1}, {8, 8}, {side * (width / 2 + 12), y})
            .Image(Hex(0xFFDB8CD9))
            .Rotation(45);
}

std::string RouletteSidePanels::BuildShardOddsDisclosure(const PlayerProfile* profile) {
    return Texts::ShardOddsDisclosure(profile);
}

void RouletteSidePanels::BuildOddsPanel(const Widget& panel) {
    const Widget odds = BuildSideChrome(panel, "DropRatesPanel", 710);
    PanelTitle(odds, "PanelTitle", "DROP RATES", {330, 38}, 3);
    AddTitleRule(odds, -80, 170);
    // The offset counts from the panel's centre. The panel is 540 high, so 270 - 108 puts the
    // label 108 units below the top edge.
    Line(odds, "NextPullOddsLabel", {0, 270 - 108}, {336, 26}, 13, Hex(0xD6D1F0F0),
         "NEXT PULL • UPDATES AFTER EACH RESULT");
    // The rows stand 54 units apart, from 104 down to -58. Each call returns the percent label,
    // which is kept so that RefreshOdds can rewrite it.
    _uncommonOddsText =
        BuildRarityRow(odds, "Uncommon", RouletteReveal::RarityColor(Rarity::Uncommon), 104, Rarity::Uncommon);
    _rareOddsText = BuildRarityRow(odds, "Rare", RouletteReveal::RarityColor(Rarity::Rare), 50, Rarity::Rare);
    _epicOddsText = BuildRarityRow(odds, "Epic", RouletteReveal::RarityColor(Rarity::Epic), -4, Rarity::Epic);
    _legendaryOddsText =
        BuildRarityRow(odds, "Legendary", RouletteReveal::RarityColor(Rarity::Legendary), -58, Rarity::Legendary);
    const Widget plate = odds.Add("ShardsPlate")
                             .Place({0.5f, 0}, {344, 176}, {0, 96})
                             .Sliced(Either(kCardGradient, kPanelInset), Hex(0x1A213BFA));
    TextStyle style = Body(15, true);
    style.wrap = true;
    style.minSize = 12.5f;
    style.lineSpacing = -1;
    style.color = Hex(0xEBF0FFF2);
    _shardOddsText = plate.Add("ShardsText").Stretch({14, 10}).Text("", style).Shadow(Hex(0x000000C7));
    // Has to come last: it writes into the four percent labels and the shard text made above, and
    // skips any that do not exist yet.
    RefreshOdds();
}

Widget RouletteSidePanels::BuildRarityRow(const Widget& parent, const std::string& label, Color color, float y,
                                          Rarity rarity) {
    // The glow goes in before the row's plate so that it shines out from behind it.
    if (rarity == Rarity::Legendary)
        parent.Add("LegendaryGlow").Centered({366, 76}, {0, y}).Sliced(kFrameGlow, Hex(0xFFCC664C));
    parent.Add("RarityRow_" + label)
        .Centered({342, 46}, {0, y})
        .Sliced(kCardGradient, RouletteReveal::RarityPanelColor(rarity, rarity == Rarity::Legendary ? 0.5f : 0.34f));
    const Widget socket =
        parent.Add("RaritySocket_" + label).Place({0, 0.5f}, {36, 36}, {40, y}).Image(kDiamondPlate, Hex(0x171429F2));
    socket.Add("Gem").Centered({14, 14}).Image(color).Rotation(45);
    socket.Add("GemHi").Centered({5, 5}, {-2, 2}).Image(Hex(0xFFFFFFA6)).Rotation(45);
    TextStyle name = Readable(18, true, Align::Left);
    name.spacing = 1.5f;
    name.color = Hex(0xEDF2FFF5);
    parent.Add("RarityName_" + label)
        .Place({0, 0.5f}, {190, 30}, {158, y})
        .Text(ToUpper(label), name)
        .Shadow(Hex(0x000000B2));
    TextStyle percent = Title(22, true, Align::Right);
    // Lifts the rarity colour towards white to keep the number readable on the dark plate: a
    // channel at 0 becomes 0.45, and one at 1 stays 1.
    percent.color = {0.45f + 0.55f * color.r, 0.45f + 0.55f * color.g, 0.45f + 0.55f * color.b, 1};
    // Starts with the base odds. RefreshOdds replaces them with the odds of the player's next pull
    // when there is a profile.
    return parent.Add("RarityPercent_" + label)
        .Place({1, 0.5f}, {92, 30}, {-54, y})
        .Text(Texts::Pct(RouletteManager::BaseOddsFor(rarity)), percent)
        .Shadow(Hex(0x000000B2));
}

void RouletteSidePanels::RefreshOdds() {
    const auto profile = GameServices::Player();
    const std::pair<Widget, Rarity> rows[] = {{_uncommonOddsText, Rarity::Uncommon},
                                              {_rareOddsText, Rarity::Rare},
                                              {_epicOddsText, Rarity::Epic},
                                              {_legendaryOddsText, Rarity::Legendary}};
    for (const auto& [text, rarity] : rows)
        if (text)
            text.SetText(Texts::PctOdds(profile ? RouletteManager::NextOddsFor(rarity, *profile)
                                                : RouletteManager::BaseOddsFor(rarity)));
    // The disclosure is given a null profile when no player is loaded, as the rows above also
    // allow for.
    if (_shardOddsText) _shardOddsText.SetText(BuildShardOddsDisclosure(profile.get()));
}

void RouletteSidePanels::BuildFocusPanel(const Widget& panel) {
    _focusPanel = BuildSideChrome(panel, "FocusRewardPanel", -710);
    PanelTitle(_focusPanel, "Title", "FOCUS", {250, 38}, 2);
    AddTitleRule(_focusPanel, -80, 170);
    Line(_focusPanel, "TitleSub", {0, 156}, {300, 22}, 13, Hex(0xC7C7E6F0), "PICK A HERO TO FOCUS");
    _focusPanel.Add("FocusPortraitBack")
        .Centered({124, 124}, {0, 62})
        .Image(Either(kItemFrameBg, kCircleWhiteBg), Hex(0x1C1A33FA));
    _focusPanel.Add("FocusPortraitFrame").Centered({132, 132}, {0, 62}).Sliced(kItemBorderWhite);
    _focusPortrait = _focusPanel.Add("FocusPortrait").Centered({102, 102}, {0, 62}).Icon(kCircleWhiteBg);
    // Both arrows are anchored to the left edge. On a panel 380 wide, 68 and 312 lie equally far
    // from the two sides.
    _focusPreviousButton = BuildFocusArrow(_focusPanel, "PreviousFocus", 68, 62, "‹", -1);
    _focusNextButton = BuildFocusArrow(_focusPanel, "NextFocus", 312, 62, "›", 1);
    _focusHeroText = Line(_focusPanel, "HeroName", {0, -22}, {320, 34}, 24, kWhite);
    _focusHeroText->GetComponent<Text>()->SetAutoSize(16, 24);
    _focusRewardText = Line(_focusPanel, "Reward", {0, -58}, {330, 40}, 13, Hex(0xEBE6C2F5));
    _focusRewardText->GetComponent<Text>()->SetAutoSize(11, 13);
    // This rule is measured from the top edge, unlike the lines around it: 364 down is 94 below
    // the centre, between the reward text and the progress text.
    AddTitleRule(_focusPanel, -364, 220);
    _focusProgressText = Line(_focusPanel, "Progress", {0, -122}, {320, 28}, 18, kWhite);
    _focusProgressText->GetComponent<Text>()->SetAutoSize(14, 18);
    const Widget track = _focusPanel.Add("ProgressTrack").Centered({300, 20}, {0, -156}).Image(Hex(0x060611E6));
    // The fill is pinned by its left edge, so a change of width makes it grow to the right. It
    // starts 11 units in; at its full width of 278 it leaves 11 units free on the right of the 300
    // wide track.
    _focusProgressFill = track.Add("Fill")
                             .Place({0, 0.5f}, {0, 14}, {11, 0}, {0, 0.5f})
                             .Image(RouletteReveal::RarityColor(Rarity::Epic));
    Line(_focusPanel, "AutomaticNote", {0, -198}, {300, 24}, 13, Hex(0xFFD961FA), "AWARDED AUTOMATICALLY AT 20");
    // A player without a valid choice may be given a focus hero here. The profile is saved only
    // when EnsureDefault reports true.
    if (RouletteFocusSelection::EnsureDefault(GameServices::Player().get(),
                                              RouletteFocusSelection::FocusList(GameServices::Player().get(), _heroes),
                                              _heroes))
        SaveProfile();
    RefreshFocusPanel();
}

Widget RouletteSidePanels::BuildFocusArrow(const Widget& parent, const std::string& name, float x, float y,
                                           const std::string& glyph, int direction) {
    const Widget button =
        parent.Add(name).Place({0, 0.5f}, {38, 52}, {x, y}).Sliced(Either(kButtonRectBluegray, kButtonSecondary));
    button.Add("Arrow").Stretch().Text(glyph, Title(34, true));
    // The direction is captured by value because the handler runs long after this method has
    // returned.
    return button.Button(this, [this, direction] { CycleFocusHero(direction); });
}

void RouletteSidePanels::CycleFocusHero(int direction) {
    const auto profile = GameServices::Player();
    if (!profile) return;
    // The list is built again from the profile before each step, so the step starts from the
    // present state and not from the list that was last drawn.
    _focusHeroes = RouletteFocusSelection::FocusList(profile.get(), _heroes);
    const HeroData* next = RouletteFocusSelection::CycleTarget(profile.get(), _focusHeroes, direction);
    // With no hero to move to, or when SetFocusHero refuses, the method ends here and nothing is
    // saved or redrawn.
    if (!next || !RouletteManager::SetFocusHero(*profile, next, _heroes)) return;
    SaveProfile();
    RefreshFocusPanel();
}

// Redraws the whole focus panel from the profile. It can itself cause a save, when a default hero
// has to be chosen first; the hero is read after that so that the new choice is the one shown.
void RouletteSidePanels::RefreshFocusPanel() {
    const auto profile = GameServices::Player();
    _focusHeroes = RouletteFocusSelection::FocusList(profile.get(), _heroes);
    if (RouletteFocusSelection::EnsureDefault(profile.get(), _focusHeroes, _heroes)) SaveProfile();
    const HeroData* hero = RouletteFocusSelection::Selected(profile.get(), _focusHeroes);
    const Texts::FocusTexts texts = Texts::SidePanelFocus(hero, profile.get());
    if (hero && !hero->portrait.empty())
        _focusPortrait.Icon(hero->portrait).Active(true);
    else
        _focusPortrait.Active(false);
    _focusHeroText.SetText(texts.name);
    _focusRewardText.SetText(texts.reward);
    _focusProgressText.SetText(texts.progress);
    // The fill is a fraction of the bar: 0.5 gives a width of 139. At 0.001 or less the bar is
    // hidden instead of being drawn as a sliver.
    _focusProgressFill.Active(texts.fill > 0.001f).Size({texts.fill * FocusProgressFillMaxWidth, 14});
    const bool choice = RouletteFocusSelection::HasChoice(_focusHeroes, hero);
    // Both arrows lock together when HasChoice finds nothing to switch to.
    _focusPreviousButton.Interactable(choice);
    _focusNextButton.Interactable(choice);
}

// Without a backend or a profile nothing is saved and no error is raised; the change then stays in
// the profile in memory.
void RouletteSidePanels::SaveProfile() {
    const auto backend = GameServices::ActiveBackend();
    const auto profile = GameServices::Player();
    if (backend && profile) backend->SavePlayerProfile(profile);
}

}  // namespace qv::legacy
