// The daily market's free gift in the claim outbox: journalled under an id that its owner, market day and seed decide,
// shown at once and settled with the server, which confirms it or has it taken back.
#include <climits>

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_claim_outbox.h"

namespace qv::OptimisticClaimCoordinator {
namespace {

constexpr const char* kKind = "daily_market_gift";
constexpr const char* kLogTag = "[OptimisticClaim] ";
// Compared with the attempts stored on the entry: with 22 a mismatched answer leaves the claim
// pending, with 23 the claim is given up.
constexpr int kMismatchAttempts = 23;

// The comparison is exact, so "Gold" gives "gold" while "gold" or "Gem" gives "item". Journal
// entries are checked against this same function, so a change here makes gifts already journalled
// under the old mapping fail their checks.
std::string RewardTypeFor(std::string_view key) { return key == "Gold" ? "gold" : "item"; }

// An empty code or message is replaced by a general one, so a refusal built here carries both. The
// request id may be empty when the claim stopped before it had a gift to name.
DailyMarketResult DailyMarketGiftFailure(std::string requestId, std::string code, std::string message) {
    DailyMarketResult result{.requestId = std::move(requestId), .action = "claim_gift"};
    result.errorCode = code.empty() ? "client_unavailable" : std::move(code);
    result.message = message.empty() ? "Daily gift unavailable" : std::move(message);
    return result;
}

// Builds the success answer from the journal entry, before the server has spoken, hence the
// pending sync flag. Balances are read from the profile as it stands, so it must run after the
// projection: with 100 gold and a gift of 50, the result carries 150. A null profile gives zero
// balances.
DailyMarketResult DailyMarketGiftImmediateResult(const ClaimEntry& entry, const PlayerProfile* profile, bool already) {
    return {
        .success = true,
        .alreadyProcessed = already,
        .profileSyncPending = true,
        .requestId = entry.requestId,
        .action = "claim_gift",
        .seed = entry.marketSeed,
        .lastRefreshUtc = entry.marketRotationUtc,
        .gems = profile ? profile->gems : 0,
        .gold = profile ? profile->gold : 0,
        .gift = DailyMarketGiftRewardResult{entry.rewardType, entry.rewardKey, entry.rewardAmount, entry.rewardKey}};
}

// Ties an entry to the live profile object, the signed-in owner and the market the profile shows
// now. The caller picks the marker state it expects: unclaimed just before the gift is shown,
// claimed when a shown gift is answered again or taken back. A refreshed market makes this false
// even for a well-formed entry.
bool DailyMarketGiftEntryMatchesProfile(const ClaimEntry& entry, const PlayerProfile& profile, const std::string& owner,
                                        bool requireClaimedMarker) {
    GameServices* services = GameServices::Instance();
    return entry.kind == kKind && services && services->CurrentPlayer().get() == &profile &&
           CurrentOwnerId() == owner && profile.playerId == owner && entry.ownerPlayerId == owner &&
           entry.marketSeed != 0 && entry.marketSeed == profile.dailyMarketSeed &&
           entry.marketRotationUtc == profile.dailyMarketLastRefreshUtc &&
           entry.requestId == DailyMarketGiftRequestId(owner, entry.marketRotationUtc, entry.marketSeed) &&
           entry.rewardKey == profile.dailyMarketFreeRewardKey && entry.rewardAmount > 0 &&
           entry.rewardAmount == profile.dailyMarketFreeRewardAmount &&
           entry.rewardType == RewardTypeFor(entry.rewardKey) &&
           profile.dailyMarketFreeRewardClaimed == requireClaimedMarker;
}

// Adds the reward and sets the claimed marker together. Each refusal comes before the first write,
// so false means that the profile is unchanged.
bool TryApplyDailyMarketGiftProjection(PlayerProfile& profile, const ClaimEntry& entry) {
    if (profile.dailyMarketFreeRewardClaimed || entry.rewardAmount <= 0) return false;
    if (entry.rewardType == "gold") {
        // The limit is found by subtraction because the sum itself could overflow. The amount is
        // known to be positive here, so the subtraction cannot.
        if (profile.gold > INT64_MAX - entry.rewardAmount) return false;
        profile.gold += entry.rewardAmount;
    } else if (!entry.rewardKey.empty()) {
        const int count = profile.GetItemCount(entry.rewardKey);
        // With INT_MAX - 5 held and a gift of 10, the limit is INT_MAX - 10, so the gift is
        // refused instead of wrapping round.
        if (count > INT_MAX - entry.rewardAmount) return false;
        profile.SetItemCount(entry.rewardKey, count + entry.rewardAmount);
    } else {
        return false;
    }
    // Set only once the reward is in, as this marker is what stops a second projection of the same
    // gift.
    profile.dailyMarketFreeRewardClaimed = true;
    return true;
}

// Checks the entry against itself and the owner, without a profile. A gift from a market that has
// since refreshed can therefore still be sent, and the server decides. Recomputing the id catches
// an owner, rotation or seed that no longer belongs to it.
bool DailyMarketGiftJournalContractIsValid(const ClaimEntry& entry, const std::string& owner) {
    return entry.kind == kKind && !owner.empty() && owner == entry.ownerPlayerId && entry.marketSeed != 0 &&
           !entry.marketRotationUtc.empty() && !entry.rewardKey.empty() && entry.rewardAmount >= 1 &&
           entry.requestId == DailyMarketGiftRequestId(owner, entry.marketRotationUtc, entry.marketSeed) &&
           entry.rewardType == RewardTypeFor(entry.rewardKey);
}

// These codes end the claim at the first answer. Anything else, an empty code included, is retried
// until the attempt limit is reached.
bool IsTerminalDailyMarketGiftError(std::string_view code) {
    return code == "invalid_request" || code == "invalid_action" || code == "request_mismatch" ||
           code == "market_refreshed" || code == "daily_gift_unavailable";
}

// The count sent is one above the stored one, so an entry holding 4 attempts is reported as 5.
void TrackDailyMarketGiftSettlement(const ClaimEntry& entry, std::string_view phase, bool committed, bool match,
                                    bool quarantined) {
    AnalyticsTracker::Track("optimistic_claim_settlement", {{"request_id", entry.requestId},
                                                            {"kind", kKind},
                                                            {"market_seed", entry.marketSeed},
                                                            {"phase", phase},
                                                            {"committed", committed},
                                                            {"reward_contract_match", match},
                                                            {"quarantined", quarantined},
                                                            {"attempts", entry.attempts + 1}});
}

// Takes the reward back only if this entry was shown and the profile still shows the same market
// gift as claimed. After a market refresh or an account change the balance is left alone and just
// the entry's flag is cleared. The event tells the two cases apart by whether the balance was
// changed.
void RollBackDailyMarketGiftProjection(GameServices* services, ClaimEntry& entry, const std::string& owner,
                                       std::string_view reason) {
    bool mutated = false;
    PlayerProfile* profile = services ? services->CurrentPlayer().get() : nullptr;
    if (entry.projectionApplied && profile && DailyMarketGiftEntryMatchesProfile(entry, *profile, owner, true)) {
        if (entry.rewardType == "gold") {
            // The player may have spent part of the gift already. With 30 gold left from a gift of
            // 50, the balance stops at 0 and does not become -20. Items are limited in the same
            // way.
            profile->gold = std::max<int64_t>(0, profile->gold - entry.rewardAmount);
        } else {
            profile->SetItemCount(entry.rewardKey,
                                  std::max(0, profile->GetItemCount(entry.rewardKey) - entry.rewardAmount));
        }
        // Must follow the match check above, which requires the marker to be set. Clearing it
        // makes the profile show the gift as unclaimed again.
        profile->dailyMarketFreeRewardClaimed = false;
        mutated = true;
        // Cleared before the notification, so whatever it reaches already sees an entry that is no
        // longer projected.
        entry.projectionApplied = false;
        NotifyDailyMarketGiftStateChanged();
    }
    // Also covers the case where nothing was taken back, so a later rollback of this entry cannot
    // subtract from the balance.
    entry.projectionApplied = false;
    AnalyticsTracker::Track("reward_projection_rollback", {{"request_id", entry.requestId},
                                                           {"kind", kKind},
                                                           {"reason", reason},
                                                           {"canonical_balance_mutated", mutated},
                                                           {"authoritative_refresh_requested", true}});
}

// Settles the entry for good after a refusal of the server or of the journal.
bool Reject(GameServices* services, ClaimEntry& entry, const std::string& owner, std::string_view reason,
            bool remember) {
    // A remembered id is turned away by RefuseBeforeJournal on the next claim. Claims that merely
    // ran out of attempts are not remembered, so the same gift can be journalled again.
    if (remember) {
        RememberRejection(entry.requestId, reason);
        State().rejectionNeedsRefresh = true;
    }
    RollBackDailyMarketGiftProjection(services, entry, owner, reason);
    State().dailyMarketGiftStateRefreshPending = true;
    if (services) RequestTrustedRefresh();
    // The result is the same in every case, so a caller can return it directly as "settled".
    return true;
}

// Reports the earnings once the server has confirmed a gift that was shown here. The balance sent
// is the one after the gift, since the projection added it earlier. OnAnswer calls this only for
// claims not processed before, which is why that field is a fixed false.
void TrackConfirmedGift(const ClaimEntry& entry, const PlayerProfile& profile) {
    const bool gold = entry.rewardType == "gold";
    AnalyticsTracker::Track("market_free_gift_claimed", {{"source", "daily_market_free"},
                                                         {"item_id", "market_free_daily_gift"},
                                                         {"market_seed", entry.marketSeed},
                                                         {"reward_type", gold ? "Gold" : "Item"},
                                                         {"reward_key", entry.rewardKey},
                                                         {"reward_amount", entry.rewardAmount},
                                                         {"already_processed", false}});
    AnalyticsTracker::TrackRewardClaimed("daily_market_free", gold ? "Gold" : "Item", entry.rewardKey,
                                         entry.rewardAmount, entry.marketRotationUtc, "");
    if (gold) {
        AnalyticsTracker::TrackCurrencyEarned("gold", entry.rewardAmount, "daily_market_free", profile.gold, {}, "");
    } else {
        AnalyticsTracker::TrackItemEarned(entry.rewardKey, entry.rewardAmount, "daily_market_free", "");
    }
}

// Turns one server answer into a decision: true means the entry is finished, false leaves it
// pending for another attempt. The caller has already checked that the account is unchanged and
// that a current player exists.
bool OnAnswer(GameServices* services, ClaimEntry& entry, const std::string& owner, const DailyMarketRequest& request,
              const DailyMarketResult& answer) {
    // An answer that does not name this very request says nothing about this gift, so neither its
    // success nor its error code is read.
    if (answer.requestId.empty() || answer.action.empty() || answer.requestId != request.requestId ||
        answer.action != request.action) {
        const bool quarantined = entry.attempts >= kMismatchAttempts;
        TrackDailyMarketGiftSettlement(entry, "response_mismatch", false, false, quarantined);
        // Below the limit the left side is false, so Reject is not called and the entry stays
        // pending. At the limit Reject runs and its true ends the claim.
        return quarantined && Reject(services, entry, owner, "response_mismatch", true);
    }
    if (answer.success) {
        // The presence of a gift is tested first because the later terms read through it. Market,
        // type, key and amount must all equal what was journalled and shown.
        const bool match = answer.gift && answer.seed == entry.marketSeed &&
                           answer.lastRefreshUtc == entry.marketRotationUtc && answer.gift->type == entry.rewardType &&
                           answer.gift->key == entry.rewardKey && answer.gift->amount > 0 &&
                           answer.gift->amount == entry.rewardAmount;
        // The server accepted the claim but with another market or reward than the one shown. The
        // local reward is withdrawn and a refresh requested, and the event still says committed
        // because the server did grant something.
        if (!match) {
            Reject(services, entry, owner, "reward_contract_changed", true);
            TrackDailyMarketGiftSettlement(entry, "reward_mismatch", true, false, false);
            return true;
        }
        State().dailyMarketGiftStateRefreshPending = true;
        // Earnings are reported only for a gift shown on this device and processed by the server
        // for the first time. A repeated answer, or a gift never projected, counts as recovered,
        // which keeps the same gift from being reported twice.
        const bool committed = entry.projectionApplied && !answer.alreadyProcessed;
        if (committed) TrackConfirmedGift(entry, *services->CurrentPlayer());
        TrackDailyMarketGiftSettlement(entry, committed ? "committed" : "recovered", true, true, false);
        return true;
    }
    const std::string& code = answer.errorCode;
    const bool terminal = IsTerminalDailyMarketGiftError(code);
    // Errors that are not final still end the claim once the stored attempts reach the limit.
    const bool gaveUp = !terminal && entry.attempts >= MaxAttemptsBeforeGiveUp;
    if (!terminal && !gaveUp) return false;
    // The last argument makes only a final refusal remembered. An empty error code is given a
    // reason of its own so that the rollback event is not blank.
    Reject(services, entry, owner, code.empty() ? "daily_market_gift_rejected" : code, terminal);
    Log::Warning("{}Server rejected Daily Market gift {}: {}{}", kLogTag, entry.requestId, code,
                 gaveUp ? fmt::format(" (gave up after {} attempts)", entry.attempts) : "");
    AnalyticsTracker::Track("optimistic_claim_rejected", {{"request_id", entry.requestId},
                                                          {"kind", kKind},
                                                          {"market_seed", entry.marketSeed},
                                                          {"error_code", code},
                                                          {"attempts", entry.attempts},
                                                          {"gave_up", gaveUp}});
    TrackDailyMarketGiftSettlement(entry, gaveUp ? "gave_up" : "rejected", false, false, !terminal);
    return true;
}

// Whether the service root, its backend and the signed-in owner are all this profile's.
bool OwnsProfile(GameServices* services, const std::string& owner, const PlayerProfile& profile) {
    // The address comparison demands the live profile object, not a copy with the same id. An
    // empty owner is refused separately because it would equal an empty player id.
    return services && services->Backend() && IsServerBackend() && services->CurrentPlayer().get() == &profile &&
           !owner.empty() && owner == profile.playerId;
}

// The gift that today's market offers this owner, as the journal keeps it.
ClaimEntry GiftEntryFor(const PlayerProfile& profile, const std::string& owner) {
    // Copies the profile's values without judging them. A zero seed, an empty key or an amount
    // below 1 is sorted out later by RefuseBeforeJournal.
    return ClaimEntry{
        .kind = kKind,
        .requestId = DailyMarketGiftRequestId(owner, profile.dailyMarketLastRefreshUtc, profile.dailyMarketSeed),
        .rewardType = RewardTypeFor(profile.dailyMarketFreeRewardKey),
        .rewardKey = profile.dailyMarketFreeRewardKey,
        .rewardAmount = profile.dailyMarketFreeRewardAmount,
        .ownerPlayerId = owner,
        .marketSeed = profile.dailyMarketSeed,
        .marketRotationUtc = profile.dailyMarketLastRefreshUtc};
}

// Matches on kind alone, so an unsettled gift of an earlier market day is found too and holds back
// today's. The outbox must have been loaded first, as it is read without a check. The returned
// pointer keeps the entry alive even if it leaves the list.
std::shared_ptr<ClaimEntry> FirstGiftEntry() {
    for (const auto& entry : State().outbox->entries) {
        if (entry->kind == kKind) return entry;
    }
    return nullptr;
}

// One gift is journaled at a time: the one shown already answers again, and any other waits.
DailyMarketResult AnswerWhilePending(const ClaimEntry& pending, const PlayerProfile& profile,
                                     const std::string& owner) {
    (void)DrainAsync();
    // Success is repeated only if the pending gift is the one this profile shows as claimed.
    // Nothing is added a second time. In other cases the caller gets the pending entry's id, which
    // may differ from today's.
    if (pending.projectionApplied && DailyMarketGiftEntryMatchesProfile(pending, profile, owner, true))
        return DailyMarketGiftImmediateResult(pending, &profile, true);
    return DailyMarketGiftFailure(pending.requestId, "reward_syncing",
                                  "Your daily gift is syncing. Please wait a moment.");
}

// Why the gift cannot be journaled now, if it cannot: another market action, no gift, or one refused already.
std::optional<DailyMarketResult> RefuseBeforeJournal(GameServices& services, const ClaimEntry& gift,
                                                     const PlayerProfile& profile) {
    // Checked first and answered without a request id, since the obstacle is another action and
    // not this gift.
    if (DurablePendingEconomy::GetPending("market", "action"))
        return DailyMarketGiftFailure("", "reward_syncing", "Another market action is still syncing.");
    if (gift.marketSeed == 0 || gift.marketRotationUtc.empty() || gift.rewardKey.empty() || gift.rewardAmount < 1 ||
        profile.dailyMarketFreeRewardClaimed)
        return DailyMarketGiftFailure(gift.requestId, "daily_gift_unavailable", "The daily gift is not available.");
    // The server or the journal check has refused this id before, so sending it again would be
    // pointless. The profile is refreshed instead, as its view of the market may be out of date.
    if (IsKnownRejected(gift.requestId)) {
        State().rejectionNeedsRefresh = true;
        services.RequestTrustedProfileRefreshAfterProgression();
        return DailyMarketGiftFailure(gift.requestId, "claim_rejected",
                                      "The daily gift is refreshing. Please try again.");
    }
    return std::nullopt;
}

// Journals the gift before anything is shown; false, with the journal as it was, when it cannot be saved.
bool JournalGift(const ClaimEntry& gift) {
    Enqueue(gift);
    if (SaveOutbox()) return true;
    // An entry left in memory would be found by FirstGiftEntry, and each later tap would be told
    // that the gift is still syncing. The second save brings the stored outbox into line where it
    // can.
    RemoveEntries(gift.requestId);
    (void)SaveOutbox();
    return false;
}

// Whether, with the gift journaled, the account and the market are still those the claim began with.
bool StillCurrent(GameServices* services, int generation, const std::shared_ptr<ClaimEntry>& entry,
                  const PlayerProfile& profile, const std::string& owner) {
    // The null test on the entry must come before it is dereferenced. The marker is expected to be
    // unclaimed, as the gift has not been shown yet.
    return State().accountGeneration == generation && services == GameServices::Instance() && IsServerBackend() &&
           entry && DailyMarketGiftEntryMatchesProfile(*entry, profile, owner, false);
}

// Grants the journaled gift on the device at once; the server's answer confirms it later or takes it back.
DailyMarketResult ShowProjectedGift(PlayerProfile& profile, const ClaimEntry& entry) {
    // The gift can be refused here, for instance when the balance is too close to its limit. The
    // entry stays in the journal and is sent all the same, so the reward is delayed and not lost
    // from the queue.
    if (!TryApplyDailyMarketGiftProjection(profile, entry)) {
        (void)DrainAsync();
        return DailyMarketGiftFailure(entry.requestId, "projection_failed",
                                      "Your daily gift is syncing. Please wait a moment.");
    }
    // Comes after the profile has changed and before the drain starts. Settlement reads this flag
    // to tell committed from recovered, and a rollback takes back only an entry that carries it.
    MarkProjectionApplied(entry.requestId);
    NotifyDailyMarketGiftStateChanged();
    AnalyticsTracker::Track("optimistic_claim_projected", {{"request_id", entry.requestId},
                                                           {"kind", kKind},
                                                           {"market_seed", entry.marketSeed},
                                                           {"reward_type", entry.rewardType},
                                                           {"reward_key", entry.rewardKey},
                                                           {"reward_amount", entry.rewardAmount}});
    (void)DrainAsync();
    return DailyMarketGiftImmediateResult(entry, &profile, false);
}

}  // namespace

// The same owner, rotation and seed always give the same id, so a repeated claim reuses it. The
// checks above recompute it, so any change to the text or the hash invalidates entries already
// journalled.
std::string DailyMarketGiftRequestId(std::string_view ownerId, std::string_view rotationUtc, int seed) {
    // The separator keeps neighbouring fields apart. Without it, rotation "x1" with seed 23 and
    // rotation "x12" with seed 3 would both read "x123".
    const std::u16string text =
        ToUtf16(std::string(ownerId) + '\x1f' + std::string(rotationUtc) + '\x1f' + std::to_string(seed));
    // This is 64-bit FNV-1a, taken over the UTF-16 units with the low byte first. The explicit
    // byte order makes the result independent of the machine.
    uint64_t hash = 14695981039346656037ull;
    for (const char16_t unit : text) {
        for (const uint8_t byte : {static_cast<uint8_t>(unit & 0xff), static_cast<uint8_t>(unit >> 8)}) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    // Padding with zeros to 16 hex digits gives each id the same length.
    return fmt::format("market_gift_{:016x}", hash);
}

// The order matters: check the account, load the outbox, answer for a pending gift, refuse what
// cannot be claimed, save the entry, and only then change the profile. A gift is thus never shown
// without a saved entry that can settle it.
DailyMarketResult ClaimDailyMarketGiftInstant(PlayerProfile& profile) {
    GameServices* services = GameServices::Instance();
    const std::string owner = CurrentOwnerId();
    if (!OwnsProfile(services, owner, profile))
        return DailyMarketGiftFailure("", "account_changed", "The player account changed. Please try again.");
    const ClaimEntry gift = GiftEntryFor(profile, owner);
    EnsureLoaded();
    // Taken after loading and compared again once the entry is saved, to notice an account change
    // in between.
    const int generation = State().accountGeneration;
    if (const std::shared_ptr<ClaimEntry> pending = FirstGiftEntry())
        return AnswerWhilePending(*pending, profile, owner);
    if (std::optional<DailyMarketResult> refusal = RefuseBeforeJournal(*services, gift, profile)) return *refusal;
    if (!JournalGift(gift)) {
        return DailyMarketGiftFailure(gift.requestId, "local_journal_unavailable",
                                      "Could not safely queue the daily gift. Please try again.");
    }
    const std::shared_ptr<ClaimEntry> entry = FindEntry(gift.requestId);
    // The entry is left in the journal and the drain started, so the gift can still settle
    // although it is not shown now.
    if (!StillCurrent(services, generation, entry, profile, owner)) {
        (void)DrainAsync();
        return DailyMarketGiftFailure(gift.requestId, "account_changed",
                                      "The player account changed. Your gift will sync safely.");
    }
    return ShowProjectedGift(profile, *entry);
}

// True means the entry is finished, false that it should be tried again. The entry and the owner
// id are held by value because the coroutine outlives the call that started it.
Task<bool> SettleDailyMarketGiftAsync(GameServices* services, std::shared_ptr<ClaimEntry> entry, int generation,
                                      std::string ownerId) {
    // A malformed entry is never sent. It is remembered as rejected and closed, even when there is
    // no backend to ask.
    if (!DailyMarketGiftJournalContractIsValid(*entry, ownerId)) {
        RememberRejection(entry->requestId, "journal_contract_invalid");
        State().rejectionNeedsRefresh = true;
        RollBackDailyMarketGiftProjection(services, *entry, ownerId, "journal_contract_invalid");
        State().dailyMarketGiftStateRefreshPending = true;
        if (services) RequestTrustedRefresh();
        co_return true;
    }
    if (!services || !services->Backend()) co_return false;
    const DailyMarketRequest request{.requestId = entry->requestId, .action = "claim_gift"};
    // The local pointer keeps the backend alive while the coroutine is suspended.
    const std::shared_ptr<IBackendService> backend = services->Backend();
    DailyMarketResult answer;
    try {
        answer = co_await backend->RequestDailyMarketAction(request);
    } catch (const std::exception& fault) {
        if (State().accountGeneration == generation && CurrentOwnerId() == ownerId)
            Log::Warning("{}Daily Market gift settle threw (will retry): {}", kLogTag, fault.what());
        // Whether the server handled the request is unknown after a fault. The entry stays and is
        // sent again under the same id.
        co_return false;
    }
    // The player may have changed during the wait. The answer is then dropped unread, so it cannot
    // touch another account's profile.
    if (State().accountGeneration != generation || CurrentOwnerId() != ownerId ||
        services != GameServices::Instance() || !services->CurrentPlayer() ||
        services->CurrentPlayer()->playerId != ownerId)
        co_return false;
    co_return OnAnswer(services, *entry, ownerId, request, answer);
}

}  // namespace qv::OptimisticClaimCoordinator
