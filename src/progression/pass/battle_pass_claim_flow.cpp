// The battle pass screen's claims and its premium offer.
#include <cctype>

#include "app/game_services.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_pass_records.h"
#include "engine/ui/ui.h"
#include "offers/offer_purchase_events.h"
#include "platform/store.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/pass/battle_pass_controller.h"
#include "progression/pass/battle_pass_premium_offer_popup.h"
#include "progression/pass/battle_pass_reward_slot.h"
#include "shop/store_deliveries.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using enum BattlePassAuthorityStatus;

// Separators count as part of the number, so "1,000" is consumed whole. The cast is needed because
// isdigit is undefined for negative char values.
bool IsNumberCharacter(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ','; }

// A name that starts with its own amount ("500 Gold") loses it, so that the amount claimed is not written twice.
std::string WithoutLeadingNumber(const std::string& name, bool& onlyNumber) {
    // Works on a trimmed copy, but a name that needs no cut is returned as it came, outer spaces
    // included.
    const std::string trimmed(Trim(name));
    std::size_t digits = 0;
    while (digits < trimmed.size() && IsNumberCharacter(trimmed[digits])) ++digits;
    onlyNumber = digits > 0 && digits == trimmed.size();
    // The number goes only when a space follows it: "500 Gold" becomes "Gold", while "2x Gold"
    // stays whole. A bare "500" also stays and is reported through onlyNumber.
    if (digits > 0 && digits < trimmed.size() && trimmed[digits] == ' ')
        return std::string(Trim(trimmed.substr(digits + 1)));
    return name;
}

// Whether a purchase of the premium pass is under way.
bool& PurchaseWorking() {
    // The flag is static, not a member of the screen, so a screen opened while a purchase is still
    // running shows it as processing too.
    static bool working = false;
    return working;
}

// Buys the season's premium pass and, on completion, marks it on the profile, settles the delivery
// and announces it. The season id is taken by value because the coroutine can outlive the caller's
// string.
Task<> BuyPremiumAsync(std::string seasonId) {
    // Online the service is the authority over the premium track, and it has no store to check a payment with: the
    // store is never asked, so nothing is charged for a pass that would not be granted.
    if (!GameServices::IsOffline()) {
        Toast::Show(OfferPurchaseEvents::kOnlineUnavailable, 4.0f);
        co_return;
    }
    PurchaseWorking() = true;
    const std::string product = "battle_pass_premium_" + seasonId;
    const Store::Purchase purchase = co_await Store::Current()->Buy(product);
    // Cleared before the outcome is looked at, so a cancelled or failed purchase does not leave
    // the button on "Processing...".
    PurchaseWorking() = false;
    if (purchase.outcome != Store::Outcome::Completed) {
        // An outcome that is neither Completed nor Failed ends without a message.
        if (purchase.outcome == Store::Outcome::Failed)
            Toast::Show(purchase.message.empty() ? "Purchase failed. Nothing was charged." : purchase.message, 3.5f);
        co_return;
    }
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || !GameServices::IsOffline()) co_return;
    // The paid premium track is the player's at once.
    profile->battlePassPremium = true;
    co_await StoreDeliveries::Settle(purchase);
    // Raised last, so that the screen's handler redraws with the premium flag already set and the
    // delivery settled.
    Store::PurchaseCompleted().Raise(product);
}

}  // namespace

// Builds the text of the claim toast. The result's amount wins over the tier's when it is at least
// 1, while the tier's display name wins over the result's type. With "500 Gold" on the tier and
// 750 in the result the label carries 750 and "Gold".
std::string BattlePassController::BattlePassClaimRewardLabel(const BattlePassTier* tier, bool premium,
                                                             const BattlePassClaimResult* result) {
    const BattlePassReward* reward = tier ? tier->RewardOf(premium) : nullptr;
    if (!reward && !result) return "Reward";
    int amount = 0;
    if (result && result->rewardAmount >= 1)
        amount = result->rewardAmount;
    else if (reward)
        amount = reward->rewardAmount;
    std::string name = "Reward";
    if (reward && !reward->displayName.empty())
        name = reward->displayName;
    else if (result && !result->rewardType.empty())
        name = result->rewardType;
    // Without a usable amount the name stands alone, with any number it starts with left in place.
    if (amount < 1) return name;
    bool onlyNumber = false;
    name = WithoutLeadingNumber(name, onlyNumber);
    // A name that is nothing but a number would repeat the amount, so the amount is returned by
    // itself.
    if (onlyNumber) return Grouped(amount);
    return Grouped(amount) + " " + name;
}

// Turns an error code into text for the player. A null result counts as "retryable" and returns on
// the first test, which is why the last line can read result without checking it. Codes not
// listed, an empty one included, fall through to the result's own message or a general one.
std::string BattlePassController::BattlePassClaimFailureMessage(const BattlePassClaimResult* result) {
    const std::string code = result ? result->errorCode : "retryable";
    if (code == "retryable") return "Connection interrupted. Tap the reward again to resume.";
    if (code == "config_mismatch") return "Update the game to load this Battle Pass season.";
    if (code == "claims_pending" || code == "state_changed" || code == "state_loading")
        return "Battle Pass is refreshing. Try again in a moment.";
    if (code == "already_claimed") return "Battle Pass reward already claimed.";
    if (code == "account_changed") return "Battle Pass account changed. Please wait.";
    if (code == "premium_required") return "Premium Battle Pass is required for this reward.";
    if (code == "battle_pass_in_progress")
        return "Another Battle Pass reward is being verified. Try again in a moment.";
    if (code == "tier_locked") return "This Battle Pass tier is not unlocked yet.";
    if (code == "season_ended") return "This Battle Pass season has ended.";
    if (code == "request_mismatch") return "Battle Pass reward changed. Reopen the Battle Pass and try again.";
    if (code == "state_unavailable") return "Connect to load Battle Pass and try again.";
    return result->errorMessage.empty() ? "Could not claim reward. Please try again." : result->errorMessage;
}

void BattlePassController::ApplyClaimFeedback(const Widget& container, int tierNumber, bool premium,
                                              bool requestInFlight) {
    if (!container) return;
    // Slots are told of a running request together, but the second flag is set just for the slot
    // with this tier and track. Inactive slots are included, so none keeps an old state.
    for (BattlePassRewardSlot* slot : container->GetComponentsInChildren<BattlePassRewardSlot>(Inactive::Include))
        slot->SetClaimFeedback(requestInFlight, requestInFlight && slot->Matches(tierNumber, premium));
}

void BattlePassController::SetTrackClaimFeedback(int tierNumber, bool premium, bool requestInFlight) {
    ApplyClaimFeedback(premiumContainer, tierNumber, premium, requestInFlight);
    ApplyClaimFeedback(freeContainer, tierNumber, premium, requestInFlight);
}

// Claims one reward from a slot's callback: gate check, claim, rebuild of the track, then a toast.
// The claim returns its result directly, so nothing is awaited here, and _claimRequestInFlight
// turns away a second claim that arrives during the call.
void BattlePassController::OnClaim(const BattlePassTier* tier, bool premium) {
    if (!tier || _claimRequestInFlight) return;
    // The gate is asked again at the moment of the tap, because the authority may have changed
    // since the slots were built.
    const BattlePassXpTracker::Gate gate = BattlePassXpTracker::CheckInteract(_season);
    if (!gate) {
        Toast::Show(gate.errorMessage.empty() ? "Battle Pass is still loading." : gate.errorMessage, 3.5f);
        Log::Warning("[BattlePass] Claim blocked by authority gate: {}", gate.errorCode);
        return;
    }
    _claimRequestInFlight = true;
    SetTrackClaimFeedback(tier->tierNumber, premium, true);
    BattlePassClaimResult result;
    // An exception becomes an ordinary failed result, so that the flag and the slot feedback below
    // are reset and the player is told to tap again.
    try {
        result = BattlePassXpTracker::TryClaimInstant(tier, premium, _season);
    } catch (const std::exception& error) {
        Log::Warning("[BattlePass] Claim failed: {}", error.what());
        result = {};
        result.tierNumber = tier->tierNumber;
        result.premium = premium;
        result.errorCode = "retryable";
        result.errorMessage = "Battle Pass claim interrupted";
    }
    _claimRequestInFlight = false;
    // Cleared before the activity check: a disabled screen returns without rebuilding its track,
    // and its slots would otherwise keep the in-flight look.
    SetTrackClaimFeedback(tier->tierNumber, premium, false);
    if (!IsActiveAndEnabled()) return;
    // Rebuilt unconditionally. The track signature holds no claimed tiers, so SpawnTrackIfChanged
    // could take the track for unchanged after a claim.
    SpawnTrack();
    RefreshHeader();
    ResizeScrollContent();
    RefreshTrackAlignment();
    if (result.success) {
        Toast::Show("Claimed: " + BattlePassClaimRewardLabel(tier, premium, &result), 3.0f);
        // Online a chest opens once the server has confirmed the claim.
        if (GameServices::IsOffline()) MaybeOpenClaimedChest(tier->RewardOf(premium));
        return;
    }
    Toast::Show(BattlePassClaimFailureMessage(&result), 3.5f);
    // The season and progress on screen may belong to the previous account, so they are loaded
    // again.
    if (result.errorCode == "account_changed") (void)ReloadAuthorityAsync();
}

std::string BattlePassController::PremiumPriceText() const {
    // The product id must be built the same way as in BuyPremiumAsync, or the price shown would be
    // that of another product.
    const std::string product = "battle_pass_premium_" + (_season ? _season->seasonId : std::string("season_1"));
    const std::string price = Store::Current() ? Store::Current()->LocalizedPrice(product) : std::string();
    // With no store, or no price from it, the screen's own fallback text is shown.
    return price.empty() ? premiumPriceFallback : price;
}

// Brings the price label, the buy button and the pass tab in line with ownership, the running
// purchase and the sales gate. It is called after whatever may change one of these, and by the
// timer when its minute or mode changes.
void BattlePassController::UpdatePremiumButtonState() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const bool owned = profile && profile->battlePassPremium;
    const bool working = PurchaseWorking();
    const bool allowed = _season && BattlePassXpTracker::CanInteract(*_season);
    const BattlePassXpTracker::Gate sales = BattlePassXpTracker::CanPurchasePremium(_season);
    if (premiumPriceText) {
        // The first matching case wins, so an owned pass reads "Owned" even after sales have
        // ended. The price stays only when sales are open and no purchase is running.
        std::string label = PremiumPriceText();
        if (owned)
            label = "Owned";
        else if (working)
            label = "Processing...";
        else if (!sales && sales.errorCode == "battlepass_purchase_window_closed")
            label = "Sales ended";
        else if (!sales) {
            switch (BattlePassXpTracker::AuthorityStatus()) {
                case Unavailable: label = "Unavailable"; break;
                case Ended: label = "Season ended"; break;
                case ConfigMismatch: label = "Update required"; break;
                default: label = "Loading..."; break;
            }
        }
        premiumPriceText->SetText(label);
    }
    if (buyPremiumButton) {
        // A running purchase disables the button but leaves it visible. Ownership, closed sales or
        // an open offer popup hide it.
        buyPremiumButton->SetInteractable(!owned && !working && sales);
        const bool popupShown = _premiumOfferPopup && _premiumOfferPopup->IsVisible();
        buyPremiumButton->GetNode().SetActive(!popupShown && !owned && sales);
    }
    if (battlePassTabButton) battlePassTabButton->SetInteractable(allowed);
}

void BattlePassController::OnPrimaryPremiumClicked() { ShowPremiumOffer("primary_cta"); }
void BattlePassController::OnPremiumTabClicked() { ShowPremiumOffer("premium_tab"); }

// Reuses a popup component already on the node, or adds one, and initializes it once for this
// controller. Later calls return on the first line.
void BattlePassController::EnsurePremiumOfferPopup() {
    if (_premiumOfferPopup) return;
    BattlePassPremiumOfferPopup* popup = GetNode().GetComponent<BattlePassPremiumOfferPopup>();
    if (!popup) popup = &GetNode().AddComponent<BattlePassPremiumOfferPopup>();
    _premiumOfferPopup = popup;
    popup->Initialize();
}

// Opens the offer if the pass is not owned and sales are open. The source goes into the analytics
// of opening, clicking and dismissing, so the three can be matched.
void BattlePassController::ShowPremiumOffer(const std::string& source) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile || profile->battlePassPremium) return;
    const BattlePassXpTracker::Gate sales = BattlePassXpTracker::CanPurchasePremium(_season);
    if (!sales) {
        Toast::Show(sales.errorMessage.empty() ? "Battle Pass is still loading." : sales.errorMessage, 3.5f);
        return;
    }
    EnsurePremiumOfferPopup();
    TrackBattlePassFunnel("battle_pass_offer_opened", source);
    const Ref<BattlePassController> self(this);
    _premiumOfferPopup->Show(
        _season, profile.get(), PremiumPriceText(), PurchaseWorking(),
        [this, self, source] {
            // The popup keeps these callbacks, which may be called later, so the screen's
            // reference is tested first.
            if (!self) return;
            TrackBattlePassFunnel("battle_pass_purchase_clicked", source);
            if (_premiumOfferPopup) _premiumOfferPopup->SetProcessing(true);
            (void)BuyPremiumThenRefresh(_season ? _season->seasonId : "season_1");
        },
        [this, self, source] {
            if (!self) return;
            TrackBattlePassFunnel("battle_pass_offer_dismissed", source);
            UpdatePremiumButtonState();
        });
    UpdatePremiumButtonState();
}

Task<> BattlePassController::BuyPremiumThenRefresh(std::string seasonId) {
    co_await BuyPremiumAsync(std::move(seasonId));
    if (!IsAlive()) co_return;
    UpdatePremiumButtonState();
    // SetProcessing(true) was called on the click. A purchase that ended without success leaves
    // the popup open, and this refresh hands it the current purchase state again.
    RefreshPremiumOffer();
}

void BattlePassController::RefreshPremiumOffer() {
    // After a completed purchase the event handler has already hidden the popup, so there is
    // nothing to refresh.
    if (!_premiumOfferPopup || !_premiumOfferPopup->IsVisible()) return;
    _premiumOfferPopup->Refresh(_season, GameServices::Player().get(), PremiumPriceText(), PurchaseWorking());
}

}  // namespace qv
