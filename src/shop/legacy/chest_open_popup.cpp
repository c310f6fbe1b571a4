/*
 * Presents a chest, opens it on the device when offline or through the server otherwise, and lays
 * out the drops as reward boxes. Create builds the widgets and Show must follow, because it
 * connects the buttons. An online opening is written to a journal before it is sent, and its
 * request id is kept until the outcome is settled, so that another tap resumes the same opening.
 * The popup or the account may disappear during a network wait, so both are checked before the
 * work goes on.
 */
#include "shop/legacy/chest_open_popup.h"

#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/item_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "shop/chest_drops.h"
#include "shop/shop_overlay.h"
#include "ui/common/reward_box_ui.h"
#include "ui/common/toast.h"

namespace qv::legacy {

QV_COMPONENT(ChestOpenPopup);

namespace {

// The flow and action names locate the journal entry. If they change, openings already stored
// under the old names are no longer found.
constexpr const char* kFlow = "shop";
constexpr const char* kAction = "open";
constexpr const char* kSource = "inventory";

// Records a failed outcome; a committed opening is recorded in SettleOpenedChest instead.
void Resolve(const std::string& requestId, const std::string& code, const std::string& message, int64_t latencyMs) {
    DurablePendingEconomy::Resolve(kFlow, requestId,
                                   {.errorCode = code, .errorMessage = message, .latencyMs = latencyMs});
}

// Gold first, then gems, then the rest, each in the order received.
std::vector<ChestLootRoller::LootDrop> Ordered(const std::vector<ChestLootRoller::LootDrop>& drops) {
    std::vector<ChestLootRoller::LootDrop> ordered;
    // One pass per rank keeps the received order within each group: key, gems, gold becomes gold,
    // gems, key.
    for (const int rank : {0, 1, 2}) {
        for (const ChestLootRoller::LootDrop& drop : drops) {
            if ((drop.isGold ? 0 : drop.isGems ? 1 : 2) == rank) ordered.push_back(drop);
        }
    }
    return ordered;
}

}  // namespace

ChestOpenPopup& ChestOpenPopup::Create(const Widget& parent) {
    Widget root = parent.Add("ChestOpenPopup").Stretch();
    auto& popup = root.With<ChestOpenPopup>();
    // The backdrop and the panel both take taps, so nothing beneath the popup reacts.
    root.Add("Backdrop").Stretch().Image(kBlack.WithAlpha(0.8f)).CatchTaps();
    const Widget panel = ShopOverlay::AddPanel(root).Centered({900, 880}).CatchTaps();
    popup.chestIcon = panel.Add("ChestIcon").Top({150, 150}, {0, -40});
    popup.titleText =
        panel.Add("Title").AlongTop(56, -196, 40).Text("", {.size = 40, .bold = true, .color = {1, 0.9f, 0.5f, 1}});
    popup.subtitleText = panel.Add("Subtitle")
                             .AlongTop(40, -252, 40)
                             .Text("", {.size = 24, .color = {0.84f, 0.8f, 0.96f, 1}, .minSize = 16});
    popup.rewardsRoot = panel.Add("Rewards").Stretch({50, 310, 50, 150});
    // The buttons start with empty handlers; Show supplies the real ones.
    popup.openButton = panel.Add("OpenButton").Bottom({300, 88}, {-170, 30}).Button("ui/button_green", &popup, [] {});
    popup.openButtonText = Widget(popup.openButton).Add("Label").Stretch().Text("OPEN", {.size = 32, .bold = true});
    popup.closeButton =
        panel.Add("CloseButton").Bottom({300, 88}, {170, 30}).Button("ui/button_bluegray", &popup, [] {});
    Widget(popup.closeButton).Add("Label").Stretch().Text("CLOSE", {.size = 30, .bold = true});
    return popup;
}

void ChestOpenPopup::Show(const ItemData* chest, Action onClosed) {
    // Only the pointer is kept, so the item data must outlive the popup. A null chest gives blank
    // texts, and a tap on OPEN then just closes the popup.
    _chestData = chest;
    _onClosed = std::move(onClosed);
    if (chest && chestIcon && !chest->icon.empty()) chestIcon.Icon(chest->icon);
    if (titleText) titleText->SetText(chest ? chest->itemName : "");
    if (subtitleText) subtitleText->SetText(chest ? chest->description : "");
    if (rewardsRoot) rewardsRoot.Active(false);
    if (openButton) {
        Widget(openButton).Active(true);
        openButton->ClearAction();
        openButton->SetHandler(this, &ChestOpenPopup::OnOpenClicked);
    }
    if (openButtonText) openButtonText->SetText("OPEN");
    if (closeButton) {
        closeButton->ClearAction();
        closeButton->SetHandler(this, &ChestOpenPopup::Close);
    }
}

Task<> ChestOpenPopup::OnOpenClicked() {
    // The order of the checks matters: with no player or chest the popup closes, while a missing
    // service only shows a toast and leaves it open for another try. The service check also comes
    // before the offline branch.
    if (!GameServices::Player() || !_chestData) {
        Close();
        co_return;
    }
    if (!GameServices::Instance() || !GameServices::ActiveBackend()) {
        Toast::Show("Chest service is not ready. Tap OPEN to retry.", 3.0f);
        co_return;
    }
    if (GameServices::IsOffline()) {
        OpenOnDevice();
        co_return;
    }
    // Ignores a second tap while a request is still waiting for its answer.
    if (_openInFlight) co_return;
    co_await OpenOnServer();
}

void ChestOpenPopup::OpenOnDevice() {
    // The chest leaves the inventory first: without one there is nothing to roll.
    const ChestDrops drops = OpenChestOnDevice(*_chestData, 0, kSource);
    // No result and an empty list of drops are treated alike; the popup stays as it was.
    if (!drops || drops->empty()) {
        Toast::Show("You do not have this chest.", 2.5f);
        return;
    }
    AudioManager::PlayLevelUp();
    ShowDrops(*drops);
    TurnOpenIntoClose();
}

Task<> ChestOpenPopup::OpenOnServer() {
    const std::optional<ChestOpenRequest> request = OpenRequest();
    if (!request) co_return;
    // The journal entry must exist before anything is sent. If the connection drops afterwards,
    // OpenRequest finds the entry and repeats the opening under the same id.
    DurablePendingEconomy::Put(kFlow, kAction, _chestData->itemName, request->requestId, ToJsonText(*request));
    const Stopwatch latency;
    const AccountFence fence = AccountFence::Capture();
    // This reference turns empty when the popup is destroyed, which lets the code after the wait
    // find out without touching a dead object.
    const Ref<ChestOpenPopup> self(this);
    _openInFlight = true;
    SetButtonsInteractable(false);
    if (openButtonText) openButtonText->SetText("PROCESSING");
    // On false no member may be touched any more, so the flag and the buttons are left alone.
    if (!co_await SendOpenRequest(*request, fence, latency) || !self) co_return;
    _openInFlight = false;
    SetButtonsInteractable(true);
    // After a successful opening the id is empty and the button already says OK; this test keeps
    // that label from being overwritten.
    if (openButtonText && !_pendingOpenRequestId.empty()) openButtonText->SetText("OPEN");
}

// The journal's pending opening of this chest is sent again under its id; one of another chest waits.
std::optional<ChestOpenRequest> ChestOpenPopup::OpenRequest() {
    std::optional<ChestOpenRequest> request;
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        request = FromJsonText<ChestOpenRequest>(entry->payload);
        // The stored entry is used only if it can be read, carries the id it was filed under and
        // names this chest. Otherwise nothing is sent.
        if (!request || request->requestId != entry->requestId || request->chestItemKey != _chestData->itemName) {
            Toast::Show("Finish the previous chest opening first.", 3.5f);
            return std::nullopt;
        }
        _pendingOpenRequestId = entry->requestId;
    }
    // An id left over from an unsettled attempt is used again; a new one is made only when there
    // is none.
    if (_pendingOpenRequestId.empty()) _pendingOpenRequestId = Guid::New();
    if (!request) request = ChestOpenRequest{.requestId = _pendingOpenRequestId, .chestItemKey = _chestData->itemName};
    return request;
}

// Sends the journaled opening and settles its answer; false when the popup or the account is gone meanwhile.
Task<bool> ChestOpenPopup::SendOpenRequest(ChestOpenRequest request, AccountFence fence, Stopwatch latency) {
    const Ref<ChestOpenPopup> self(this);
    try {
        const ChestOpenResult result = co_await fence.backend->RequestOpenChest(request);
        // Comes straight after the wait, before the answer is used: an answer for a closed popup
        // or a previous account must not be applied.
        if (!self || !fence.IsCurrent()) co_return false;
        if (!result.success) {
            SettleOpenRefusal(request, result, latency);
        } else if (result.chestItemKey != _chestData->itemName ||
                   OrElse(result.requestId, request.requestId) != request.requestId) {
            Resolve(request.requestId, "response_mismatch", "Chest response did not match the request",
                    latency.ElapsedMs());
            Toast::Show("Chest status is being reconciled. Tap again shortly.", 3.5f);
        } else {
            // Awaited inside the try block, so an exception while the opening is being settled
            // also ends up in the handler below.
            co_return co_await SettleOpenedChest(request, result, fence, latency);
        }
    } catch (const std::exception& fault) {
        if (!self || !fence.IsCurrent()) co_return false;
        // The pending id is not cleared here, since the server may have opened the chest before
        // the connection failed.
        Resolve(request.requestId, "transport_exception", fault.what(), latency.ElapsedMs());
        Log::Warning("[ChestOpenPopup] Trusted chest open failed: {}", fault.what());
        Toast::Show("Connection interrupted. Tap OPEN to resume.", 3.5f);
    }
    // True says only that the popup and the account are still there; refusals and failures return
    // it too.
    co_return true;
}

// A refusal that the server says changed nothing lets the next tap start a new opening.
void ChestOpenPopup::SettleOpenRefusal(const ChestOpenRequest& request, const ChestOpenResult& result,
                                       const Stopwatch& latency) {
    // An answer with neither code nor message proves nothing about the chest, so it gets a
    // placeholder code and its id is kept for the next try.
    const bool empty = result.errorCode.empty() && result.errorMessage.empty();
    Resolve(request.requestId, empty ? "empty_response" : result.errorCode,
            empty ? "Empty server response" : result.errorMessage, latency.ElapsedMs());
    Toast::Show(OrElse(result.errorMessage, "Chest open could not be verified."), 3.5f);
    if (!empty && DurablePendingEconomy::IsDefinitiveNoChange(result.errorCode, result.errorMessage))
        _pendingOpenRequestId.clear();
}

// The opening is committed; its drops are shown once the profile holds them, else they sync later.
Task<bool> ChestOpenPopup::SettleOpenedChest(ChestOpenRequest request, ChestOpenResult result, AccountFence fence,
                                             Stopwatch latency) {
    const Ref<ChestOpenPopup> self(this);
    // The snapshot sent with the answer is used only if it is present, successful and not held
    // back by the upgrade coordinator. Otherwise the profile is refreshed from the server.
    bool applied =
        result.trustedProfile && result.trustedProfile->success &&
        !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*fence.profile, *result.trustedProfile);
    if (applied) {
        fence.profile->ApplyTrustedSnapshot(*result.trustedProfile, true, false);
    } else if (GameServices* services = GameServices::Instance()) {
        applied = co_await services->RefreshTrustedProfileAsync(true);
        // The refresh is a second wait, so the popup and the account have to be checked again.
        if (!self || !fence.IsCurrent()) co_return false;
    }
    // The opening is recorded as committed whether or not the profile has caught up; the outcome
    // carries that difference along.
    DurablePendingEconomy::Resolve(
        kFlow, request.requestId,
        DurablePendingEconomy::CommittedOutcome(result, latency.ElapsedMs(), applied, result.profileSyncPending));
    if (!applied) {
        // The pending id stays set here, so another tap repeats the same opening rather than
        // starting a new one.
        Toast::Show("Chest opened. Rewards will sync automatically.", 4.0f);
    } else {
        _pendingOpenRequestId.clear();
        // An answer marked as already processed belongs to a repeated request, so its drops are
        // shown but not tracked again.
        Finish(ChestLootRoller::FromServerDrops(result.drops), !result.alreadyProcessed);
    }
    co_return true;
}

void ChestOpenPopup::Finish(std::vector<ChestLootRoller::LootDrop> drops, bool track) {
    if (track) AnalyticsTracker::TrackChestOpened(_chestData->itemName, 0, Count(drops), kSource);
    AudioManager::PlayLevelUp();
    ShowDrops(std::move(drops));
    TurnOpenIntoClose();
}

void ChestOpenPopup::ShowDrops(std::vector<ChestLootRoller::LootDrop> drops) {
    if (subtitleText) Widget(subtitleText).Active(false);
    Widget holder = rewardsRoot;
    if (holder) {
        holder.Active(true);
        // Existing children are hidden before the new grid is added; done afterwards, this would
        // hide the new grid as well.
        for (int i = 0; i < holder->ChildCount(); ++i) Widget(holder->Child(i)).Active(false);
    } else {
        // Without a rewards area the drops get a holder of their own on the popup.
        holder = Widget(this).Add("DropsHolder").Anchors({0.05f, 0.22f}, {0.95f, 0.62f});
    }
    // A grid from an earlier call is replaced, so boxes don't pile up.
    if (_dropsGrid) _dropsGrid.Destroy();
    drops = Ordered(drops);
    _dropsGrid = RewardBoxUI::BuildGrid(holder, Count(drops)).Stretch();
    for (const ChestLootRoller::LootDrop& drop : drops) {
        // Gold and gems use fixed keys for their boxes; other drops use their own key.
        const std::string key = drop.isGold ? "Gold" : drop.isGems ? "Gems" : drop.key;
        RewardBoxUI::BuildBox(_dropsGrid, key, Grouped(drop.amount), 1);
    }
}

void ChestOpenPopup::SetButtonsInteractable(bool interactable) {
    if (openButton) openButton->SetInteractable(interactable);
    // CLOSE is disabled together with OPEN, so the popup can't be dismissed by its own buttons
    // during a request.
    if (closeButton) closeButton->SetInteractable(interactable);
}

void ChestOpenPopup::TurnOpenIntoClose() {
    if (!openButton || !openButtonText) return;
    openButtonText->SetText("OK");
    // Once the drops are shown, the former open button closes the popup, so it can't open another
    // chest.
    openButton->SetHandler(this, &ChestOpenPopup::Close);
}

void ChestOpenPopup::Close() {
    // The callback is taken out before it is called, so a nested Close can't run it twice. It runs
    // while the popup still exists.
    if (const Action closed = std::exchange(_onClosed, {})) closed();
    Widget(this).Destroy();
}

}  // namespace qv::legacy
