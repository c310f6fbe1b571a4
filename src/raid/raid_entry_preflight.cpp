/*
 * Takes the player from a raid button to the raid lobby, or to a popup that explains why not and
 * offers somewhere else to go. A request raises a flag, fetches the raid status through the raid
 * manager, and has RaidEntryRules turn that status into a reason word. The same word then decides
 * the route, the popup's text and what the telemetry reports. When no status can be had, the lobby
 * opens anyway.
 */
#include "raid/raid_entry_preflight.h"

#include "analytics/analytics_tracker.h"
#include "analytics/content_progression_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "raid/raid_manager.h"
#include "raid/rules/raid_entry_rules.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/toast.h"

namespace qv {

namespace {

// True only while the status request is awaited, so that a second tap cannot start another check.
// A thrown std::exception is caught before the reset, so a failed request clears it too.
bool entryCheckInFlight = false;

std::string NormalizeSource(std::string_view source) {
    const std::string trimmed = Trim(source);
    return trimmed.empty() ? "unknown" : ToLower(trimmed);
}

// What every raid entry and start-block report says about the raid as the player saw it.
EventBody BuildTelemetryBody(std::string_view source, std::string_view reason, const RaidStatusView* s) {
    // The default is filled in before the countdown lookup, so the lookup and the reported field
    // use the same word.
    const std::string why = reason.empty() ? "unknown" : std::string(reason);
    const int64_t target = RaidEntryRules::CountdownTarget(s, why);
    const int64_t now = Clock::UtcNow().Ticks();
    return {
        {"source", NormalizeSource(source)},
        {"start_block_reason", why},
        {"raid_state", s ? ToLower(ToString(s->state)) : "unknown"},
        {"no_guild", s && s->noGuild},
        {"is_leader", s && s->isLeader},
        {"attempts_remaining", s ? std::max(0, s->myAttemptsRemaining) : 0},
        {"max_attempts", s ? std::max(0, s->maxAttempts) : 0},
        {"participation_eligible", !s || s->raidParticipationEligible},
        {"difficulty_tier", s && s->difficultyTier == RaidDifficulty::Hard ? "tier_2" : "tier_1"},
        {"hard_tier_unlocked", s && s->hardTierUnlocked},
        {"hard_tier_unlock_reason", s ? s->hardTierUnlockReason : "status_unavailable"},
        {"normal_duzezo_kills", s ? std::max(0, s->normalDuzezoKills) : 0},
        {"guild_member_count", s ? std::max(0, s->guildMemberCount) : 0},
        {"target_contributor_count", s ? std::max(0, s->targetContributorCount) : 0},
        {"has_pending_claims", s && s->HasPendingRaidClaims()},
        {"has_countdown", target > 0},
        {"retry_after_seconds", target >= 1 ? std::max<int64_t>(0, (target - now) / kTicksPerSecond) : int64_t{0}},
        {"screen_name", ScreenViewTracker::CurrentScreen()},
    };
}

// An eligible entry sends one event; a blocked one sends a second, because TrackStartBlockReason
// drops "eligible" by itself. The prefix keeps the two sources apart: "lobby" becomes
// "entry_lobby" there.
void TrackEntryEligibility(std::string_view source, const std::string& reason, const RaidStatusView* status) {
    EventBody body = BuildTelemetryBody(source, reason, status);
    body.Merge({{"can_start", reason == "eligible"}});
    AnalyticsTracker::Track("raid_entry_eligibility", std::move(body));
    RaidEntryPreflight::TrackStartBlockReason("entry_" + std::string(source), reason, status);
}

// Shares its event name with the eligibility report; the action field tells them apart, and
// can_start is left out.
void TrackEntryDismissed(std::string_view source, const std::string& reason, const RaidStatusView& status) {
    EventBody body = BuildTelemetryBody(source, reason, &status);
    body.Merge({{"action", "dismissed"}});
    AnalyticsTracker::Track("raid_entry_eligibility", std::move(body));
}

void Funnel(std::string_view phase, std::string_view source, std::string_view reason, bool actionable,
            const EventBody& extra = {}) {
    ContentProgressionTelemetry::TrackModeFunnel("raid", phase, source, reason, actionable, extra);
}

// What the surface's main button does, in the funnel's words.
std::string SurfaceActionKind(const std::string& destination, const std::string& lobby) {
    // The lobby is compared first, because its scene name comes from the caller and is not fixed.
    if (destination == lobby) return "viewraid";
    return destination == "Guild" ? "findguild" : "viewguild";
}

std::string LobbyOf(const std::string& lobbyScene) { return Trim(lobbyScene).empty() ? "GuildRaid" : lobbyScene; }

// A blocked entry offers the place where the player can do something about it.
void OfferSurface(const RaidStatusView& status, const std::string& reason, const std::string& source,
                  const std::string& lobby) {
    const int64_t now = Clock::UtcNow().Ticks();
    std::string title = "GUILD RAID STATUS", guidance = "Open the raid to review attempts, recovery or rewards.";
    std::string label = "VIEW RAID", destination = lobby;
    // Unclaimed rewards win over every reason: a player who is in no guild but still has a claim
    // is sent to the lobby, not to the guild search.
    if (status.HasPendingRaidClaims()) {
        title = "RAID REWARD READY", guidance = "Open the raid to claim or recover what you earned.";
    } else if (reason == "not_in_guild") {
        title = "JOIN A GUILD", guidance = "Find or create a guild to unlock Guild Raids.", label = "FIND A GUILD",
        destination = "Guild";
    } else if (reason == "raid_not_started" || reason == "raid_preparing" || reason == "raid_cooldown" ||
               reason == "participation_cadence") {
        // These reasons do not always come with a time, so the title promises a next window only
        // when there is a countdown.
        title = RaidEntryRules::CountdownTarget(&status, reason) > 0 ? "NEXT RAID WINDOW" : "GUILD RAID STATUS";
        guidance = "Open Guild Home for your guild's current raid context.", label = "GUILD HOME",
        destination = "QV_GuildHome_Pro";
    }
    // Actionable means here that the button leads to the raid lobby itself; both guild
    // destinations count as false.
    const bool actionable = destination == lobby;
    const std::string action = SurfaceActionKind(destination, lobby);
    Funnel("context_presented", source, reason, actionable,
           {{"surface_action", action},
            {"destination_scene", destination},
            {"has_countdown", RaidEntryRules::CountdownTarget(&status, reason) >= 1},
            {"has_pending_claims", status.HasPendingRaidClaims()}});
    // The callbacks run long after this function has returned, so they capture copies. The copied
    // status makes a dismissal report the raid as it was when the popup was built.
    ConfirmPopup::Show({.title = title,
                        .message = RaidEntryRules::StartBlockMessage(&status, reason, now) + "\n\n" + guidance,
                        .confirmLabel = label,
                        .cancelLabel = "NOT NOW",
                        .onConfirm =
                            [destination, source, action, actionable] {
                                Funnel("routed", source, action, actionable);
                                SceneLoader::Load(destination);
                            },
                        .onCancel =
                            [status, source, reason] {
                                TrackEntryDismissed(source, reason, status);
                                Funnel("dismissed", source, reason, false);
                            },
                        .autoSizeMessage = true});
}

// The strings are taken by value because OpenLobby drops the task and returns; references to its
// arguments could dangle after the first suspension.
Task<> OpenLobbyAsync(std::string source, std::string lobbyScene) {
    Funnel("surface_selected", source, "entry_preflight", true);
    // Must be raised before the await, since other taps can arrive while it is suspended.
    entryCheckInFlight = true;
    const int checking = Toast::ShowTracked("Checking raid status...", 1.5f);
    std::shared_ptr<RaidStatusView> status;
    try {
        status = co_await RaidManager::GetStatusAsync();
    } catch (const std::exception& fault) {
        // The failure goes no further than the log: status stays null and takes the same path as a
        // request that returned none.
        Log::Warning("[RaidEntry] Status preflight failed: {}", fault.what());
    }
    entryCheckInFlight = false;
    // The check is over: its notice would only lie over the screen that it opens.
    Toast::Withdraw(checking);
    const std::string normalized = NormalizeSource(source), lobby = LobbyOf(lobbyScene);
    if (!status) {
        TrackEntryEligibility(normalized, "status_unavailable", nullptr);
        Funnel("routed", normalized, "status_unavailable_fail_open_lobby", true);
        co_return SceneLoader::Load(lobby);
    }
    // GetStatusAsync has already asked for a recovery, so these two flags describe what is still
    // in the journal after it.
    const std::string reason = RaidEntryRules::StartBlockReason(
        status.get(), RaidManager::HasQuarantinedAttemptSubmission(), RaidManager::HasPendingAttemptSubmission());
    TrackEntryEligibility(normalized, reason, status.get());
    // The lobby shows the raid's state itself; only the lack of a guild, or a raid that cannot be entered, stops here.
    if (reason == "eligible" || (status->state != RaidState::Idle && reason != "not_in_guild") || status->isLeader) {
        // A member whose raid is on cooldown passes when the state is not Idle and gets the popup
        // when it is. A leader passes with any reason. The true reason is reported, so a routed
        // player is not necessarily an eligible one.
        Funnel("routed", normalized, reason, true);
        co_return SceneLoader::Load(lobby);
    }
    OfferSurface(*status, reason, normalized, lobby);
}

}  // namespace

// Returns without waiting for the check; its result shows as a scene change or a popup.
void RaidEntryPreflight::OpenLobby(const std::string& source, const std::string& lobbyScene) {
    if (entryCheckInFlight) {
        Funnel("blocked", source, "status_check_in_flight", false);
        return Toast::Show("Raid status is still being checked.", 1.8f);
    }
    OpenLobbyAsync(source, lobbyScene);
}

std::string RaidEntryPreflight::TicketBlockReason(const RaidAttemptTicket* ticket) {
    return RaidEntryRules::TicketBlockReason(ticket);
}

void RaidEntryPreflight::TrackStartBlockReason(std::string_view source, std::string_view reason,
                                               const RaidStatusView* status) {
    // Only the exact word is dropped. An empty reason is still reported, as "unknown".
    if (reason == "eligible") return;
    AnalyticsTracker::Track("raid_start_block_reason", BuildTelemetryBody(source, reason, status));
}

}  // namespace qv
