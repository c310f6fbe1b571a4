// The authority half of the battle pass tracker: the server's season and state, and the experience of a victory.
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "progression/battle_pass_database.h"
#include "progression/pass/battle_pass_tracker_state.h"

namespace qv::BattlePassXpTracker {
namespace {

using enum BattlePassAuthorityStatus;
using detail::State;

std::shared_ptr<IBackendService> Backend() { return GameServices::ActiveBackend(); }

// True when the loaded state belongs to exactly these two objects and both still carry the owner's
// id. The id test is needed as well, since the same backend or profile object can come to hold
// another player. An expired weak pointer locks to null and so can't match.
bool IsOwnerCache(const PlayerProfile* profile, const IBackendService* backend) {
    const detail::TrackerState& state = State();
    if (!profile || !backend || state.authorityOwnerId.empty()) return false;
    if (state.authorityProfile.lock().get() != profile || state.authorityBackend.lock().get() != backend) return false;
    return backend->PlayerId() == state.authorityOwnerId && profile->playerId == state.authorityOwnerId;
}

// Opens a new load and returns its number. Raising the generation makes the status writes of
// earlier loads fall away in SetAuthorityStatus.
int BeginAuthorityLoad(const std::shared_ptr<PlayerProfile>& profile, const std::shared_ptr<IBackendService>& backend) {
    detail::TrackerState& state = State();
    const int generation = ++state.authorityGeneration;
    const std::string ownerId = backend ? backend->PlayerId() : std::string();
    Authority& authority = state.authority;
    // Warm means that the last load ended Ready for the same owner, profile and backend, so its
    // season values can stay readable during the reload. It has to be worked out before the owner
    // fields and the status are overwritten below, as it compares against their old values.
    const bool warm = !GameServices::IsOffline() && authority.status == Ready && authority.seasonActive &&
                      !authority.seasonId.empty() && authority.xpMax >= 1 && !ownerId.empty() &&
                      ownerId == state.authorityOwnerId && state.authorityProfile.lock() == profile &&
                      state.authorityBackend.lock() == backend;
    state.authorityProfile = profile;
    state.authorityBackend = backend;
    state.authorityOwnerId = ownerId;
    authority.hasWarmSnapshot = warm;
    authority.status = Loading;
    // A cold load clears the old season, so that another account's or an ended season's numbers
    // aren't shown while waiting.
    if (!warm) {
        authority.seasonId.clear();
        authority.seasonEndUtc.clear();
        authority.xpMax = 0;
        authority.seasonActive = false;
        authority.dailyXpCap = 0;
        authority.dailyXpUsed = 0;
    }
    authority.errorCode = "state_loading";
    authority.errorMessage = "Loading Battle Pass...";
    return generation;
}

// Ends or changes a load's status, unless a newer load or an account reset has raised the
// generation since. The warm mark goes too, because it describes a load still under way.
void SetAuthorityStatus(int generation, BattlePassAuthorityStatus status, std::string code, std::string message) {
    if (generation != State().authorityGeneration) return;
    Authority& authority = State().authority;
    authority.hasWarmSnapshot = false;
    authority.status = status;
    authority.errorCode = std::move(code);
    authority.errorMessage = std::move(message);
}

void SetAuthorityUnavailable(const std::string& code, const std::string& message) {
    // Must come first: it replaces the whole authority and would wipe the status and the error set
    // below. It also raises the generation, so a load still running can't overwrite them.
    ResetForAccountChange();
    Authority& authority = State().authority;
    authority.status = Unavailable;
    authority.errorCode = code.empty() ? "state_unavailable" : code;
    authority.errorMessage = message.empty() ? "Battle Pass is temporarily unavailable" : message;
}

// Asked after each wait in RefreshOnline. The player, the backend or the account may have changed
// meanwhile, or a newer load may have begun, and the answer must then not reach the profile.
bool IsAuthorityContextCurrent(const std::shared_ptr<PlayerProfile>& profile,
                               const std::shared_ptr<IBackendService>& backend, const std::string& ownerId,
                               int generation) {
    if (generation != State().authorityGeneration || !GameServices::Instance()) return false;
    if (GameServices::Player() != profile || Backend() != backend) return false;
    return !ownerId.empty() && ownerId == State().authorityOwnerId && IsOwnerCache(profile.get(), backend.get());
}

// Without a server the local season data is the authority. The given season is used if there is
// one, else the active one; with neither, the load ends as a mismatch.
Task<bool> RefreshOffline(std::shared_ptr<PlayerProfile> profile, const BattlePassData* season, int generation) {
    if (!season) season = BattlePassDatabase::GetActive();
    if (!season) {
        SetAuthorityStatus(generation, ConfigMismatch, "config_mismatch", "Battle Pass season data is unavailable");
        co_return false;
    }
    profile->ResetBattlePassIfNewSeason(season->seasonId);
    Authority& authority = State().authority;
    authority.seasonId = season->seasonId;
    authority.seasonEndUtc = season->seasonEndUtc;
    authority.xpMax = std::max(0, season->MaxXp());
    authority.seasonActive = true;
    SetAuthorityStatus(generation, Ready, "", "");
    co_return true;
}

// Writes the answer into the profile and the authority before judging it. A mismatched or ended
// season therefore still leaves the server's values in place, while the status keeps CheckInteract
// from allowing anything.
bool ApplyAnswer(PlayerProfile& profile, const BattlePassStateResult& result, int generation) {
    ApplyServerState(profile, result);
    Authority& authority = State().authority;
    authority.seasonId = result.seasonId;
    authority.seasonEndUtc = result.seasonEndUtc;
    authority.xpMax = std::max(0, result.xpMax);
    authority.seasonActive = result.active;
    // Tested before the end of the season, so an ended season whose content also differs is
    // reported as a mismatch.
    if (!ConfigMatches(BattlePassDatabase::GetBySeasonId(authority.seasonId), result)) {
        SetAuthorityStatus(generation, ConfigMismatch, "config_mismatch",
                           "Battle Pass content does not match the server");
        return false;
    }
    if (!result.active) {
        SetAuthorityStatus(generation, Ended, "season_ended", "This Battle Pass season has ended");
        return false;
    }
    SetAuthorityStatus(generation, Ready, "", "");
    // Runs once the status is Ready and the server's claimed tiers are in the profile.
    ProcessPendingInstantClaimConfirmations();
    return true;
}

// Lets local changes settle, asks the server, and applies the answer if nothing has moved in
// between. A false result always leaves the profile's battle pass as it was, except where
// ApplyAnswer has written it.
Task<bool> RefreshOnline(std::shared_ptr<PlayerProfile> profile, std::shared_ptr<IBackendService> backend,
                         int generation) {
    const std::string ownerId = backend->PlayerId();
    if (ownerId.empty() || ownerId != profile->playerId) {
        SetAuthorityStatus(generation, Unavailable, "account_changed", "Battle Pass account changed");
        co_return false;
    }
    (void)co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync(15'000, "battle_pass_state");
    if (!IsAuthorityContextCurrent(profile, backend, ownerId, generation)) co_return false;
    // The server's lists of claimed tiers replace the local ones, so a claim still on its way
    // could vanish from the profile. The claims are sent off first, and this load ends without
    // asking.
    if (OptimisticClaimCoordinator::HasPendingClaims()) {
        SetAuthorityStatus(generation, PendingClaims, "claims_pending", "Finishing previous Battle Pass rewards");
        (void)OptimisticClaimCoordinator::DrainAsync();
        co_return false;
    }
    // Noted before the request, so that a change to the profile during the wait can be noticed
    // afterwards.
    const int64_t version = OptimisticUpgradeCoordinator::ProfileMutationVersion();
    BattlePassStateResult result;
    try {
        result = co_await backend->GetBattlePassState();
    } catch (const std::exception& error) {
        // The status is written for the current account alone, whereas the log line below is
        // written either way.
        if (IsAuthorityContextCurrent(profile, backend, ownerId, generation))
            SetAuthorityStatus(generation, Unavailable, "state_unavailable", "Could not load Battle Pass");
        Log::Warning("[BattlePass] State request failed: {}", error.what());
        co_return false;
    }
    if (!IsAuthorityContextCurrent(profile, backend, ownerId, generation)) co_return false;
    const bool claimsPending = OptimisticClaimCoordinator::HasPendingClaims();
    // The answer may predate a claim or an upgrade made during the wait, and applying it would
    // undo that change locally. It's dropped: pending claims are drained, otherwise a fresh
    // trusted profile is requested. The status stays PendingClaims or Loading, so interaction
    // remains closed.
    if (claimsPending || OptimisticUpgradeCoordinator::HasPending() ||
        OptimisticUpgradeCoordinator::ProfileMutationVersion() != version) {
        SetAuthorityStatus(generation, claimsPending ? PendingClaims : Loading, "state_changed",
                           "Refreshing Battle Pass");
        if (claimsPending) {
            (void)OptimisticClaimCoordinator::DrainAsync();
        } else if (GameServices* services = GameServices::Instance()) {
            services->RequestTrustedProfileRefreshAfterProgression();
        }
        co_return false;
    }
    if (!result.success) {
        const std::string code = result.errorCode.empty() ? "state_unavailable" : result.errorCode;
        const std::string message = result.errorMessage.empty() ? "Could not load Battle Pass" : result.errorMessage;
        SetAuthorityStatus(generation, Unavailable, code, message);
        Log::Warning("[BattlePass] State unavailable: {}", message);
        co_return false;
    }
    co_return ApplyAnswer(*profile, result, generation);
}

// Prewarm doesn't wait for this task, so exceptions are caught and logged here instead of reaching
// a caller.
Task<> PrewarmCoreAsync() {
    try {
        (void)co_await RefreshFromServerAsync(nullptr);
    } catch (const std::exception& error) {
        Log::Warning("[BattlePass] Prewarm failed: {}", error.what());
    }
}

}  // namespace

// One state for the whole process, made at the first call.
detail::TrackerState& detail::State() {
    static TrackerState state;
    return state;
}

const Authority& Current() { return State().authority; }
BattlePassAuthorityStatus AuthorityStatus() { return State().authority.status; }
std::string AuthoritativeSeasonId() { return State().authority.seasonId; }
// False with no backend and also while offline, when the local season data is used instead.
bool UsesServer() { return Backend() && !GameServices::IsOffline(); }

// A cap below 1 means there's no cap: 300 of 300 is reached, 0 of 0 is not.
bool DailyCapReached() {
    const Authority& authority = State().authority;
    return authority.dailyXpCap >= 1 && authority.dailyXpUsed >= authority.dailyXpCap;
}

// Time left to the next UTC midnight, never negative: at 22:15 it is 1 hour 45 minutes.
TimeSpan TimeUntilDailyReset() {
    const DateTime now = Clock::UtcNow();
    const TimeSpan left = now.Date().AddDays(1) - now;
    return left.ticks < 0 ? TimeSpan{} : left;
}

// Compares the server's season with the local one by id, total experience and end. Tiers must
// exist locally. The ends are compared as parsed times rather than as text, and one that can't be
// parsed counts as a mismatch.
bool ConfigMatches(const BattlePassData* season, const BattlePassStateResult& result) {
    if (!season || result.seasonId.empty() || result.seasonId != season->seasonId) return false;
    if (result.xpMax <= 0 || result.xpMax != season->MaxXp() || season->tiers.empty()) return false;
    const std::optional<DateTime> serverEnd = DateTime::Parse(result.seasonEndUtc);
    const std::optional<DateTime> assetEnd = DateTime::Parse(season->seasonEndUtc);
    return serverEnd && assetEnd && *serverEnd == *assetEnd;
}

void ApplyServerState(PlayerProfile& profile, const BattlePassStateResult& result) {
    // The snapshot goes first, so the battle pass fields set below have the last word over
    // anything it writes to them.
    if (result.trustedProfile && result.trustedProfile->success) profile.ApplyTrustedSnapshot(*result.trustedProfile);
    profile.battlePassSeasonId = result.seasonId;
    profile.battlePassXp = std::max(0, result.xp);
    profile.battlePassPremium = result.premiumOwned;
    profile.claimedFreeTiers = result.claimedFreeTiers;
    profile.claimedPremiumTiers = result.claimedPremiumTiers;
    Authority& authority = State().authority;
    authority.dailyXpCap = std::max(0, result.dailyXpCap);
    // Keeps the used amount within the cap: 450 against a cap of 300 becomes 300, and with no cap
    // it becomes 0. The cap must be set on the line above before it serves as the limit.
    authority.dailyXpUsed = authority.dailyXpCap < 1 ? 0 : std::clamp(result.dailyXpUsed, 0, authority.dailyXpCap);
}

// Begins the load and hands it to the offline or the online path. localMockSeason matters offline
// alone. Without a profile or backend, the old state is dropped and the task returned is already
// finished with false.
Task<bool> RefreshFromServerAsync(const BattlePassData* localMockSeason) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const std::shared_ptr<IBackendService> backend = Backend();
    if (!profile || !backend) {
        SetAuthorityUnavailable("state_unavailable", "Battle Pass profile is unavailable");
        return FromResult(false);
    }
    const int generation = BeginAuthorityLoad(profile, backend);
    if (GameServices::IsOffline()) return RefreshOffline(profile, localMockSeason, generation);
    return RefreshOnline(profile, backend, generation);
}

void Prewarm() {
    // Placed before the early return, so the hooks are put back even when no load is started, for
    // example after ResetForAccountChange has removed them.
    detail::EnsureInstantClaimSettlementHooks();
    detail::TrackerState& state = State();
    if (state.prewarmed || !GameServices::Player() || !UsesServer() || state.authority.status == Loading) return;
    // Stays set even if the load fails; ResetForAccountChange clears it and so allows another
    // prewarm.
    state.prewarmed = true;
    (void)PrewarmCoreAsync();
}

// Forgets the owner, the season and the claim bookkeeping. Raising the generation is what stops a
// load still waiting for its answer: IsAuthorityContextCurrent fails for it afterwards.
void ResetForAccountChange() {
    detail::TrackerState& state = State();
    state.authorityProfile.reset();
    state.authorityBackend.reset();
    ++state.authorityGeneration;
    state.authorityOwnerId.clear();
    state.authority = {};
    state.prewarmed = false;
    detail::ResetClaimBookkeeping();
    detail::RemoveInstantClaimSettlementHooks();
}

// Decides whether the pass may be used and, if not, says why. Offline a profile and a season are
// enough. Online the loaded state must belong to the current account, be Ready and active, and
// agree with the given season in id and total experience.
Gate CheckInteract(const BattlePassData* season) {
    const std::shared_ptr<IBackendService> backend = Backend();
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (backend && GameServices::IsOffline()) {
        if (profile && season) return {true};
        return {false, "config_mismatch", "Battle Pass season data is unavailable"};
    }
    if (!backend || !profile || !IsOwnerCache(profile.get(), backend.get()))
        return {false, "account_changed", "Battle Pass account changed. Please wait."};
    const Authority& authority = State().authority;
    if (authority.status == Ready && authority.seasonActive) {
        if (season && season->seasonId == authority.seasonId && season->MaxXp() == authority.xpMax) return {true};
        return {false, "config_mismatch", "Battle Pass content does not match the server"};
    }
    // Waiting for earlier claims counts as loading here. This choice matters only where the
    // authority has no code of its own; a stored code and message, such as "claims_pending", are
    // passed on unchanged.
    const bool loading =
        authority.status == Uninitialized || authority.status == Loading || authority.status == PendingClaims;
    Gate gate{false, authority.errorCode, authority.errorMessage};
    if (gate.errorCode.empty()) gate.errorCode = loading ? "state_loading" : "state_unavailable";
    if (gate.errorMessage.empty())
        gate.errorMessage =
            gate.errorCode == "state_loading" ? "Loading Battle Pass..." : "Battle Pass is temporarily unavailable";
    return gate;
}

bool CanInteract(const BattlePassData& season) { return CheckInteract(&season).allowed; }

// Gives the moment when premium sales stop, counted back from the server's or the offline season's
// end. If the lead is 48 hours, an end on the 10th at 00:00 gives the 8th at 00:00. On false the
// output is a default time that must not be used.
bool TryGetPremiumPurchaseCutoffUtc(const BattlePassData* season, DateTime& cutoffUtc) {
    cutoffUtc = {};
    const Authority& authority = State().authority;
    if (authority.status != Ready || !authority.seasonActive || !season || season->seasonId != authority.seasonId ||
        authority.seasonEndUtc.empty())
        return false;
    const std::optional<DateTime> end = DateTime::Parse(authority.seasonEndUtc);
    if (!end) return false;
    cutoffUtc = *end - TimeSpan::FromHours(PremiumPurchaseCutoffHours);
    return true;
}

Gate CanPurchasePremium(const BattlePassData* season) {
    Gate gate = CheckInteract(season);
    if (!gate) return gate;
    DateTime cutoff;
    // The cutoff moment itself already counts as closed, since the time must lie strictly before
    // it.
    if (TryGetPremiumPurchaseCutoffUtc(season, cutoff) && !(Clock::UtcNow() < cutoff))
        return {false, "battlepass_purchase_window_closed", "Battle Pass sales close 48 hours before the season ends"};
    return {true};
}

// Adds the experience of a victory. Online it's a local prediction that isn't saved from here;
// offline the profile is the real record and is handed to the backend to save.
void OnBattleWon() {
    const std::shared_ptr<IBackendService> backend = Backend();
    if (!backend) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!GameServices::IsOffline()) {
        // A prediction until the server's next state replaces it.
        const Authority& authority = State().authority;
        // A load under way, even a warm one, gets no prediction, because its status isn't Ready.
        if (authority.status != Ready || !authority.seasonActive || authority.xpMax <= 0 || authority.seasonId.empty())
            return;
        if (!profile || profile->playerId != State().authorityOwnerId ||
            backend->PlayerId() != State().authorityOwnerId)
            return;
        const BattlePassData* season = BattlePassDatabase::GetBySeasonId(authority.seasonId);
        if (!season || season->xpPerBattleWin <= 0) return;
        // Held at the season's total: with 980 of 1000 and 50 for a win, the result is 1000.
        profile->battlePassXp = std::min(profile->battlePassXp + season->xpPerBattleWin, authority.xpMax);
        return;
    }
    const BattlePassData* season = BattlePassDatabase::GetActive();
    if (!profile || !season || season->xpPerBattleWin < 1) return;
    // Comes before the addition, so the win counts towards the active season's experience.
    profile->ResetBattlePassIfNewSeason(season->seasonId);
    profile->battlePassXp += season->xpPerBattleWin;
    (void)backend->SavePlayerProfile(profile);
}

}  // namespace qv::BattlePassXpTracker
