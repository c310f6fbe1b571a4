// The offer popup's frame: backdrop, panel fitted to the safe area, title, the lines around the hero cards, the
// guaranteed contents, the status line and the two buttons. Built once when the popup opens, then refreshed in place.
#include <algorithm>

#include "base/format.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/item_database.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/screen.h"
#include "offers/rules/offer_popup_texts.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "offers/welcome_offer_popup_art.h"
#include "platform/store.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

using namespace WelcomeOfferPopupArt;

// Builds the popup's widget tree in one pass and keeps handles to the parts that change later,
// such as the status line, the buy button and the hero's tile. BuildLayout adds the rows from top
// to bottom, since the content column shows them in that order. The Refresh methods then rewrite
// text, colour, scale or the hero's tile through those handles, and stop early while a handle they
// need is empty. CountGuaranteedRewards and BuildGuaranteedContents test the rewards by the same
// conditions, so a new kind of reward has to be added to both.
constexpr Color kWarning{1, 0.48f, 0.32f, 1};
constexpr Color kQuiet{0.62f, 0.72f, 0.84f, 1};
constexpr float kTileHeight = 196;

// Makes one button of the bottom row. A flexible button grows into the width that the row has
// left, with width as its minimum; the other has a flexible weight of 0. The text child must keep
// the name "Label", because BuildButtons finds the buy label by it.
Widget ActionButton(const Widget& parent, std::string_view name, std::string_view label, const char* sprite,
                    Color labelColor, float width, bool flexible) {
    const Sprite face = Assets::TryLoadSprite(sprite);
    const Color fallback = flexible ? Color{0.18f, 0.66f, 0.26f, 1} : Color{0.36f, 0.34f, 0.46f, 1};
    const Widget button =
        parent.Add(name).MinSize({width, 92}).Preferred({width, 92}).Flexible({flexible ? 1.0f : 0.0f, 0});
    // If the sprite did not load, a flat colour takes its place, green for the flexible button and
    // greyish violet for the other, so the button can still be seen.
    face ? button.Sliced(face) : button.Image(fallback);
    PopupText(button, "Label", label, 30, labelColor, true, {.minSize = 19, .maxSize = 30}).Stretch({18, 8, 18, 8});
    return button;
}

// Gives null both for an empty widget and for one without a Text, so the result of a Find can be
// passed straight in.
Text* TextOf(const Widget& widget) { return widget ? widget->GetComponent<Text>() : nullptr; }

Widget RuleLine(const Widget& parent, std::string_view name) {
    return parent.Add(name).Image({0.58f, 0.5f, 0.75f, 0.55f}).Flexible({1, 0}).MinSize({-1, 2}).Preferred({-1, 2});
}

}  // namespace

// Reads _claimOnly and _item while it builds, so both need their values before it runs. A later
// change to them reaches only what the Refresh methods rewrite.
void WelcomeOfferPopup::BuildLayout() {
    const Widget root(this);
    // Added first, and to the root instead of the safe area, so it lies behind the panel and also
    // dims the strips outside the safe area.
    root.Add("Backdrop").Stretch().Image({0, 0, 0, 0.86f}).Button(this, [this] { Close(); }).NoFeedback();
    BackKey::Join(root, [this] { Close(); });
    _safeRoot = root.Add("SafeArea").Stretch();
    _panelRect = _safeRoot.Add("Panel").Centered({PanelWidth, PanelHeight});
    // Without its sprite the panel is a plain fill of the same colour. CatchTaps is needed in both
    // cases: otherwise a tap on an empty part of the panel could reach the backdrop and close the
    // popup.
    const Sprite panelBg = Assets::TryLoadSprite(PathPanelBg);
    (panelBg ? _panelRect.Sliced(panelBg, {0.14f, 0.115f, 0.235f, 1}) : _panelRect.Image({0.14f, 0.115f, 0.235f, 1}))
        .CatchTaps();
    PopupImage(_panelRect, "OrnateFrame", PathPopupFrame, kWhite).Stretch();
    // True for the welcome offer too while a hero choice is pending, but the selector's wording
    // below is used only for the ascension offer.
    const bool legacy = UsesLegacySelector();
    const std::string title = IsAscension() ? (legacy ? "RARE HERO ASCENSION" : "VAELITH ASCENSION") : "WELCOME PACK";
    // The game's frame: the title on its ribbon, and the round close that the backdrop and CANCEL also are.
    PopupFrame::TitleBand(_panelRect, title, 720);
    PopupFrame::CloseButton(_panelRect, [this] { Close(); });

    const Widget content =
        _panelRect.Add("Content")
            .Stretch({54, 118, 54, 34})
            .Column(
                {.spacing = 8, .align = Align::Top, .controlWidth = true, .controlHeight = true, .expandWidth = true});
    std::string subtitle;
    // Tested before the kind of offer, because a player who has already paid must be told to claim
    // in either of them.
    if (_claimOnly) {
        subtitle = "PURCHASE COMPLETE  •  CLAIM YOUR HERO";
    } else if (IsAscension()) {
        subtitle = legacy ? "CHOOSE 90 SHARDS FOR ONE RARE HERO" : "VAELITH  •  GUARANTEED " + TargetStarText();
    } else {
        subtitle = "VAELITH JOINS AT " + TargetStarText();
    }
    _subtitleText = PopupText(content, "Subtitle", subtitle, 24, {0.7f, 0.83f, 1, 1}, true, {.spacing = 0.8f}, true)
                        .MinSize({-1, 34});
    SingleLineFit(_subtitleText, 16, 24);
    const std::string detail = IsAscension() ? (legacy ? "CHOOSE WHICH HERO RECEIVES 90 SHARDS"
                                                       : "GUARANTEED MINIMUM " + TargetStarText() + "  •  EPIC TANK")
                                             : "EPIC TANK  •  Taunt, Defense Up and team shields";
    _selectionDetailText = PopupText(content, "SelectionDetail", detail, 20, {0.67f, 0.82f, 0.96f, 1}, true,
                                     {.minSize = 15, .maxSize = 20}, true)
                               .MinSize({-1, 32});
    BuildHeroChoiceSelector(content, Player().get());
    // Moves the detail line among its siblings, so it has to run after the selector is added and
    // before the rewards, the status line and the buttons, which then follow in order.
    _selectionDetailText.ToFront();
    BuildGuaranteedContents(content);
    // Takes the height that the other rows leave, which holds the status line and the buttons at
    // the bottom of the panel.
    content.Add("Spacer").Flexible({-1, 1});
    // Left empty here; RefreshTimer writes both the text and its colour.
    _timerText = PopupText(content, "Assurance", "", 19, {0.78f, 0.73f, 0.89f, 1}, true,
                           {.minSize = 14, .maxSize = 19, .spacing = 0.7f}, true)
                     .MinSize({-1, 32});
    BuildButtons(content);
}

// Adds up conditions, so each reward counts as one tile whatever its amount. An item with 500
// gems, 0 gold, 20 energy and a chest gives 1 + 0 + 1 + 1 = 3, and 4 for the ascension offer,
// whose hero has a tile too.
int WelcomeOfferPopup::CountGuaranteedRewards() const {
    if (!_item) return IsAscension() ? 1 : 0;
    int count = (_item->rewardEnergy > 0) + (_item->rewardGold > 0) + (_item->rewardGems > 0) + IsAscension();
    count += _item->rewardItemAmount > 0 && !IsBlank(_item->rewardItemKey);
    for (const ShopItemRewardEntry& entry : _item->additionalItemRewards)
        count += entry.amount > 0 && !IsBlank(entry.itemKey);
    count += !IsBlank(_item->chestItemKey);
    return count;
}

void WelcomeOfferPopup::BuildGuaranteedContents(const Widget& content) {
    const int count = CountGuaranteedRewards();
    // Reached only by the welcome offer, since the ascension count is at least 1. A player who
    // still has to claim a hero reads that the bundle has arrived; otherwise the section is left
    // out.
    if (count <= 0) {
        if (!_claimOnly) return;
        const Widget delivered = PopupText(content, "BundleDelivered", "BUNDLE REWARDS ALREADY DELIVERED", 17,
                                           {0.55f, 0.88f, 0.68f, 1}, true, {}, true)
                                     .MinSize({-1, 36});
        SingleLineFit(delivered, 12, 17);
        return;
    }
    const Widget header = content.Add("GuaranteedHeader")
                              .MinSize({-1, 40})
                              .Row({.spacing = 16, .controlWidth = true, .controlHeight = true});
    RuleLine(header, "LeftRule");
    const Widget label = PopupText(header, "Label", "GUARANTEED CONTENTS", 23, {0.88f, 0.82f, 0.98f, 1}, true)
                             .MinSize({340, -1})
                             .Preferred({340, 40});
    SingleLineFit(label, 16, 23);
    RuleLine(header, "RightRule");

    // One row with a column for each tile, the cell width depending on the count. The ascension
    // count already includes the hero's tile, which joins the grid only at the end of this method.
    _rewardsGrid = RewardBoxUI::BuildGrid(content, count);
    _rewardsGrid
        .Grid({.cell = {OfferPopupTexts::RewardCellWidth(count), kTileHeight},
               .spacing = {14, 0},
               .columns = std::max(1, count),
               .align = Align::Center})
        .MinSize({-1, kTileHeight})
        .Preferred({-1, kTileHeight});
    // An amount of 0 adds no tile, in step with the count above, so no column stays empty.
    const auto currency = [this](const char* key, int amount) {
        if (amount > 0) RewardBoxUI::BuildBox(_rewardsGrid, key, Grouped(amount));
    };
    currency("Gems", _item->rewardGems);
    currency("Gold", _item->rewardGold);
    currency("Energy", _item->rewardEnergy);
    if (_item->rewardItemAmount > 0 && !IsBlank(_item->rewardItemKey))
        BuildItemTile(_item->rewardItemKey, _item->rewardItemAmount);
    for (const ShopItemRewardEntry& entry : _item->additionalItemRewards)
        if (entry.amount > 0 && !IsBlank(entry.itemKey)) BuildItemTile(entry.itemKey, entry.amount);
    if (!IsBlank(_item->chestItemKey)) BuildItemTile(_item->chestItemKey, 1);
    // Comes last because the hero's tile is placed by its index among the tiles built above. For
    // the welcome offer the call adds no tile but still styles the grid.
    RefreshHeroRewardBox(Player().get());
}

// A key that the database does not know still gets a tile, labelled through the key itself, so the
// number of tiles keeps matching the count.
void WelcomeOfferPopup::BuildItemTile(const std::string& key, int amount) {
    const ItemData* item = ItemDatabase::GetByName(key);
    if (!item) {
        RewardBoxUI::BuildBox(_rewardsGrid, key, Grouped(amount));
        return;
    }
    const std::string label = key == "SkillTomeRare"        ? "Rare Tomes"
                              : key == "RelicShardUncommon" ? "Relic Shards"
                                                            : ChestLootRoller::FriendlyName(key);
    RewardBoxUI::BuildBox(_rewardsGrid, RewardBoxUI::LoadSprite(item->icon), label,
                          RewardBoxUI::RarityColorFor(item->rarity), item->rarity, Grouped(amount));
}

// Replaces the hero's tile instead of editing it, so it can run again whenever the selection
// changes. The old handle is cleared before the early return, which leaves no handle to a
// destroyed tile.
void WelcomeOfferPopup::RefreshHeroRewardBox(const PlayerProfile* profile) {
    if (_heroRewardBox) _heroRewardBox.Destroy();
    _heroRewardBox = {};
    if (!_rewardsGrid || !IsAscension()) {
        ConfigureWelcomeRewardGrid();
        return;
    }
    const bool legacy = UsesLegacySelector();
    std::string label = legacy ? "Choose a Hero" : "Vaelith";
    std::string amount = "1";
    // With the selector, the tile names shards or an unlock, depending on what this hero would
    // bring the player. Without it, the tile shows the star floor. Until a hero is selected the
    // general label and an amount of 1 stay.
    if (_selectedHero) {
        const std::string& name = _selectedHero->heroName;
        if (!legacy) {
            label = name + "\nGuaranteed minimum";
            amount = TargetStarText();
        } else if (IsShardReward(profile, name)) {
            label = name + " Shards";
            amount = Grouped(ChoiceShardAmount());
        } else {
            label = name + " Unlock";
            amount = "UNLOCK";
        }
    }
    const std::string iconPath = _selectedHero ? _selectedHero->portrait : (_item ? _item->icon : "");
    const Rarity rarity = legacy ? Rarity::Rare : Rarity::Epic;
    _heroRewardBox = RewardBoxUI::BuildBox(_rewardsGrid, RewardBoxUI::LoadSprite(iconPath), label,
                                           RewardBoxUI::RarityColorFor(rarity), rarity, amount);
    // Puts the hero right after the gems and gold and ahead of energy and items. With both
    // currencies the index is 2, the third place; with gold alone it is 1. The limit of
    // ChildCount() - 1 keeps the index within the grid.
    const int before = (_item && _item->rewardGems > 0) + (_item && _item->rewardGold > 0);
    _heroRewardBox->SetSiblingIndex(std::min(before, _rewardsGrid->ChildCount() - 1));
    ConfigureWelcomeRewardGrid();
}

// Goes over all the tiles on each call, since a newly built hero tile arrives with the common
// style of the reward boxes. Setting the same values again on the older tiles changes nothing.
void WelcomeOfferPopup::ConfigureWelcomeRewardGrid() {
    if (!_rewardsGrid) return;
    for (int i = 0; i < _rewardsGrid->ChildCount(); ++i) {
        const Widget tile(_rewardsGrid->Child(i));
        const Widget box = tile.Find("BoxContent");
        if (!box) continue;
        if (ColumnLayout* column = box->GetComponent<ColumnLayout>()) {
            column->Edit().padding = {0, 7, 0, 5};
            column->Edit().spacing = 1;
        }
        if (const Widget icon = box.Find("Icon")) icon.MinSize({-1, 68}).Preferred({-1, 76});
        if (Text* count = TextOf(box.Find("Count"))) {
            // The count goes back to the default font if the bold one is missing, while the label
            // below keeps the font it already has.
            count->Edit().font = Assets::Has(PathFontBold) ? FontSource(PathFontBold) : FontSource();
            count->SetAutoSize(16, 28);
            count->Edit().wrap = false;
            count->Edit().overflow = TextOverflow::Ellipsis;
            box.Find("Count").MinSize({-1, 30}).Preferred({-1, 30});
        }
        if (Text* label = TextOf(box.Find("Label"))) {
            if (Assets::Has(PathFontBody)) label->Edit().font = FontSource(PathFontBody);
            label->SetAutoSize(12, 18);
            label->Edit().wrap = true;
            label->Edit().overflow = TextOverflow::Ellipsis;
            // Room for the hero's name, the line break that RefreshHeroRewardBox puts after it,
            // and a second part that may itself wrap.
            label->Edit().maxLines = 3;
            box.Find("Label").MinSize({-1, 44}).Preferred({-1, 44});
        }
    }
}

// The buy label is only a placeholder until RefreshBuyState sets the text and decides whether the
// button reacts. CANCEL keeps its 250 units and the buy button, at least 480 wide, takes the rest.
void WelcomeOfferPopup::BuildButtons(const Widget& content) {
    const Widget row = content.Add("Buttons").MinSize({-1, 96}).Row(
        {.spacing = 18, .padding = {28, 0, 28, 0}, .controlWidth = true, .controlHeight = true});
    _cancelButton = ActionButton(row, "CancelButton", "CANCEL", PathCancelButton, {0.94f, 0.92f, 1, 1}, 250, false)
                        .Button(this, [this] { Close(); });
    _buyButton = ActionButton(row, "BuyButton", "SELECT A HERO",
                              UsesLegacySelector() ? PathBuyButton : PathEpicBuyButton, kWhite, 480, true)
                     .Button(this, [this] { OnBuy(); });
    _buyLabel = _buyButton.Find("Label");
}

// Prefers the store's localized price, and falls back to the item's own dollar text when there is
// no store or it returns an empty price.
std::string WelcomeOfferPopup::DisplayPrice() const {
    if (!_item) return "";
    const std::shared_ptr<Store>& store = Store::Current();
    if (!store) return _item->priceUsdDisplay;
    const std::string price = store->LocalizedPrice(_item->iapProductId);
    return price.empty() ? _item->priceUsdDisplay : price;
}

void WelcomeOfferPopup::RefreshBuyState() {
    // Done before the busy test below, so that CANCEL is locked as soon as work begins and freed
    // by the first refresh after it ends. The buy button keeps its last look in the meantime.
    if (_cancelButton) _cancelButton.Interactable(!_busy);
    if (!_buyButton || !_buyLabel || _busy) return;
    const std::shared_ptr<PlayerProfile> player = Player();
    // Read again from the player on each refresh, so a purchase that leaves a hero to choose turns
    // the button to claiming without rebuilding the popup.
    _claimOnly = HasPendingHeroChoice(player.get());
    // Gathers plain values so that the wording and the enabled state are decided together in
    // BuyButtonLabel. Only the welcome offer can be expired here: it is when nothing is pending
    // and the player is absent or no longer shown the offer.
    OfferPopupTexts::BuyState state{
        .ascension = IsAscension(),
        .legacySelector = UsesLegacySelector(),
        .claimOnly = _claimOnly,
        .expired = !IsAscension() && !_claimOnly && !(player && WelcomeOfferManager::ShouldShow(*player)),
        .selectedHero = _selectedHero ? _selectedHero->heroName : "",
        .selectable = _selectedHero && IsChoiceSelectable(player.get(), _selectedHero->heroName),
        .shardReward = _selectedHero && IsShardReward(player.get(), _selectedHero->heroName),
        .hasSelectableChoice = HasSelectableHeroChoice(player.get()),
        .hasUnownedChoice = player && WelcomeOfferManager::HasUnownedHeroChoice(*player),
        .targetStars = TargetStars(),
        .shardAmount = ChoiceShardAmount(),
        .price = DisplayPrice()};
    const OfferPopupTexts::BuyLabel label = OfferPopupTexts::BuyButtonLabel(state);
    _buyButton.Interactable(label.interactable);
    _buyLabel.SetText(label.text);
}

void WelcomeOfferPopup::RefreshTimer() {
    if (!_timerText) return;
    const std::shared_ptr<PlayerProfile> player = Player();
    std::string text = "ONE-TIME OFFER";
    Color color = kQuiet;
    // A pending choice comes before any countdown or expiry, since the purchase has been made and
    // time no longer matters to it.
    if (HasPendingHeroChoice(player.get())) {
        text = "PURCHASE COMPLETE  •  CHOOSE ONE HERO";
        color = {0.4f, 0.84f, 1, 1};
    } else if (IsAscension() && UsesEpicSkin()) {
        text = "PERMANENT  •  ONE-TIME OFFER";
        color = {0.8f, 0.58f, 1, 1};
    } else if (!IsAscension() && player && WelcomeOfferManager::ShouldShowInMainMenu(*player)) {
        text = "ENDS IN " + WelcomeOfferManager::RemainingText(*player);
        // The last hour counts as urgent, its limit included: 60 minutes left gives the warning
        // colour, 61 the quiet one.
        color = WelcomeOfferManager::Remaining(*player) <= TimeSpan::FromHours(1) ? kWarning : kQuiet;
    } else if (!IsAscension() && player && !WelcomeOfferManager::ShouldShow(*player)) {
        text = "OFFER EXPIRED";
        color = kWarning;
    }
    _timerText.SetText(text).Tint(color);
}

// Cheap to call often: without force it stops unless the safe area or the screen size has changed
// since the last fit. Sizes are held to at least 1, because they are divisors below.
void WelcomeOfferPopup::RefreshSafeArea(bool force) {
    const Vec2 screen = Screen::Size();
    const int width = std::max(1, static_cast<int>(screen.x));
    const int height = std::max(1, static_cast<int>(screen.y));
    Rect safe = Screen::SafeArea();
    // A safe area without width or height would collapse the panel, so the full screen is used
    // instead.
    if (safe.width <= 0 || safe.height <= 0) safe = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    const bool changed = _fitted.Refit(safe, {static_cast<float>(width), static_cast<float>(height)});
    if (!force && !changed) return;
    if (!_safeRoot || !_panelRect) return;
    const auto clamp01 = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    // Anchors are fractions of the screen. On a screen 2000 wide, a safe area from x = 100 with a
    // width of 1800 gives 0.05 and 0.95.
    _safeRoot.Anchors({clamp01(safe.x / width), clamp01(safe.y / height)},
                      {clamp01((safe.x + safe.width) / width), clamp01((safe.y + safe.height) / height)});
    // Measured after the anchors are set, because the panel has to fit the new area. The 48 units
    // leave a margin of 24 on each side; the tighter direction decides the scale, and the limit of
    // 1 means the panel shrinks but never grows.
    const Vec2 area = _safeRoot->Size();
    const float scale =
        std::min({1.0f, std::max(1.0f, area.x - 48) / PanelWidth, std::max(1.0f, area.y - 48) / PanelHeight});
    _panelRect.Scale(scale);
}

}  // namespace qv
