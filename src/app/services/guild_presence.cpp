/*
 * Sends a guild presence sync for the current account and repeats it while the player stays in a
 * guild. A start is skipped when the same account, backend and guild already has a running sync or
 * a fresh confirmation. A sync that succeeds goes to Confirm, which records the time and starts a
 * timer routine that leads back to the start. That routine reads _confirmed unchecked, so Reset
 * has to clear the one and stop the other together.
 */
#include "app/services/guild_presence.h"

#include "base/clock.h"
#include "base/log.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "guild/service/guild_backend.h"
#include "guild/service/guild_manager.h"

namespace qv {
namespace {

constexpr int kMaxAttempts = 3;

// Any other error ends the heartbeat at once, whatever attempts are left.
bool IsRetryable(GuildErrorCode error) {
    return error == GuildErrorCode::PendingVerification || error == GuildErrorCode::NetworkError ||
           error == GuildErrorCode::Unknown;
}

// The sync itself may have corrected the profile's guild.
bool AgreesWith(const GuildOpResult& result, const std::string& guildId) {
    if (result.authoritativeNoMembership) return guildId.empty();
    return result.success && result.guild && result.guild->id == guildId;
}

}  // namespace

bool GuildPresence::Heartbeat::GuildPresenceAccountOwnerIsCurrent() const {
    return account.IsCurrent() && guildBackend == GuildManager::Backend();
}

// Stricter than the account check: a change of guild fails here, though the account and the
// backend are the same.
bool GuildPresence::Heartbeat::GuildPresenceOwnerIsCurrent() const {
    return GuildPresenceAccountOwnerIsCurrent() && account.profile->playerGuildId == guildId;
}

bool GuildPresence::Confirmation::GuildPresenceConfirmationIsFresh() const {
    // The age is negative when the clock was set back, and that counts as stale. Exactly four
    // hours is stale too.
    const TimeSpan age = Clock::UtcNow() - at;
    return age >= TimeSpan{} && age < GuildPresenceConfirmationFreshnessWindow;
}

void GuildPresence::Reset() {
    _guildLoginPresenceTask = {};
    _running = {};
    _confirmed.reset();
    _guildLoginPresenceRefreshTask.Stop();
}

void GuildPresence::StartGuildLoginPresenceHeartbeat() {
    const AccountFence account = AccountFence::Capture();
    const auto guildBackend = GuildManager::Backend();
    if (!account.IsCurrent() || account.playerId.empty() || !guildBackend) return;
    // Comes before the checks below, so it runs even when no new sync is needed.
    guildBackend->PulseLifecycleMaintenanceAsync();
    if (_guildLoginPresenceTask.IsRunning() && _running.GuildPresenceOwnerIsCurrent()) return;
    if (_confirmed && _confirmed->heartbeat.GuildPresenceOwnerIsCurrent() &&
        _confirmed->GuildPresenceConfirmationIsFresh())
        return;
    _running = {account, guildBackend, account.profile->playerGuildId};
    _guildLoginPresenceTask = SyncGuildPresenceAfterLoginAsync(_running);
}

Task<> GuildPresence::SyncGuildPresenceAfterLoginAsync(Heartbeat heartbeat) {
    const PlayerProfile& profile = *heartbeat.account.profile;
    for (int attempt = 1; heartbeat.GuildPresenceOwnerIsCurrent(); ++attempt) {
        std::optional<GuildOpResult> result;
        std::string reason;
        try {
            result = co_await GuildManager::SyncMyPresenceAsync(PowerModel::ComputeTotalRosterCP());
            reason = ToString(result->error);
        } catch (const std::exception& fault) {
            reason = ExceptionTypeName(fault);
        }
        if (!heartbeat.GuildPresenceAccountOwnerIsCurrent()) co_return;
        // The guild may have changed during the sync. The answer still counts if it matches the
        // profile's present guild, and line by line below the heartbeat takes over that guild's
        // id.
        if (!heartbeat.GuildPresenceOwnerIsCurrent() && !(result && AgreesWith(*result, profile.playerGuildId)))
            co_return;

        if (result && (result->success || result->authoritativeNoMembership)) {
            heartbeat.guildId = profile.playerGuildId;
            co_return Confirm(heartbeat, !result->authoritativeNoMembership);
        }
        if (attempt == kMaxAttempts || (result && !IsRetryable(result->error))) {
            co_return Log::Warning("[GameServices] Guild presence heartbeat remains pending after {} attempts: {}",
                                   attempt, reason);
        }
        // Waits 1 s after the first attempt and 2 s after the second; the third failure has
        // already returned above.
        co_await Delay(1000 << (attempt - 1));
    }
}

void GuildPresence::Confirm(const Heartbeat& heartbeat, bool isMember) {
    _confirmed = {heartbeat, Clock::UtcNow()};
    // Stops the old timer, so that one at most is left. A player without a guild gets none.
    _guildLoginPresenceRefreshTask.Stop();
    if (isMember) _guildLoginPresenceRefreshTask = StartRoutine(RefreshGuildPresenceWhenStale());
}

// Runs only while there is a confirmation: whatever clears it also stops this.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
Routine GuildPresence::RefreshGuildPresenceWhenStale() {
    // The sleep and the UTC clock can disagree, so the age is checked again each minute before the
    // sync is repeated.
    co_await RealSeconds(static_cast<float>(GuildPresenceConfirmationFreshnessWindow.TotalSeconds()));
    while (_confirmed->GuildPresenceConfirmationIsFresh()) co_await RealSeconds(60);
    if (_confirmed->heartbeat.GuildPresenceAccountOwnerIsCurrent()) StartGuildLoginPresenceHeartbeat();
}
// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace qv
