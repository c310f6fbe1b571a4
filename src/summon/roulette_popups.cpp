// The two popups over the Orrery: the reward card on which a spin's rewards are revealed, and the essence exchange.
#include "engine/ui/ui.h"
#include "summon/roulette_controller.h"
#include "summon/roulette_style.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

using namespace RouletteStyle;

// Offsets from the middle of the card's top edge, so y runs downward as it gets more negative.
// They surround the portrait, which is centred at (0, -252), and stay inside the card's half width
// of 305. BuildResultSparkles walks all twelve, so its loop and this size must agree.
constexpr std::array<Vec2, 12> kSparklePositions{{{-210, -170},
                                                  {212, -178},
                                                  {-166, -286},
                                                  {174, -304},
                                                  {-82, -130},
                                                  {96, -126},
                                                  {-238, -380},
                                                  {238, -390},
                                                  {-34, -366},
                                                  {42, -392},
                                                  {-250, -74},
                                                  {250, -86}}};

// Positions are measured from the middle of the parent's top edge, with negative y going down. A
// card that grows taller therefore keeps these parts at the same distance from its top.
Widget FromTop(const Widget& parent, const std::string& name, Vec2 size, Vec2 position) {
    return parent.Add(name).Place({0.5f, 1}, size, position);
}

}  // namespace

// The whole backdrop is one button, so a tap anywhere advances the reveal. The order of the build
// calls is also the drawing order, except for the burst, which BuildResultRevealLight moves back
// by index. The popup is hidden at the end, once its parts exist.
void RouletteController::BuildResultPopup() {
    _resultPanel = _root.Add("ResultPopup")
                       .Stretch()
                       .Image(Color::Hex(0x040306, 0xAD / 255.0f))
                       .CatchTaps()
                       .Button(this, &RouletteController::AdvanceResultReveal)
                       .NoFeedback();
    const Widget card = _resultCard =
        _resultPanel.Add("RewardCard").Centered({610, 650}).Sliced(kPanelInset, Color::Hex(0x110E21, 0xFA / 255.0f));
    BuildResultCardHeader(card);
    BuildResultHeroStage(card);
    BuildResultSparkles(card);
    BuildResultRevealLight(card);
    _resultRarityText = FromTop(card, "Rarity", {460, 38}, {0, -405}).Text("", Title(25, true));
    Effects(_resultRarityText, Color::Hex(0x000000, 0.85f), true);
    _resultHeroNameText = FromTop(card, "HeroName", {520, 54}, {0, -452}).Text("", Title(42, true));
    Effects(_resultHeroNameText, Color::Hex(0x0A030F, 0.95f), true);
    BuildResultShardPlate(card);
    TextStyle tap = Body(18, true);
    tap.color = Color::Hex(0xBDADEB);
    _resultTapText = card.Add("Tap").Place({0.5f, 0}, {440, 30}, {0, 40}).Text("tap to continue", tap);
    // Added to the panel after the card, so it covers the card and the backdrop alike. It starts
    // with an alpha of 0 and shows nothing until something raises it.
    _resultFlash = _resultPanel.Add("RevealFlash").Stretch().Image(Color{1, 1, 1, 0});
    _resultPanel.Active(false);
}

// The card's fill and glows, its title over a rule between two diamonds, and the badge under it.
void RouletteController::BuildResultCardHeader(const Widget& card) {
    // An inset of 14 on each side leaves the 610 by 650 card a fill of 582 by 622, with the card's
    // own border showing around it. The fill and the bottom glow must stay the first two children,
    // because the burst is placed by counting them.
    _resultCardFill = card.Add("CardFill").Stretch(14).Image(Color::Hex(0x06050D, 0xF5 / 255.0f));
    _resultBottomGlow = card.Add("BottomGlow")
                            .Place({0.5f, 0}, {420, 90}, {0, 92})
                            .Image(kOvalGlow, Color::Hex(0x6647FF, 0x1F / 255.0f));
    _resultTopGlow =
        FromTop(card, "TopGlow", {520, 90}, {0, -70}).Image(kOvalGlow, Color::Hex(0xFFCC3D, 0x2E / 255.0f));
    _resultTitleText = FromTop(card, "Title", {520, 44}, {0, -56}).Text("HERO SHARDS", Title(31, true));
    Effects(_resultTitleText, Color::Hex(0x140514, 0.95f), true);
    FromTop(card, "TitleRule", {212, 2}, {0, -90}).Image(Color::Hex(0xD9B86B, 0x73 / 255.0f));
    // The rule is 212 wide and ends at 106 on either side, so a diamond at 122 has its centre 16
    // beyond the end. Each is an 8 by 8 square turned by 45 degrees.
    for (const float x : {-122.0f, 122.0f})
        FromTop(card, "TitleRuleDiamond", {8, 8}, {x, -90}).Image(Color::Hex(0xE6C273, 0.8f)).Rotation(45);
    // As wide as the title: the essence summary's badge is the longest.
    _resultBadgeText = FromTop(card, "Badge", {520, 34}, {0, -104}).Text("", Body(20, true));
    _resultBadgeText.Shadow(Color::Hex(0x000000, 0xB8 / 255.0f));
}

// The glow and rays behind the portrait, its pulse ring, and the portrait in its frame.
void RouletteController::BuildResultHeroStage(const Widget& card) {
    _resultGlow =
        FromTop(card, "ResultGlow", {360, 360}, {0, -250}).Image(kCircleGlow, Color::Hex(0xFFBD33, 0x57 / 255.0f));
    // The three rays and the pulse ring are placed at full size but with an alpha of 0, so the
    // stage shows just the glow and the portrait's frame until they are lit. The side rays lean 23
    // degrees in opposite directions.
    _resultRays[0] =
        FromTop(card, "RayLeft", {78, 390}, {-118, -254}).Image(kOvalGlow, Color::Hex(0xFFDB59, 0)).Rotation(23);
    _resultRays[1] =
        FromTop(card, "RayRight", {78, 390}, {118, -254}).Image(kOvalGlow, Color::Hex(0xFFDB59, 0)).Rotation(-23);
    _resultRays[2] = FromTop(card, "RayCenter", {64, 410}, {0, -254}).Image(kOvalGlow, Color::Hex(0xFFDB59, 0));
    _resultPulseRing =
        FromTop(card, "HeroPulseRing", {306, 306}, {0, -252}).Image(kCircleWhiteBorder, Color::Hex(0xFFDB52, 0));
    _resultPortraitBack =
        FromTop(card, "PortraitBack", {240, 240}, {0, -252}).Image(kItemFrameBg, Color::Hex(0x1A1729, 0.96f));
    // The frame is 8 units larger than the 240 back, which leaves 4 on each side, and the portrait
    // added after it is 196, which leaves 26 between its edge and the frame's.
    _resultPortraitFrame =
        FromTop(card, "PortraitFrame", {248, 248}, {0, -252}).Sliced(kItemBorderYellow, Color::Hex(0xFFFFFF, 0.98f));
    _resultPortrait = FromTop(card, "Portrait", {196, 196}, {0, -252}).Image(Color{1, 1, 1, 0});
    // A portrait that is not square is fitted inside the 196 box instead of being stretched to
    // fill it.
    _resultPortrait.With<qv::Image>().SetPreserveAspect(true);
}

void RouletteController::BuildResultSparkles(const Widget& card) {
    // Both lists are emptied first and then filled in step, so index i names the same sparkle in
    // each. The base positions keep the resting place to measure from when a sparkle is moved.
    _resultSparkles.clear();
    _resultSparkleBasePositions.clear();
    for (int i = 0; i < 12; ++i) {
        // The sizes cycle through 24, 32 and 40, so neighbours in the list differ: sparkle 0 is
        // 24, sparkle 2 is 40 and sparkle 3 is 24 again.
        const float size = 24.0f + 8 * (i % 3);
        _resultSparkles.push_back(FromTop(card, "Sparkle_" + std::to_string(i), {size, size}, kSparklePositions[i])
                                      .Image(kCircleGlow, Color::Hex(0xFFEB6B, 0)));
        _resultSparkleBasePositions.push_back(kSparklePositions[i]);
    }
}

// The shine that sweeps the card, and the burst and shockwave of the reveal, the burst behind the glows.
void RouletteController::BuildResultRevealLight(const Widget& card) {
    // Rests at the card's left edge, its centre 25 units outside the half width of 305, with an
    // alpha of 0. At 700 it is taller than the 650 card, so that it still spans the card when
    // tilted.
    _resultShine =
        card.Add("ShineSweep").Centered({110, 700}, {-330, -6}).Rotation(-18).Image(kOvalGlow, Color::Hex(0xFFF5B8, 0));
    _resultBurst = FromTop(card, "RevealBurst", {600, 600}, {0, -252}).Image(kCircleGlow, Color::Hex(0xFFD65C, 0));
    // The header put the fill at index 0 and the bottom glow at 1, so index 2 slips the burst over
    // those two and under the top glow, the title and the portrait. This holds only if
    // BuildResultCardHeader has run before.
    _resultBurst->SetSiblingIndex(2);
    _resultShockwave =
        FromTop(card, "RevealShockwave", {300, 300}, {0, -252}).Image(kCircleWhiteBorder, Color::Hex(0xFFF099, 0));
}

// The plate of the shards won: the hero's icon on its disc and the count beside it.
void RouletteController::BuildResultShardPlate(const Widget& card) {
    _resultShardGlow =
        FromTop(card, "ShardGlow", {470, 108}, {0, -531}).Image(kOvalGlow, Color::Hex(0xFFC740, 0x38 / 255.0f));
    _resultShardPlate = FromTop(card, "ShardRewardPlate", {438, 96}, {0, -530})
                            .Sliced(kPanelInset, Color::Hex(0x130F21, 0xF5 / 255.0f));
    _resultShardIconBack = _resultShardPlate.Add("ShardHeroBack")
                               .Centered({60, 60})
                               .Image(kCircleWhiteBg, Color::Hex(0x292642, 0xF5 / 255.0f));
    _resultShardIcon = _resultShardPlate.Add("ShardHeroIcon").Centered({44, 44}).Icon(Sprite());
    TextStyle shards = Body(23, true);
    shards.lineSpacing = -7;
    // A converted reward's source line is the longest: it takes two lines rather than shrink out of reading.
    shards.minSize = 14;
    shards.wrap = true;
    // The box of 86 stays within the plate's height of 96, and the tightened line spacing above
    // helps two lines fit into it.
    _resultShardText = _resultShardPlate.Add("Shards").Centered({318, 86}, {58, 0}).Text("", shards);
    Effects(_resultShardText, Color::Hex(0x000000, 0.8f), true);
}

// Builds the exchange once and leaves it hidden. The backdrop closes it on a tap, and the row
// widgets are kept in lists by slot so that a refresh can rewrite them without building the popup
// again.
void RouletteController::BuildOrreryEssencePopup() {
    _orreryEssencePopup = _root.Add("OrreryEssenceExchangePopup")
                              .Stretch()
                              .Image(Color::Hex(0x010206, 0xEB / 255.0f))
                              .CatchTaps()
                              .Button(this, &RouletteController::CloseOrreryEssenceShop)
                              .NoFeedback();
    // The exchange has an entry of its own for the back key, which closes this popup, apart from
    // the one on _root that closes the Orrery.
    BackKey::Join(_orreryEssencePopup, [this] { CloseOrreryEssenceShop(); });
    // The game's one frame, its title on the purple ribbon.
    const Widget card = PopupFrame::Dress(_orreryEssencePopup.Add("ExchangeCard").Centered({700, 850}))
                            .Button(this, [] {})
                            .NoFeedback();
    PopupFrame::TitleBand(card, "ORRERY ESSENCE EXCHANGE", 580);
    _orreryEssencePopupBalance = FromTop(card, "Balance", {560, 40}, {0, -126}).Text("", Readable(26, true));
    TextStyle explanation = Readable(18, true);
    explanation.color = Color::Hex(0xC2DBF5);
    explanation.wrap = true;
    FromTop(card, "Explanation", {580, 66}, {0, -178})
        .Text("EXCESS ORRERY HERO SHARDS CONVERT 1:1\nESSENCE NEVER EXPIRES • FOCUS PROGRESS STAYS BANKED",
              explanation);
    // The slot number is the link between the offers, their labels, their buttons and
    // ExchangeOrreryEssenceAtSlot. The two widget lists are cleared before they are filled so that
    // their indexes start from slot 0.
    _orreryEssenceOffers = RouletteManager::BuildEssenceCatalog();
    _orreryEssenceOfferLabels.clear();
    _orreryEssenceOfferButtons.clear();
    for (int slot = 0; slot < 5; ++slot) {
        const Widget row =
            FromTop(card, "Offer_" + std::to_string(slot), {586, 84}, {0, -270 - 102.0f * slot})
                .Sliced(kCardGradient, slot == 4 ? Color::Hex(0x331A4C, 0.98f) : Color::Hex(0x0E1829, 0.98f));
        _orreryEssenceOfferLabels.push_back(
            row.Add("Reward").Stretch({22, 8, 190, 8}).Text("", Readable(22, true, Align::Left)));
        _orreryEssenceOfferButtons.push_back(row.Add("Exchange")
                                                 .Place({1, 0.5f}, {166, 60}, {-94, 0})
                                                 .Sliced(kButtonRectYellow)
                                                 .Button(this, [this, slot] { ExchangeOrreryEssenceAtSlot(slot); })
                                                 .Label("EXCHANGE", [] {
                                                     TextStyle label = Title(17, true);
                                                     label.color = Color::Hex(0x4C2105);
                                                     return label;
                                                 }()));
    }
    TextStyle status = Readable(18, true);
    status.color = Color::Hex(0xB8D1F2);
    _orreryEssenceStatusText = card.Add("Status").Place({0.5f, 0}, {570, 38}, {0, 45}).Text("", status);
    PopupFrame::CloseButton(card, [this] { CloseOrreryEssenceShop(); }, 72, 24);
    // Runs after the lists and the status text are made, since the rows were created with blank
    // labels and get their words from this refresh.
    RefreshOrreryEssenceCatalogUi();
    _orreryEssencePopup.Active(false);
}

}  // namespace qv
