// Around the wheel: the pity card and the weekly roster card on its right, the contract, focus and drop-rate panel on
// its left with the sigil and essence chips below it, and the shared top bar.
#include "app/game_services.h"
#include "base/enum.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "summon/rules/roulette_reveal_cards.h"
#include "summon/rules/roulette_screen_texts.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

using namespace RouletteStyle;

// Builds the panels and chips around the wheel as widget trees under _orrerySafeRoot and keeps
// handles to the parts whose text, width or picture changes later. Many texts start empty and the
// bar fills start at zero width, so the builders fix the layout and the refresh methods supply the
// content. The roster card and the info panel run their own refresh at the end of building, when
// their handles have been assigned. Children hang from their parent by an anchor given as a
// fraction, with offsets that are negative going down from the top edge. Pieces meant to lie
// behind others are added first.
constexpr Color kPanelRule = Color::Hex(0xC2913D, 0x9E / 255.0f);
// A bar's track wears the game's inset, so that an empty bar reads as a bar waiting to fill, not as a black strip.
Widget Track(const Widget& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position) {
    return parent.Add(name).Place(anchor, size, position).Sliced(kBarTrack);
}

Widget Fill(const Widget& track, float inset, float height, Color color) {
    // The pivot sits on the left edge and the width starts at 0, so widening the fill makes it
    // grow to the right from the inset. The full width is the track's width less the inset on both
    // sides. Callers store that figure by hand, so it must change with the track or the inset.
    return track.Add("Fill").Place({0, 0.5f}, {0, height}, {inset, 0}, {0, 0.5f}).Image(color);
}

TextStyle Sized(TextStyle style, float minSize, Color color = Color::Hex(0xFAF2FF)) {
    // The minimum is how far the text may shrink to fit its box; after that it is cut with an
    // ellipsis. Passing the style's own size as the minimum forbids shrinking.
    style.minSize = minSize;
    style.color = color;
    style.overflow = TextOverflow::Ellipsis;
    return style;
}

// A line at a readable size that takes a second row (or more) instead of shrinking.
TextStyle TwoRows(TextStyle style, Color color, int rows = 2) {
    // The style's own size goes in as the minimum, so a long text has to wrap instead of getting
    // smaller.
    style = Sized(style, style.size, color);
    style.wrap = true;
    style.maxLines = rows;
    style.lineSpacing = -8;
    return style;
}

}  // namespace

// The texts hang from the card's top edge and the bar stands on its bottom edge, so a new
// kPityCardSize changes the gap between them, not the margins. The label, count and detail are
// left empty here.
void RouletteController::BuildPityBar() {
    _orreryPityBar = _orrerySafeRoot.Add("PityBar")
                         .Place({0.9f, 0.72f}, kPityCardSize)
                         .Sliced(kSquareBg, Color::Hex(0x131A2F, 0xFC / 255.0f));
    _orreryPityBar.Add("GoldBorder").Stretch().Sliced(kSquareBorder, Color::Hex(0xE0B652, 0xEB / 255.0f));
    _orreryPityBar.Add("PityHalo")
        .Centered(kPityCardSize - Vec2{20, 28})
        .Image(kOvalGlow, Color::Hex(0xFFB833, 0x24 / 255.0f));
    _pityLabel = _orreryPityBar.Add("Label")
                     .Place({0.5f, 1}, {212, 32}, {0, -26})
                     .Text("", Sized(Title(kCardTextSize, true), kCardTextSize));
    Effects(GoldGradient(_pityLabel), Color::Hex(0x140514, 0.92f), true);
    _orreryPityBar.Add("PityTitleRule").Place({0.5f, 1}, {160, 2}, {0, -48}).Image(Color::Hex(0xFFC74C, 0x94 / 255.0f));
    _orreryPityCountText = _orreryPityBar.Add("PityCount")
                               .Place({0.5f, 1}, {204, 54}, {0, -80})
                               .Text("", Sized(Readable(36, true), 24, Color::Hex(0xFFDB61)));
    Effects(_orreryPityCountText, Color::Hex(0x140505, 0.86f), false);
    TextStyle detail = Sized(Readable(kCardTextSize), kCardTextSize, Color::Hex(0xFFE8A8, 0.98f));
    // The detail may run to four rows in its 112-high box. The negative line spacing pulls the
    // rows together, and the minimum equal to the size keeps them from shrinking.
    detail.wrap = true;
    detail.maxLines = 4;
    detail.lineSpacing = -8;
    _pityDetailText = _orreryPityBar.Add("Detail").Place({0.5f, 1}, {216, 112}, {0, -168}).Text("", detail);
    const Widget track = Track(_orreryPityBar, "Track", {0.5f, 0}, {196, 12}, {0, 18});
    _pityFill = Fill(track, 8, 6, RouletteReveal::RarityColor(Rarity::Legendary));
    // Matches the track built above: 196 wide less an inset of 8 at both ends leaves 180 for a
    // full bar.
    _pityFillMaxWidth = 180;
}

void RouletteController::BuildOrreryWeeklyRosterCard() {
    _orreryWeeklyRosterCard = _orrerySafeRoot.Add("OrreryWeeklyRosterCard")
                                  .Place({0.88f, 0.48f}, kRosterCardSize)
                                  .Sliced(kPanelFrame, Color::Hex(0xD1E6FF, 0xFA / 255.0f));
    _orreryWeeklyRosterCard.Add("RosterHalo")
        .Centered(kRosterCardSize - Vec2{16, 16})
        .Image(kFrameGlow, Color::Hex(0x52A3FF, 0x24 / 255.0f))
        .ToBack();
    const Widget title = _orreryWeeklyRosterCard.Add("RosterTitle")
                             .Place({0.5f, 1}, {212, 32}, {0, -26})
                             .Text("WEEKLY ROSTER", Sized(Readable(kCardTextSize, true), kCardTextSize));
    Effects(GoldGradient(title), Color::Hex(0x000000, 0.82f), false);
    _orreryWeeklyRosterCard.Add("RosterRule")
        .Place({0.5f, 1}, {160, 2}, {0, -48})
        .Image(Color::Hex(0x70BFFF, 0x8C / 255.0f));
    _orreryRotationNameText = _orreryWeeklyRosterCard.Add("RotationName")
                                  .Place({0.5f, 1}, {216, 56}, {0, -82})
                                  .Text("", TwoRows(Readable(kCardTextSize), Color::Hex(0xE3F0FF)));
    _orreryRotationWeekText = _orreryWeeklyRosterCard.Add("RotationWeek")
                                  .Place({0.5f, 1}, {216, 56}, {0, -140})
                                  .Text("", TwoRows(Readable(kCardTextSize), Color::Hex(0xABC7F0)));
    // This row is measured from the bottom edge, while the name and the week are measured from the
    // top. A taller card therefore opens a gap above the countdown.
    _orreryRotationCountdownText = _orreryWeeklyRosterCard.Add("RotationCountdown")
                                       .Place({0.5f, 0}, {216, 56}, {0, 40})
                                       .Text("", TwoRows(Readable(kCardTextSize), Color::Hex(0xFFD961)));
    // Has to come last: the name, week and countdown were created empty, and their handles must be
    // assigned before the card can be filled.
    RefreshOrreryWeeklyRosterCard();
}

void RouletteController::BuildOrreryInfoPanel() {
    // Added before the panel so that it lies behind it. Both share one anchor, and the glow is 90
    // larger each way, so 45 shows past every edge. Move one and the other has to follow.
    _orreryInfoPanelGlow = _orrerySafeRoot.Add("OrreryInfoPanelGlow")
                               .Place({0.175f, 0.49f}, {690, 930})
                               .Image(kCircleGlow, Color::Hex(0x401485, 0x38 / 255.0f));
    const Widget panel = _orreryInfoPanel = _orrerySafeRoot.Add("OrreryInfoPanel")
                                                .Place({0.175f, 0.49f}, {600, 840})
                                                .Sliced(kPanelFrame, Color::Hex(0xEBF5FF, 0xFC / 255.0f));
    // The three sections share the panel's 840 height by fixed offsets from its top: the contract
    // ends at its separator at 226, the focus hero at 462, and the rates take the rest. Making one
    // section taller means shifting the offsets of those below it.
    BuildOrreryContract(panel);
    BuildOrreryFocus(panel);
    BuildOrreryRates(panel);
    // The order matters: the hero list is rebuilt first, then a default is picked, and the panel
    // is refreshed last. All of it waits for the builders above, which assign the widgets.
    RebuildFocusHeroes();
    EnsureDefaultFocusSelection();
    RefreshFocusPanel();
}

// The founding contract: Ignaris's portrait, the promise and the progress of the current cycle.
void RouletteController::BuildOrreryContract(const Widget& panel) {
    TextStyle founding = Sized(Title(28, true), 25);
    founding.spacing = 1.2f;
    Effects(GoldGradient(
                panel.Add("FoundingTitle").Place({0.5f, 1}, {390, 54}, {0, -37}).Text("IGNARIS CONTRACT", founding)),
            Color::Hex(0x000000, 0.88f), true);
    panel.Add("FoundingGlow")
        .Place({0.5f, 1}, {162, 162}, {-145, -132})
        .Image(kCircleGlow, Color::Hex(0xFF5C1F, 0x61 / 255.0f));
    panel.Add("FoundingPortraitBack")
        .Place({0.5f, 1}, {132, 132}, {-145, -132})
        .Image(kItemFrameBg, Color::Hex(0x1F0F1C));
    // The clip window is 112 square and the portrait inside it 158 by 180, so 23 is cut from the
    // left and right and 34 from the top and bottom. This crops the picture to its middle.
    const Widget viewport = panel.Add("FoundingPortraitViewport").Place({0.5f, 1}, {112, 112}, {-145, -132}).Clip();
    // Starts fully transparent, because an image with a white tint and no picture yet would show
    // as a white block in the frame.
    _orreryContractPortrait = viewport.Add("IgnarisPortrait").Centered({158, 180}).Image(Color{1, 1, 1, 0});
    // Added after the viewport so that the border is drawn over the portrait's cut edges.
    panel.Add("FoundingPortraitFrame").Place({0.5f, 1}, {140, 140}, {-145, -132}).Sliced(kItemBorderBlue);
    panel.Add("FoundingHeroName")
        .Place({0.5f, 1}, {300, 34}, {100, -92})
        .Text("IGNARIS", Sized(Title(28, true), 23, Color::Hex(0xFFC25C)));
    _orreryContractPromiseText =
        panel.Add("FoundingPromise")
            .Place({0.5f, 1}, {300, 30}, {100, -134})
            .Text("90 SHARDS EVERY 60 PULLS", Sized(Readable(19, true), 14, Color::Hex(0xD6D1ED, 0.98f)));
    _orreryContractProgressText =
        panel.Add("FoundingProgress").Place({0.5f, 1}, {300, 28}, {100, -168}).Text("", Sized(Readable(20), 18));
    const Widget contractTrack = Track(panel, "FoundingTrack", {0.5f, 1}, {290, 16}, {100, -196});
    _orreryContractFill = Fill(contractTrack, 10, 10, Color::Hex(0xFF7A1F));
    // The 290-wide track less an inset of 10 at both ends.
    _orreryContractFillMaxWidth = 270;
    panel.Add("FoundingSeparator").Place({0.5f, 1}, {500, 2}, {0, -226}).Image(kPanelRule);
}

// The focus hero between its arrows, the reward it promises and the progress towards it.
void RouletteController::BuildOrreryFocus(const Widget& panel) {
    TextStyle focusTitle = Title(29);
    focusTitle.spacing = 1.2f;
    GoldGradient(panel.Add("Title").Place({0.5f, 1}, {440, 38}, {0, -250}).Text("FOCUS HERO", focusTitle));
    BuildOrreryFocusPortrait(panel);
    _focusHeroText =
        panel.Add("HeroName").Place({0.5f, 1}, {300, 38}, {104, -302}).Text("", Sized(Title(28, true), 22));
    // Sized sets the overflow to an ellipsis, so the switch to Truncate has to come after it. The
    // text wraps within a 46-high box and may shrink from 20 to 17 before it is cut.
    TextStyle reward = Sized(Readable(20), 17, Color::Hex(0xEBE0B8, 0.98f));
    reward.wrap = true;
    reward.lineSpacing = -2;
    reward.overflow = TextOverflow::Truncate;
    _focusRewardText = panel.Add("Reward").Place({0.5f, 1}, {300, 46}, {104, -348}).Text("", reward);
    _focusProgressText =
        panel.Add("Progress").Place({0.5f, 1}, {300, 28}, {104, -398}).Text("", Sized(Readable(20), 18));
    // The track is kept as well as its fill, so the whole bar can be reached later; the contract's
    // bar keeps just its fill.
    _focusProgressTrack = Track(panel, "ProgressTrack", {0.5f, 1}, {300, 16}, {104, -426});
    _focusProgressFill = Fill(_focusProgressTrack, 10, 10, RouletteReveal::RarityColor(Rarity::Epic));
    // The 300-wide track less an inset of 10 at both ends.
    _focusProgressFillMaxWidth = 280;
    panel.Add("ContractSeparator").Place({0.5f, 1}, {500, 2}, {0, -462}).Image(kPanelRule);
}

void RouletteController::BuildOrreryFocusPortrait(const Widget& panel) {
    const Widget glow = panel.Add("FocusPortraitGlow")
                            .Place({0.5f, 1}, {164, 164}, {-150, -352})
                            .Image(kCircleGlow, Color::Hex(0x9E40FF, 0x6B / 255.0f));
    const Widget back = panel.Add("FocusPortraitBack")
                            .Place({0.5f, 1}, {134, 134}, {-150, -352})
                            .Image(kItemFrameBg, Color::Hex(0x141226));
    const Widget focusViewport = panel.Add("FocusPortraitViewport").Place({0.5f, 1}, {112, 112}, {-150, -352}).Clip();
    _focusPortrait = focusViewport.Add("FocusPortrait").Centered({178, 208}).Image(Color{1, 1, 1, 0});
    const Widget frame =
        panel.Add("FocusPortraitFrame").Place({0.5f, 1}, {142, 142}, {-150, -352}).Sliced(kItemBorderWhite);
    // These pieces are siblings under the panel with no parent of their own, so they are gathered
    // here to be handled as one. The portrait is not listed because it is a child of the viewport.
    // A new piece of the frame belongs in this list too.
    _focusPortraitParts = {glow, back, focusViewport, frame};
    // The arrows stand 102 to either side of the portrait's centre at -150. Their 76-wide tap
    // areas reach slightly over the frame, and being added after it they lie on top.
    _focusPreviousButton = BuildOrreryFocusArrow(panel, "PreviousFocus", -252, "‹", -1);
    _focusNextButton = BuildOrreryFocusArrow(panel, "NextFocus", -48, "›", 1);
}

// The odds of each rarity for the next pull, and what a pull's shards may be.
void RouletteController::BuildOrreryRates(const Widget& panel) {
    GoldGradient(
        panel.Add("RatesTitle").Place({0.5f, 1}, {460, 38}, {0, -484}).Text("DROP RATES • NEXT PULL", Title(27)));
    // The last argument is the distance from the panel's top to the middle of the row. Rows are 38
    // high and 44 apart, which leaves 6 between them. Rarity::Common gets no row.
    _uncommonOddsText = BuildOrreryRarityRow(panel, Rarity::Uncommon, 552);
    _rareOddsText = BuildOrreryRarityRow(panel, Rarity::Rare, 596);
    _epicOddsText = BuildOrreryRarityRow(panel, Rarity::Epic, 640);
    _legendaryOddsText = BuildOrreryRarityRow(panel, Rarity::Legendary, 684);
    const Widget plate = panel.Add("ShardsPlate")
                             .Place({0.5f, 0}, {500, 88}, {0, 52})
                             .Sliced(kCardGradient, Color::Hex(0x121A30, 0xFA / 255.0f));
    // As with the focus reward, Truncate must be set after Sized, which would otherwise put the
    // ellipsis back.
    TextStyle shards = Sized(Readable(18), 16, Color::Hex(0xEBF0FF, 0xF5 / 255.0f));
    shards.wrap = true;
    shards.lineSpacing = -2;
    shards.overflow = TextOverflow::Truncate;
    _shardOddsText =
        plate.Add("ShardsText").Stretch({14, 5, 14, 5}).Text(RouletteScreenTexts::ShardDisclosure(), shards);
    _shardOddsText.Shadow(Color::Hex(0x000000, 0xC7 / 255.0f));
}

Widget RouletteController::BuildOrreryRarityRow(const Widget& parent, Rarity rarity, float offset) {
    // The rarity's name serves twice: as a suffix that keeps the widget names of the rows
    // distinct, and in capitals as the visible label.
    const std::string label(ToString(rarity));
    const Color color = RouletteReveal::RarityColor(rarity);
    const float alpha = rarity == Rarity::Legendary ? 0.52f : 0.38f;
    // Added before the row so that it shines from behind it: 518 by 56 around a row of 500 by 38
    // leaves 9 showing on every side. The 420 is half of the panel's 840 height and turns a
    // distance from the top into an offset from the centre, so 684 becomes -264. It must change if
    // the panel's height does.
    if (rarity == Rarity::Legendary)
        parent.Add("LegendaryGlow")
            .Centered({518, 56}, {0, 420 - offset})
            .Sliced(kFrameGlow, Color::Hex(0xFFCC66, 0x47 / 255.0f));
    const Widget row = parent.Add("RarityRow_" + label)
                           .Centered({500, 38}, {0, 420 - offset})
                           .Sliced(kCardGradient, RouletteReveal::RarityPanelColor(rarity, alpha));
    const Widget socket = row.Add("RaritySocket_" + label)
                              .Place({0, 0.5f}, {32, 32}, {24, 0})
                              .Image(kDiamondPlate, Color::Hex(0x171429, 0.95f));
    // A small square turned by 45 degrees makes the gem's diamond shape, and the white one up and
    // to the left is its highlight.
    socket.Add("Gem").Centered({13, 13}).Image(color).Rotation(45);
    socket.Add("GemHi").Centered({5, 5}, {-2, 2}).Image(Color::Hex(0xFFFFFF, 0.65f)).Rotation(45);
    TextStyle name = Readable(22, true, Align::Left);
    name.spacing = 1;
    name.color = Color::Hex(0xEDF2FF, 0.98f);
    row.Add("RarityName_" + label)
        .Place({0, 0.5f}, {240, 32}, {170, 0})
        .Text(ToUpper(label), name)
        .Shadow(Color::Hex(0x000000, 0.68f));
    TextStyle percent = Readable(26, true, Align::Right);
    // Lifts every channel towards white so that a dark rarity colour stays legible: a channel of 0
    // becomes 0.45, 0.2 becomes 0.56, and 1 stays 1.
    percent.color = {0.45f + 0.55f * color.r, 0.45f + 0.55f * color.g, 0.45f + 0.55f * color.b, 1};
    // Returns the percentage's own widget, not the row, so that the caller can rewrite the number.
    // It starts at the rarity's base odds.
    return row.Add("RarityPercent_" + label)
        .Place({1, 0.5f}, {112, 38}, {-66, 0})
        .Text(RouletteScreenTexts::Pct(RouletteManager::BaseOddsFor(rarity)), percent)
        .Shadow(Color::Hex(0x000000, 0.7f));
}

Widget RouletteController::BuildOrreryFocusArrow(const Widget& parent, const std::string& name, float x,
                                                 const std::string& glyph, int direction) {
    // The tap area is 76 square around a plate of 46 by 60, which makes the arrow easier to hit.
    // Its image is all but transparent, so the player sees just the plate.
    const Widget button =
        parent.Add(name).Place({0.5f, 1}, {76, 76}, {x, -352}).Image(Color{1, 1, 1, 0.001f}).CatchTaps();
    const Widget plate = button.Add("Plate").Centered({46, 60}).Sliced(kButtonRectBluegray);
    plate.Add("Arrow").Stretch().Text(glyph, Title(36, true));
    // The direction is captured by value because the handler outlives this call. The tint of the
    // button's states goes to the plate, since on the nearly transparent button it could not be
    // seen.
    return button.Button(this, [this, direction] { CycleFocusHero(direction); }).TintTarget(plate);
}

void RouletteController::BuildOrreryChips() {
    // Both chips share the info panel's horizontal anchor of 0.175 and stand kChipOffsetX to its
    // left and right, so they stay centred under the panel at any screen width.
    _orrerySigilChip = _orrerySafeRoot.Add("OrrerySigilChip")
                           .Place({0.175f, 0}, kChipSize, {-kChipOffsetX, 52})
                           .Sliced(kCardGradient, Color::Hex(0x161129, 0.98f));
    _orrerySigilChip.Add("Rim").Stretch(2).Sliced(kGoldDecoRim, Color::Hex(0xF2AD4C, 0xC2 / 255.0f));
    _orrerySigilChip.Add("SigilIcon").Place({0, 0.5f}, {60, 60}, {44, 0}).Icon(kSigilIcon);
    // The left margin of 74 is where the icon ends: 60 wide around a centre at 44.
    _orrerySigilText = _orrerySigilChip.Add("SigilBalance")
                           .Stretch({74, 6, 8, 6})
                           .Text("", TwoRows(Readable(kCardTextSize, true, Align::Left), Color::Hex(0xF2E8FF)));

    // Unlike the sigil chip, this one is a button and opens the essence shop.
    _orreryEssenceChip = _orrerySafeRoot.Add("OrreryEssenceChip")
                             .Place({0.175f, 0}, kChipSize, {kChipOffsetX, 52})
                             .Sliced(kCardGradient, Color::Hex(0x092133, 0.98f))
                             .Button(this, &RouletteController::OpenOrreryEssenceShop);
    _orreryEssenceChip.Add("Rim").Stretch(2).Sliced(kGoldDecoRim, Color::Hex(0x66E6FF, 0xD1 / 255.0f));
    _orreryEssenceChip.Add("EssenceIcon").Place({0, 0.5f}, {52, 52}, {39, 0}).Icon(kGemIcon, Color::Hex(0xA6F2FF));
    // Wraps like TwoRows but sets no limit on the rows and packs them less tightly.
    TextStyle essence = Sized(Readable(kCardTextSize, true, Align::Left), kCardTextSize, kWhite);
    essence.wrap = true;
    essence.lineSpacing = -4;
    _orreryEssenceText = _orreryEssenceChip.Add("EssenceBalance").Stretch({72, 7, 8, 7}).Text("", essence);
}

void RouletteController::BuildTopChrome() {
    // The bar gets its title and the handlers for going back and going home; both call into this
    // controller, which is passed as their owner.
    _topBar = TopBar::Add(_orrerySafeRoot, "Hero Shards", this, [this] { Close(); }, [this] { GoHome(); });
    // Without the bar the error is logged and the method ends early, so none of the handles below
    // is assigned and the rest of the screen is built without them.
    if (!_topBar) {
        Log::Error("[Roulette] Shared top bar prefab missing at Assets/Quorvane/GameModesPro/Prefabs/QV_TopBar.prefab");
        return;
    }
    // Brought to the front so that the panels do not cover its buttons.
    _topBar.Named("TopBar").ToFront();
    _topBar.Find("Shade").Hidden();
    // This screen shows energy, gems and gold, so the other two counters are hidden. The paths
    // here and below are the names of the prefab's children, and renaming one there must be
    // matched here.
    for (const char* hidden : {"ResourceBar/Key", "ResourceBar/PvP"}) _topBar.Find(hidden).Hidden();
    _topBarBackT = _topBar.Find("Button_Back");
    _energyText = _topBar.Find("ResourceBar/Energy/Text");
    _gemText = _topBar.Find("ResourceBar/Gem/Text");
    _goldText = _topBar.Find("ResourceBar/Coin/Text");
}

}  // namespace qv
