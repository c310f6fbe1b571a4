/*
 * Shows a chest opening as an overlay, driven by a coroutine that flies the chest in and the
 * rewards out. Star rewards are known from the start and play straight through; a chest with a
 * roll callback stops at a prompt until the player presses open and the callback's task yields
 * drops. The coroutine, the open button and taps meet in _phase, which decides what each input may
 * do. Close ends the overlay and hands control back through onDone.
 */
#include "shop/chest_open_cinematic.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/item_data.h"
#include "engine/assets/assets.h"
#include "engine/tween/tween.h"
#include "offers/shop_item_data.h"
#include "shop/shop_overlay.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/reward_icons.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* ChestClosedPath = QV_PACK_SPRITE("Component/Chest/Chest_Close_l_03.png");
constexpr const char* ChestOpenPath = QV_PACK_SPRITE("Component/Chest/Chest_Open_SparklingCoin_l_03.png");
constexpr std::array kTierPrices{150, 400, 900};

Ref<ChestOpenCinematic> active;

// The highest gem price among the shop's offers of this chest; 0 when no offer matches or the
// chest has no item name.
int CatalogPriceFor(const ItemData& chest) {
    int highest = 0;
    for (const ShopItemData* item : DataAssets::LoadAll<ShopItemData>("Shop")) {
        if (item->category != ShopCategory::Chest || item->priceType != ShopPriceType::Gems) continue;
        if (!chest.itemName.empty() && item->chestItemKey == chest.itemName)
            highest = std::max(highest, item->priceGems);
    }
    return highest;
}

// Swaps the closed picture's name for the open one: "Chest_Close_l_03.png" becomes
// "Chest_Open_SparklingCoin_l_03.png". An icon without "Chest_Close" in its path gives an empty
// sprite.
Sprite FindOpenVariant(const std::string& closedIcon) {
    if (!ContainsText(closedIcon, "Chest_Close")) return {};
    return Assets::TryLoadSprite(Replace(closedIcon, "Chest_Close", "Chest_Open_SparklingCoin"));
}

}  // namespace

bool ChestOpenCinematic::IsOpen() { return static_cast<bool>(active); }

// The price's tier is the number of thresholds it reaches, and a higher rarity can raise it: 400
// gems reach 150 and 400, so a chest of rank 2 gets max(1, 2) = 2. A price below 1 is looked up in
// the catalog.
int ChestOpenCinematic::TierFor(const ItemData& chest, int priceGems) {
    const int price = priceGems >= 1 ? priceGems : CatalogPriceFor(chest);
    return std::max(RarityRank(chest.rarity) - 1, CountIf(kTierPrices, [&](int least) { return price >= least; }));
}

void ChestOpenCinematic::PlayShopChest(const Widget& uiRoot, const Widget& sourceRect, const ItemData* chestData,
                                       int priceGems, RollAndGrant rollAndGrant, Action onDone) {
    RollAndGrantAsync asTask;
    // An empty callback stays empty, since a wrapped one would pass the check in
    // PlayShopChestAsync and fail only when called.
    if (rollAndGrant) asTask = [rollAndGrant] { return FromResult(rollAndGrant()); };
    PlayShopChestAsync(uiRoot, sourceRect, chestData, priceGems, asTask, std::move(onDone));
}

void ChestOpenCinematic::PlayShopChestAsync(const Widget& uiRoot, const Widget& sourceRect, const ItemData* chestData,
                                            int priceGems, RollAndGrantAsync rollAndGrant, Action onDone) {
    if (!uiRoot || !chestData || !rollAndGrant) {
        if (onDone) onDone();
        return;
    }
    ChestOpenCinematic& cinematic = Spawn(uiRoot, std::move(onDone));
    cinematic._rollAndGrant = std::move(rollAndGrant);
    cinematic._tier = TierFor(*chestData, priceGems);
    cinematic._openSprite = FindOpenVariant(chestData->icon);
    cinematic.Build(sourceRect, Assets::LoadSprite(OrElse(chestData->icon, ChestClosedPath)),
                    ToUpper(chestData->itemName), 4);
    cinematic.BuildButtons();
    // Started last, because Run chooses its path by _rollAndGrant and the reveal needs the sprites
    // and tier set above.
    cinematic._run = cinematic.StartRoutine(cinematic.Run());
}

void ChestOpenCinematic::PlayOwnedChest(const Widget& uiRoot, const ItemData* chestData, int priceGems,
                                        std::string source, RollAndGrantAsync openOnServer, Action onDone) {
    if (!GameServices::ActiveBackend()) {
        Toast::Show("Chest service is not ready. Try again shortly.", 3);
    } else if (GameServices::IsOffline()) {
        // Runs only when the player presses open, so a chest closed before that is still owned.
        // The lambda copies the pointer, not the item: chestData must outlive the overlay.
        const auto roll = [=] { return OpenChestOnDevice(*chestData, priceGems, source); };
        PlayShopChest(uiRoot, {}, chestData, priceGems, roll, std::move(onDone));
    } else {
        PlayShopChestAsync(uiRoot, {}, chestData, priceGems, std::move(openOnServer), std::move(onDone));
    }
}

void ChestOpenCinematic::PlayStarRewards(const Widget& uiRoot, const Widget& sourceRect,
                                         const std::vector<ChapterStarReward>& rewards, Action onDone) {
    if (!uiRoot || rewards.empty()) {
        if (onDone) onDone();
        return;
    }
    ChestOpenCinematic& cinematic = Spawn(uiRoot, std::move(onDone));
    cinematic._openSprite = Assets::LoadSprite(ChestOpenPath);
    cinematic.Build(sourceRect, Assets::LoadSprite(ChestClosedPath), "STAR REWARDS", Count(rewards));
    cinematic.SpawnStarBoxes(rewards);
    cinematic.LayoutRewardGrid(false);
    cinematic._run = cinematic.StartRoutine(cinematic.Run());
}

ChestOpenCinematic& ChestOpenCinematic::Spawn(const Widget& uiRoot, Action onDone) {
    auto& cinematic = ShopOverlay::Spawn(uiRoot, "ChestOpenCinematic").With<ChestOpenCinematic>();
    active = cinematic;
    cinematic._onDone = std::move(onDone);
    OverlayRegistry::Join(cinematic, OverlayKind::ChestOpenCinematic);
    // Nothing beneath closes while a chest is on its way, whose close button shows only before it opens; once its
    // rewards are shown the key carries on as a tap does.
    BackKey::Hold(cinematic, [&cinematic] {
        return cinematic._phase != Phase::Done && (!cinematic._closeButton || !cinematic._closeButton->IsActive());
    });
    return cinematic;
}

Routine ChestOpenCinematic::Run() {
    FlyChestIn();
    co_await Seconds(0.62f);
    if (_rollAndGrant) {
        co_await WaitForShopOpenAndReveal();
    } else {
        co_await OpenAndReveal();
    }
}

Routine ChestOpenCinematic::WaitForShopOpenAndReveal() {
    // Repeats until there is a list of drops, even an empty one; each failed attempt brings the
    // prompt back with retry set.
    for (bool retry = false; !_resolvedDrops; retry = true) {
        _phase = Phase::WaitOpen;
        ShowOpenPrompt(retry);
        // The phase holds the wait until a press, the task until its answer is in.
        co_await Until([this] { return _phase == Phase::PendingOpen && !_openTask.IsRunning(); });
        if (_openTask.Succeeded()) _resolvedDrops = _openTask.Result();
        if (!_resolvedDrops) RestoreOpenRetry();
    }
    // An empty list means that there was no chest to open, so the overlay closes with nothing to
    // reveal.
    if (_resolvedDrops->empty()) {
        Close();
        co_return;
    }

    _phase = Phase::Opening;
    SnapChestToCenter();
    _openButton.Hidden();
    SpawnDropBoxes(*_resolvedDrops);
    LayoutRewardGrid(true);
    // Tier 2 starts at 400 gems or rarity rank 3; such a chest shakes for half a second first.
    if (_tier >= 2) {
        ShakeChest();
        co_await Seconds(0.5f);
    }
    co_await OpenAndReveal();
}

Routine ChestOpenCinematic::OpenAndReveal() {
    _phase = Phase::Opening;
    OpenChestVisual();
    co_await Seconds(0.32f);
    // FlyBoxesOut starts the flight and answers how long it takes.
    co_await Seconds(FlyBoxesOut());
    FinishVisuals();
}

void ChestOpenCinematic::OnOpenClicked() {
    // A second press while the first is pending stops here, so one prompt starts one opening.
    if (_phase != Phase::WaitOpen) return;
    _phase = Phase::PendingOpen;
    ShowTrustedOpenPendingFeedback();
    try {
        _openTask = _rollAndGrant();
    } catch (const std::exception& fault) {
        // The phase stays PendingOpen, which lets the waiting coroutine go on to RestoreOpenRetry
        // and show this message.
        _openFailure = fault.what();
        Log::Warning("[ChestOpen] Could not start chest open: {}", _openFailure);
    }
}

void ChestOpenCinematic::RestoreOpenRetry() {
    // Empty when the task ended with neither drops nor a fault, which is told as an interrupted
    // connection. Task and message are both cleared below, so that the next attempt does not
    // report this one's failure.
    const std::string reason = _openTask.IsFaulted() ? _openTask.FaultMessage() : _openFailure;
    if (!reason.empty()) Log::Warning("[ChestOpen] Trusted chest open failed: {}", reason);
    _openTask = {};
    _openFailure.clear();
    SnapChestToCenter();
    Toast::Show(reason.empty() ? "Connection interrupted. Tap OPEN to resume." : reason + " Tap OPEN to retry.", 3.5f);
}

void ChestOpenCinematic::OnTap() {
    if (_phase == Phase::Done) {
        Close();
    } else if (_phase == Phase::Flying && _rollAndGrant) {
        // The drops are not known yet, so a tap cannot skip to the rewards; it only cuts the
        // flight short and goes to the prompt.
        SnapChestToCenter();
        RestartRoutine(_run, WaitForShopOpenAndReveal());
    } else if (_phase == Phase::Flying || _phase == Phase::Opening) {
        // Reached with the rewards already known: star rewards in flight, or any opening under
        // way. Taps in WaitOpen and PendingOpen do nothing.
        SkipToEnd();
    }
}

void ChestOpenCinematic::SkipToEnd() {
    // Stopped first, or the routine would go on with the reveal after the final grid is shown.
    _run.Stop();
    SnapChestToCenter();
    ShowFinalGrid();
    FinishVisuals();
}

void ChestOpenCinematic::CloseWithoutOpening() {
    // Refused once open is pressed, as the roll may already have taken the chest and its rewards
    // are still to be shown.
    if (_phase == Phase::Flying || _phase == Phase::WaitOpen) Close();
}

void ChestOpenCinematic::Close() {
    Tween::KillOwnedBy(this);
    // Moved into a local so that nothing of this object is read after Destroy, and a second Close
    // finds no callback to run again. It is called last, when the overlay has been told to go.
    const Action onDone = std::exchange(_onDone, {});
    Widget(this).Destroy();
    if (onDone) onDone();
}

}  // namespace qv
