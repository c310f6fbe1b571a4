/*
 * Builds the offers list, one row for each offer that applies to the player now, and runs the
 * supply drop's claim. Each builder asks its offer's manager whether to show, and a purchase still
 * waiting for its hero choice takes precedence over the sales text. Welcome and ascension taps
 * open a popup through OpenInPlace, while forge and launch pack taps close the list and go to the
 * shop. The supply drop is claimed from its row by a coroutine that must allow for the popup or
 * the account having changed while it waited.
 */
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "offers/forge_offer_window.h"
#include "offers/main_menu_event_hub_popup.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/shop_item_data.h"
#include "offers/vazada_launch_offer_manager.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "platform/store.h"
#include "progression/comeback_reward_manager.h"
#include "ui/common/localization_manager.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

namespace Comeback = ComebackRewardManager;

std::string Tr(const char* key) { return LocalizationManager::Get(key); }
std::string Format(const char* key, std::string argument) {
    return LocalizationManager::Format(key, {std::move(argument)});
}

constexpr const char* OffersIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/IconSet_Menu_02_Gems_Shadow.png";
constexpr const char* ChestIconPath =
    "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Icon_ItemIcons/NoShadow/128/"
    "icon_chest_special.png";
// Compared with the text RemainingText returns, so it is a marker and must stay as it is,
// untranslated. What the player sees comes from event_hub.permanent.
constexpr const char* kPermanent = "PERMANENT";

bool SupplyReady() { return Comeback::IsArmed() && !Comeback::IsClaimed() && Comeback::IsReady(); }

// An empty row gives an empty widget, so callers need only test the result.
Widget Child(const Widget& row, std::string_view name) { return row ? row.Find(name) : Widget(); }

}  // namespace

void MainMenuEventHubPopup::BuildOffers() {
    const auto player = GameServices::Player();
    // Remembered to tell whether any row was added: each row moves _rowY, so an unchanged cursor
    // at the end means that no offer applied and the empty state is shown.
    const float firstRow = _rowY;
    if (Comeback::IsArmed() && !Comeback::IsClaimed()) BuildSupplyDropRow();
    if (ForgeOfferWindow::ShouldShow(player.get())) {
        // Counted only once ShouldShow has agreed, so a hidden offer never records an impression.
        ForgeOfferWindow::TrackHubImpressionOnce(player.get());
        BuildRow({.name = "ForgeOfferRow",
                  .iconPath = ChestIconPath,
                  .title = Tr("event_hub.forge_title"),
                  .status = Tr("event_hub.forge_subtitle"),
                  .statusColor = Gold,
                  .timer = ForgeOfferWindow::RemainingText(player.get()),
                  .onTap = [this] {
                      ForgeOfferWindow::TrackHubClickOnce(GameServices::Player().get());
                      TryClose(true);
                      ForgeOfferWindow::OpenShopAtPacks();
                  }});
    }
    // These three builders take the profile by reference and so need a player, unlike the supply
    // drop and forge rows above. Their tap handlers don't keep that reference; those that need the
    // player ask for it again.
    if (player) {
        BuildWelcomeRow(*player);
        BuildAscensionRow(*player);
        BuildVazadaRow(*player);
    }
    if (_rowY == firstRow) BuildEmptyState(Tr("event_hub.empty_offers_title"), Tr("event_hub.empty_offers_body"));
}

void MainMenuEventHubPopup::BuildSupplyDropRow() {
    const bool ready = Comeback::IsReady();
    // The handler reads _supplyRow at the tap, by when it has been assigned; the row doesn't exist
    // yet while the handler is being made.
    _supplyRow = BuildRow({.name = "SupplyDropRow",
                           .iconPath = ChestIconPath,
                           .title = Tr("banner.comeback_label"),
                           .status = Tr(ready ? "event_hub.ready_to_collect" : "event_hub.on_the_way"),
                           .statusColor = ready ? Gold : MutedText,
                           .timer = ready ? Tr("banner.comeback_ready") : Comeback::RemainingText(),
                           .onTap = [this] {
                               if (Comeback::IsReady()) {
                                   ClaimSupplyDrop(_supplyRow);
                               } else {
                                   Toast::Show(Tr("banner.comeback_wait") + " - " + Comeback::RemainingText(), 2);
                               }
                           }});
    // The texts are already right at this point; the call is needed to make the button
    // unresponsive until the drop is ready.
    SetSupplyClaimFeedback(_supplyRow, false);
}

// Turns the state of the claim into the row's button, status and timer. Claiming overrides ready
// in both texts and disables the button. The idle texts repeat those in BuildSupplyDropRow, so a
// change to one belongs in the other too. An empty row is ignored, and a missing child is skipped.
void MainMenuEventHubPopup::SetSupplyClaimFeedback(const Widget& row, bool claiming) {
    if (!row) return;
    const bool ready = SupplyReady();
    if (Button* button = row->GetComponent<Button>()) button->SetInteractable(ready && !claiming);
    if (const Widget status = Child(row, "Status")) {
        status.SetText(Tr(claiming ? "event_hub.status_claiming"
                          : ready  ? "event_hub.ready_to_collect"
                                   : "event_hub.on_the_way"));
        status.With<qv::Text>().SetColor(claiming || ready ? Gold : MutedText);
    }
    if (const Widget timer = Child(row, "Timer")) {
        timer.SetText(claiming ? Tr("event_hub.verifying_reward")
                      : ready  ? Tr("banner.comeback_ready")
                               : Comeback::RemainingText());
    }
}

// Allows one claim at a time; a second call during the wait only shows a toast. The row is taken
// by value because the coroutine still needs it after the wait. A claim that fails with the
// account unchanged and the drop still armed gives the row back, so the player can try again.
Task<> MainMenuEventHubPopup::ClaimSupplyDrop(Widget row) {
    if (_supplyClaimInFlight) {
        Toast::Show(Tr("event_hub.supply_verifying"), 1.8f);
        co_return;
    }
    // Set before the wait, since the code below it may run much later and another tap could arrive
    // in between.
    _supplyClaimInFlight = true;
    SetSupplyClaimFeedback(row, true);
    // Captured before the wait, so that IsCurrent can tell afterwards whether the account is still
    // the one that made the claim.
    const AccountFence context = AccountFence::Capture();
    bool claimed = false;
    try {
        // An exception leaves claimed false, so it is handled below just like a refused claim.
        claimed = co_await Comeback::ClaimAsync();
    } catch (const std::exception& fault) {
        Log::Warning("[EventHub] Supply Drop claim failed: {}", fault.what());
    }
    // The popup may have gone during the wait. This test must come before any member is touched.
    if (!IsAlive()) co_return;
    _supplyClaimInFlight = false;
    // The row has no further use when the claim succeeded, the account changed, or the drop was
    // claimed or disarmed in the meantime, so the list closes.
    if (claimed || !context.IsCurrent() || Comeback::IsClaimed() || !Comeback::IsArmed()) {
        TryClose(false);
    } else {
        SetSupplyClaimFeedback(row, false);
    }
}

void MainMenuEventHubPopup::BuildWelcomeRow(const PlayerProfile& profile) {
    // A bought pack whose hero hasn't been chosen is shown even if the offer itself no longer
    // would be; otherwise the player would lose this way to the choice.
    const bool pending = WelcomeOfferManager::HasPendingHeroChoice(profile);
    if (!pending && !WelcomeOfferManager::ShouldShowInMainMenu(profile)) return;
    const ShopItemData* offer = WelcomeOfferManager::LoadOfferForProfile(profile);
    // The offer's pointer is kept until the tap, so the item must stay loaded for as long as the
    // row can be tapped. Both forms of the row share this handler.
    const auto open = [this, offer] {
        OpenInPlace([this, offer] { WelcomeOfferPopup::Show(_menuCanvas, offer, {}, "event_hub"); },
                    WelcomeOfferPopup::IsOpen);
    };
    const Widget row =
        pending ? BuildRow({.name = "WelcomeOfferRow",
                            .iconPath = OffersIconPath,
                            .title = Tr("event_hub.choose_your_hero"),
                            .status = Tr("event_hub.purchase_complete"),
                            .statusColor = Gold,
                            .timer = Tr("event_hub.claim_now"),
                            .onTap = open})
                : BuildRow({.name = "WelcomeOfferRow",
                            .iconPath = OffersIconPath,
                            .title = Tr("event_hub.welcome_pack"),
                            .status = Format("event_hub.welcome_pack_status", "2"),
                            .statusColor = EpicPurple,
                            .timer = Format("event_hub.offer_ends_in", WelcomeOfferManager::RemainingText(profile)),
                            .onTap = open});
    // Only the form that sells gets the skin, and only if the offer was loaded, since its icon is
    // read here.
    if (!pending && offer) ApplyEpicOfferSkin(row, offer->icon);
    // Set for both forms of the row; for a pending choice this text is the call to claim, not a
    // countdown.
    _welcomeTimerText = row.Find("Timer");
}

// The row has three forms, tried in order: a paid hero choice still pending, the fixed hero
// contract, and the general offer. A pending choice shows the row even when the store no longer
// would.
void MainMenuEventHubPopup::BuildAscensionRow(const PlayerProfile& profile) {
    const bool pending = RuvavirAscensionOfferManager::HasPendingHeroChoice(profile);
    if (!pending && !RuvavirAscensionOfferManager::ShouldShowInStore(profile)) return;
    const ShopItemData* offer = RuvavirAscensionOfferManager::LoadOfferForProfile(profile);
    const bool fixed = !pending && RuvavirAscensionOfferManager::UsesFixedHeroContract(profile);
    const std::string remaining = RuvavirAscensionOfferManager::RemainingText(profile);
    // The offer is loaded again at the tap for the player of that moment, not reused from the
    // build. Without a player or an offer the tap does nothing and isn't tracked. The texts are
    // filled in below, according to the form.
    Row row{.name = "RareHeroAscensionRow", .iconPath = OffersIconPath, .onTap = [this] {
                const auto player = GameServices::Player();
                const ShopItemData* reloaded =
                    player ? RuvavirAscensionOfferManager::LoadOfferForProfile(*player) : nullptr;
                if (!reloaded) return;
                AnalyticsTracker::Track("limited_offer_banner_opened",
                                        {{"offer_id", reloaded->itemId}, {"src", "event_hub"}});
                OpenInPlace(
                    [this, reloaded] { RuvavirAscensionOfferPopup::Show(_menuCanvas, reloaded, {}, "event_hub"); },
                    RuvavirAscensionOfferPopup::IsOpen);
            }};
    if (pending) {
        row.title = Tr("event_hub.choose_your_rare_hero");
        row.status = Tr("event_hub.purchase_complete");
        row.statusColor = Gold;
        row.timer = Tr("event_hub.claim_now");
    } else if (fixed) {
        row.title = Tr("event_hub.vaelith_ascension");
        row.status = Format("event_hub.guaranteed_min_stars", "4");
        row.statusColor = EpicPurple;
        row.timer = Tr("event_hub.permanent");
    } else {
        row.title = Tr("event_hub.rare_hero_ascension");
        row.status = Tr("event_hub.choose_hero_shards");
        row.statusColor = Gold;
        // A permanent offer has no countdown to put in "STORE IN".
        row.timer = remaining == kPermanent ? Tr("event_hub.permanent") : Format("event_hub.store_in", remaining);
    }
    const Widget built = BuildRow(row);
    // fixed is already false for a pending choice, so a paid row never gets the offer skin.
    if (fixed && offer) ApplyEpicOfferSkin(built, offer->icon);
}

void MainMenuEventHubPopup::BuildVazadaRow(const PlayerProfile& profile) {
    if (!VazadaLaunchOfferManager::ShouldShow(profile)) return;
    const ShopItemData* offer = VazadaLaunchOfferManager::LoadOffer();
    const auto& store = Store::Current();
    // The store's localized price comes first, then the offer's own dollar text, then a constant.
    // With no store and an empty priceUsdDisplay the row shows $2.99. The price takes the timer's
    // place, as this row has no countdown.
    std::string price = store && offer ? store->LocalizedPrice(offer->iapProductId) : "";
    if (price.empty()) price = offer && !offer->priceUsdDisplay.empty() ? offer->priceUsdDisplay : "$2.99";
    BuildRow({.name = "VazadaLaunchOfferRow",
              .iconPath = OffersIconPath,
              .title = Tr("event_hub.vazada_launch_title"),
              .status = Tr("event_hub.vazada_launch_subtitle"),
              .statusColor = Blue,
              .timer = price,
              .onTap = [this, offer] {
                  // The player is fetched at the tap so that the tracked gate reason is the
                  // current one. The offer may be null, in which case a fixed id keeps the event
                  // usable.
                  const auto player = GameServices::Player();
                  AnalyticsTracker::Track("limited_offer_banner_opened",
                                          {{"offer_id", offer ? offer->itemId : std::string("pack_vazada_launch")},
                                           {"src", "event_hub"},
                                           {"gate", VazadaLaunchOfferManager::GateReason(player.get())}});
                  TryClose(true);
                  VazadaLaunchOfferManager::OpenStore();
              }});
}

}  // namespace qv
