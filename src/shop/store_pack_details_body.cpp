// The popup's body: a single column under the title, or for many rewards a scrolling disclosure above a fixed footer.
#include <algorithm>

#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "shop/store_pack_details_popup.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

using namespace StorePackDisclosure;

constexpr Color kAssuranceColor{0.78f, 0.73f, 0.89f, 1};
constexpr Color kFallbackGreen{0.18f, 0.66f, 0.26f, 1};

// The text shrinks from `size` down to `minSize` to stay on its one line, and is cut with an
// ellipsis if that is not enough: SingleLine(19, 13, ...) ranges from 19 to 13.
TextStyle SingleLine(float size, float minSize, Color color, float spacing) {
    return {.size = size,
            .bold = true,
            .color = color,
            .minSize = minSize,
            .maxSize = size,
            .wrap = false,
            .overflow = TextOverflow::Ellipsis,
            .maxLines = 1,
            .spacing = spacing};
}

// A gem price needs both the gem type and an amount above 0; everything else shows the item's
// ready-made price string.
std::string PriceText(const ShopItemData& item) {
    if (item.priceType == ShopPriceType::Gems && item.priceGems > 0) return Grouped(item.priceGems) + " GEMS";
    return item.priceUsdDisplay;
}

}  // namespace

using Popup = StorePackDetailsPopup;

// Everything sits in one column, so the order of these calls is the order on screen.
void Popup::BuildSingleColumn(const std::vector<RewardEntry>& entries) {
    const Widget content =
        _panelRect.Add("Content")
            .Stretch({54, 100, 54, 32})
            .Column(
                {.spacing = 8, .align = Align::Top, .controlWidth = true, .controlHeight = true, .expandWidth = true});
    if (_progression)
        BuildProgressionArtwork(content);
    else
        BuildPackArtwork(content);
    BuildSectionHeader(content);
    BuildRewardsGrid(content, entries);
    // The one child here with flexible height: it takes up what the rewards leave free and so
    // pushes the assurance and the buttons to the bottom.
    content.Add("Spacer").Flexible({-1, 1});
    BuildAssurance(content).MinSize({-1, _progression ? 44.f : 32.f});
    BuildButtons(content);
}

// The header and the rewards scroll, while the assurance and the buttons hang on the panel itself
// and stay in view. The bands are fixed numbers that must be changed together: measured from the
// panel's bottom, the buttons take 20 to 106, the assurance 112 to 158, and the scroll begins at
// 166.
void Popup::BuildDisclosure(const std::vector<RewardEntry>& entries) {
    const Widget scroll = _panelRect.Add("DisclosureScroll").Stretch({54, 100, 54, 166});
    const Widget content =
        scroll.ScrollContent({.elastic = false, .inertia = true, .deceleration = 0.135f, .sensitivity = 42})
            .Column({.spacing = 8,
                     .align = Align::Top,
                     .padding = {0, 0, 0, 10},
                     .controlWidth = true,
                     .controlHeight = true,
                     .expandWidth = true})
            .FitHeight();
    content->SetName("DisclosureContent");
    // At this alpha the image is practically invisible, yet it gives the viewport a graphic of its
    // own.
    scroll["Viewport"].Image(kBlack.WithAlpha(0.001f));
    BuildSectionHeader(content);
    BuildRewardsGrid(content, entries);
    BuildAssurance(_panelRect).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Offsets({54, 112}, {-54, 158});
    BuildButtons(_panelRect).Anchors({0, 0}, {1, 0}).Offsets({54, 20}, {-54, 106});
}

void Popup::BuildPackArtwork(const Widget& content) const {
    const Widget art = content.Add("PackArtwork").MinSize({-1, 142}).Preferred({-1, 142});
    art.Add("Glow").Centered({440, 142}).Image(PathGlowOval, {1, 0.67f, 0.23f, 0.45f});
    const Widget artwork = art.Add("Artwork").Centered({270, 132});
    // The node is already added, so a pack without an icon keeps a hidden "Artwork" and the row
    // keeps its height.
    if (_item->icon.empty()) return (void)artwork.Hidden();
    // Bounds the item's own scale: 2 is drawn at 1.2 and 0.5 at 0.7.
    artwork.Icon(_item->icon).Scale(std::clamp(_item->iconScale, 0.7f, 1.2f));
}

// Up to three of the squad's portraits over a glow, the middle one larger and in front, and the pack's value beneath.
void Popup::BuildProgressionArtwork(const Widget& content) const {
    const Widget art = content.Add("PremiumPackArtwork").MinSize({-1, 138}).Preferred({-1, 138});
    art.Add("SquadGlow").Place({0.5f, 0.57f}, {700, 140}).Image(PathGlowOval, _theme.glow);
    const std::vector<ShopHeroProgressionFloor>& floors = _item->progressionHeroFloors;
    const int count = static_cast<int>(floors.size()), shown = std::min(3, count);
    Widget middle;
    for (int index = 0; index < shown; ++index) {
        const HeroData* hero = FindHeroById(floors[index].heroId);
        std::string portrait = hero ? hero->portrait : std::string();
        // The first slot alone falls back to the pack's icon. A later hero without a portrait is
        // skipped and leaves its place empty, as the positions do not close up.
        if (portrait.empty() && index == 0) portrait = _item->icon;
        if (portrait.empty()) continue;
        // Centres the portraits 148 apart: three stand at -148, 0 and 148, two at -74 and 74. At a
        // scale of 0.94 a 172 wide frame is about 162, so neighbours overlap.
        const float x = count == 1 ? 0 : (index - (shown - 1) / 2.0f) * 148;
        // The index stands in for an empty hero id, so the node names still differ.
        const std::string id = floors[index].heroId.empty() ? std::to_string(index) : floors[index].heroId;
        const Widget frame = art.Add("SquadPortrait_" + id)
                                 .Place({0.5f, 0.58f}, {172, 122}, {x, 0})
                                 .Sliced(RewardBoxUI::FrameSpriteForRarity(hero ? hero->rarity : Rarity::Epic))
                                 .Scale(index == 1 && count >= 3 ? 1.04f : 0.94f);
        frame.Add("Portrait").Stretch({10, 8}).Icon(portrait);
        if (index == 1 && count >= 3) middle = frame;
    }
    // Waits until the loop is over, since the third portrait is added after the middle one and
    // would lie over it. It also has to come before the ribbon is added, which then stays in front
    // of the portrait.
    if (middle) middle.ToFront();
    const Widget ribbon =
        art.Add("ValueRibbon").Bottom({650, 32}).Sliced(PathPanelDeco, Lerp(_theme.banner, _theme.accent, 0.18f));
    const std::string caption = IsBlank(_item->valueText) ? "GUARANTEED SQUAD" : ToUpper(_item->valueText);
    ApplyTitleFont(
        ribbon.Add("Caption").Stretch({22, 3}).Text(caption, SingleLine(19, 13, {1, 0.94f, 0.72f, 1}, 0.6f)));
}

// Both rules have the same flexible width, so they share the space beside the label equally and
// keep it centred.
void Popup::BuildSectionHeader(const Widget& content) const {
    const Widget header =
        content.Add("GuaranteedHeader")
            .MinSize({-1, 38})
            .Row({.spacing = 16, .align = Align::Center, .controlWidth = true, .controlHeight = true});
    const Color rule = _progression ? _theme.accent : Color{0.58f, 0.5f, 0.75f, 0.55f};
    const auto addRule = [&](const char* name) {
        // Caps the opacity at 0.62: the plain header's 0.55 passes unchanged, while an opaque
        // accent is dimmed.
        header.Add(name)
            .Image(rule.WithAlpha(std::min(rule.a, 0.62f)))
            .MinSize({-1, 2})
            .Preferred({-1, 2})
            .Flexible({1, -1});
    };
    addRule("LeftRule");
    const Color color = _progression ? Lerp({1, 0.94f, 0.76f, 1}, _theme.accent, 0.16f) : Color{0.88f, 0.82f, 0.98f, 1};
    const Widget label = header.Add("Label")
                             .MinSize({_progression ? 360.f : 340.f, 30})
                             .Preferred({_progression ? 430.f : 400.f, 30})
                             .Text(_progression ? "GUARANTEED PACK CONTENTS" : "GUARANTEED CONTENTS",
                                   SingleLine(_progression ? 23.f : 24.f, 15, color.WithAlpha(1), 0.7f));
    ApplyTitleFont(label);
    addRule("RightRule");
}

// Takes the cells and the total height from the same layout and count, so the surrounding column,
// which controls its children's heights, reserves room for the rows. Passing different counts to
// the two would break that match.
void Popup::BuildRewardsGrid(const Widget& content, const std::vector<RewardEntry>& entries) const {
    const int count = static_cast<int>(entries.size());
    const RewardGridLayout layout = GridLayoutFor(count, _progression);
    const float height = layout.Height(count);
    const Widget grid = RewardBoxUI::BuildGrid(content, count)
                            .Grid({.cell = {layout.cellWidth, layout.cellHeight},
                                   .spacing = {layout.spacingX, layout.spacingY},
                                   .columns = layout.columns,
                                   .align = Align::Top})
                            .MinSize({-1, height})
                            .Preferred({-1, height});
    for (const RewardEntry& entry : entries) BuildRewardBox(grid, entry);
}

// Returns the text so that the caller can place it: by a minimum height in the column, by anchors
// in the footer.
Widget Popup::BuildAssurance(const Widget& parent) const {
    const Widget text =
        parent.Add("Assurance").Text(AssuranceText(_item), {.size = 20, .bold = true, .color = kAssuranceColor});
    text->GetComponent<Text>()->Edit().spacing = 0.8f;
    ConfigureAssuranceText(text);
    return text;
}

// Expects a widget that carries a Text, as the component is used without a check. The letter
// spacing set by BuildAssurance is left as it is.
void Popup::ConfigureAssuranceText(const Widget& text) {
    ApplyBodyFont(text);
    TextStyle& style = text->GetComponent<Text>()->Edit();
    // Up to two lines, shrinking from 20 to 15 before the ellipsis cuts in.
    style.minSize = 15;
    style.maxSize = 20;
    style.wrap = true;
    style.overflow = TextOverflow::Ellipsis;
    style.maxLines = 2;
    style.lineSpacing = -2;
}

// Both callbacks capture the popup, so it must be alive when one runs. The row is returned because
// the scrolling layout anchors it to the panel's bottom edge.
Widget Popup::BuildButtons(const Widget& parent) {
    const Widget row = parent.Add("Buttons").MinSize({-1, 86}).Row({.spacing = 18,
                                                                    .align = Align::Center,
                                                                    .padding = {30, 0, 30, 0},
                                                                    .controlWidth = true,
                                                                    .controlHeight = true,
                                                                    .expandWidth = true});
    BuildButton(row, "CANCEL", PathCancelButton, {0.94f, 0.92f, 1, 1}, [this] { Close(true); });
    BuildButton(row, "BUY  •  " + PriceText(*_item), PathBuyButton, kWhite, [this] { ConfirmPurchase(); });
    return row;
}

Widget Popup::BuildButton(const Widget& row, const std::string& label, const char* sprite, Color labelColor,
                          Action action) {
    // The label becomes part of the node's name, so the buy button's name changes with the price;
    // a lookup by a fixed name would miss it.
    const Widget button = row.Add("Button_" + label)
                              .Sliced(sprite, kWhite, kFallbackGreen)
                              .MinSize({-1, 80})
                              .Preferred({-1, 80})
                              .Button(this, std::move(action));
    // The label may shrink from 30 to 17 in a progression pack and to 19 otherwise, which leaves
    // room for a long price.
    TextStyle style = SingleLine(30, _progression ? 17.f : 19.f, labelColor, _progression ? 0.5f : 0);
    button.Label(label, style, {18, 8});
    ApplyTitleFont(button["Label"]);
    return button;
}

}  // namespace qv
