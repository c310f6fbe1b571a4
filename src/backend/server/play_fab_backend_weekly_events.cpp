// The weekly boss rush and relic hunt on the server: status, leaderboard pages, score submissions and reward claims.
// They guard the account by its profile, and write the event's fields on it themselves, also when an answer comes
// after the caller was given its time-out.
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "core/records/weekly_event_records.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "events/weekly_boss_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_schedule.h"
#include "platform/device.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;

// Upper bound for one leaderboard request: GetEventLeaderboardPage clamps the caller's count to
// 1..100, so 250 is sent as 100 and 0 as 1.
constexpr int kLargestBoardPage = 100;
// Returned both when no owned profile exists before the request and when the owner has changed by
// the time the answer arrives.
constexpr const char* kRankingAccountChanged = "The player account changed while loading the event ranking";

// What tells the two events apart.
template <class Status, class Claim>
struct WeeklyEvent {
    // These three names are the server functions to call, and they also label the log lines and
    // the time-out wrapper.
    const char* statusFunction;
    const char* scoreFunction;
    const char* claimFunction;
    const char* noun;  // "boss" or "relic", in the account messages
    // The time-out texts go into a ready-made failed result, which the caller receives if the
    // answer takes too long.
    const char* statusTimedOut;
    const char* claimTimedOut;
    // Adds appVersion to the status and claim requests. A score submission does not send it for
    // either event.
    bool sendsAppVersion;
    bool keepsBestScore;  // a score for the same event never goes down
    // Pointers to members let one template write either event's fields. In profile.*event.eventId
    // the dot binds first, so it reads as profile.*(event.eventId).
    std::string PlayerProfile::* eventId;
    int PlayerProfile::* score;
    std::string PlayerProfile::* lastClaimedId;
    // Both events report their grant through the boss reward type, so the reward in either claim
    // result must be usable as a WeeklyBossEventReward.
    void (*trackGrant)(const PlayerProfile&, const WeeklyBossEventReward&);
};

using BossEvent = WeeklyEvent<WeeklyBossEventStatus, WeeklyBossEventClaimResult>;
using RelicEvent = WeeklyEvent<WeeklyRelicEventStatus, WeeklyRelicEventClaimResult>;

// Values are matched to the fields by position, so this list must follow the declaration order of
// WeeklyEvent; swapping two neighbouring strings would still compile. The two flags mean that the
// boss event sends the app version and that a newly stored score replaces the old one, even when
// it is lower.
const BossEvent kBossEvent{"GetWeeklyBossEventStatus",
                           "SubmitWeeklyBossEventScore",
                           "ClaimWeeklyBossEventReward",
                           "boss",
                           "Boss event request timed out. Please retry.",
                           "Boss reward claim timed out. Please retry.",
                           true,
                           false,
                           &PlayerProfile::weeklyBossEventId,
                           &PlayerProfile::weeklyBossEventScore,
                           &PlayerProfile::weeklyBossEventLastClaimedId,
                           &WeeklyBossEventRewardTiers::TrackServerGrant};
// The flags are the reverse of the boss event's: no app version is sent, and for the same event id
// the higher score stays.
const RelicEvent kRelicEvent{"GetWeeklyRelicEventStatus",
                             "SubmitWeeklyRelicEventScore",
                             "ClaimWeeklyRelicEventReward",
                             "relic",
                             "Relic event request timed out. Please retry.",
                             "Relic reward claim timed out. Please retry.",
                             false,
                             true,
                             &PlayerProfile::weeklyRelicEventId,
                             &PlayerProfile::weeklyRelicEventScore,
                             &PlayerProfile::weeklyRelicEventLastClaimedId,
                             &WeeklyRelicEventRewardTiers::TrackServerGrant};

// Starts from a value-initialized record, so every field other than the message has its default
// and no stale event data leaks into a failure. It serves status and claim results alike.
template <class Record>
Record Failed(std::string message) {
    Record record{};
    record.success = false;
    record.errorMessage = std::move(message);
    return record;
}

// Adds the event id to the plain failure, so the caller can still tell which event the failed
// claim was for.
template <class Claim>
Claim FailClaim(const std::string& eventId, std::string message) {
    Claim claim = Failed<Claim>(std::move(message));
    claim.claimed = false;
    claim.eventId = eventId;
    return claim;
}

// Single place where event id and score are written, so the two stay in step. Negative scores
// become 0. Example: the profile holds 500 for event A and 300 arrives for A. The relic event
// keeps 500, the boss event stores 300. If 300 arrives for event B, both store B with 300.
template <class Status, class Claim>
void StoreScore(const WeeklyEvent<Status, Claim>& event, PlayerProfile& profile, const std::string& eventId,
                int score) {
    score = std::max(0, score);
    // The best score is kept only within one event id. Without that comparison, a high score from
    // an earlier event would carry over into the new one.
    if (event.keepsBestScore && profile.*event.eventId == eventId) {
        profile.*event.score = std::max(std::max(0, profile.*event.score), score);
        return;
    }
    profile.*event.eventId = eventId;
    profile.*event.score = score;
}

// Lets a claim without a known event id send an explicit JSON null instead of an empty string.
Json EventIdOrNull(const std::string& eventId) { return eventId.empty() ? Json(nullptr) : Json(eventId); }

}  // namespace

// Takes player id, account generation and profile together, before a request goes out. The profile
// may be null, and callers must check that before they send anything.
PlayFabBackend::EventOwner PlayFabBackend::CaptureEventOwner() const {
    EventOwner owner{PlayerId(), AccountGeneration(), nullptr};
    owner.profile = CurrentOwnedProfile(owner.playerId, owner.generation);
    return owner;
}

// The null test comes first because two null pointers would compare equal and pass as a valid
// owner. The pointer comparison also rejects the same account once its profile object has been
// replaced, so late answers are not written to an abandoned object.
bool PlayFabBackend::IsCurrentEventOwner(const EventOwner& owner) const {
    return owner.profile && CurrentOwnedProfile(owner.playerId, owner.generation) == owner.profile;
}

// Turns the answer to a status call into a status and mirrors it onto the profile. The event,
// owner and call are taken by value because this coroutine can outlive the function that started
// it; the backend is held by reference and must outlive it.
template <class Status, class Claim>
static Task<Status> ReadEventStatus(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event,
                                    Task<DirectCloudOutcome> call, PlayFabBackend::EventOwner owner) {
    const DirectCloudOutcome outcome = co_await call;
    const std::string accountChanged =
        std::string("The player account changed while loading the ") + event.noun + " event";
    // The account may have changed during the wait, so this check precedes all use of the owner's
    // profile. Coming before the service check, it also makes the account message win over a
    // service error.
    if (!backend.IsCurrentEventOwner(owner)) co_return Failed<Status>(accountChanged);
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Warning("[PlayFab] {} failed: {}", event.statusFunction, outcome.error.errorMessage);
        co_return Failed<Status>(outcome.error.errorMessage);
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    // Here the service call itself went through, but the script failed or returned nothing. The
    // script's own message is preferred over the general text.
    if (answer.HasScriptError() || !answer.HasFunctionResult())
        co_return Failed<Status>(request_frame::Or(answer.ScriptErrorMessage(), "Empty server response"));
    try {
        std::optional<Status> status = FromJson<Status>(PlayFabBackend::ReadCloudScriptObject(answer.FunctionResult()));
        if (!status) co_return Failed<Status>("Invalid server response");
        // A status that the server marks as unsuccessful is handed on as it is, and the profile
        // stays untouched.
        if (status->success) {
            StoreScore(event, *owner.profile, status->eventId, status->score);
            // The claim marker is only ever set here. A status that is not yet claimed does not
            // clear the id of an earlier claimed event.
            if (status->alreadyClaimed) (*owner.profile).*event.lastClaimedId = status->eventId;
        }
        co_return *status;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] {} parse failed: {}", event.statusFunction, fault.what());
        co_return Failed<Status>(fault.what());
    }
}

// A plain function rather than a coroutine: with no owned profile it returns an already finished
// failure and sends no request.
template <class Status, class Claim>
static Task<Status> GetEventStatus(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event) {
    const PlayFabBackend::EventOwner owner = backend.CaptureEventOwner();
    if (!owner.profile) return FromResult(Failed<Status>("No active player account"));
    Json parameter = event.sendsAppVersion ? Json::Object({{"appVersion", Device::AppVersion()}}) : Json::Object();
    auto call = request_frame::CallCloudScript(event.statusFunction, std::move(parameter), false);
    // On time-out the caller gets the prepared failure, while ReadEventStatus may still store a
    // late answer. The owner check inside it is what keeps that late write on the right account.
    return PlayFabBackend::WithLadderTimeout(ReadEventStatus(backend, event, std::move(call), owner),
                                             Failed<Status>(event.statusTimedOut), event.statusFunction);
}

// Reduces the answer to true or false, so the reason for a service, script or parse failure or a
// rejection goes to the log. A changed account returns false without a log line of its own.
template <class Status, class Claim>
static Task<bool> ReadScoreAnswer(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event,
                                  Task<DirectCloudOutcome> call, PlayFabBackend::EventOwner owner,
                                  std::string eventId) {
    const DirectCloudOutcome outcome = co_await call;
    // Logged before the owner check, so a service failure leaves a trace even if the player has
    // since switched accounts.
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Warning("[PlayFab] {} failed: {}", event.scoreFunction, outcome.error.report);
        co_return false;
    }
    if (!backend.IsCurrentEventOwner(owner)) co_return false;
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (answer.HasScriptError() || !answer.HasFunctionResult()) {
        Log::Warning("[PlayFab] {} failed: {}", event.scoreFunction,
                     request_frame::Or(answer.ScriptErrorMessage(), "Empty server response"));
        co_return false;
    }
    try {
        const Json object = PlayFabBackend::ReadCloudScriptObject(answer.FunctionResult());
        if (!object["success"].AsBool()) {
            Log::Warning("[PlayFab] {} rejected: {}", event.scoreFunction,
                         request_frame::Or(object["errorMessage"].AsString(), "Unknown server error"));
            co_return false;
        }
        // The server's event id takes precedence; the submitted one is used only if the answer has
        // no string there.
        const std::string acceptedId = object["eventId"].IsString() ? object["eventId"].AsString() : eventId;
        // The score stored is the one in the answer, not the one submitted, so the profile follows
        // what the server recorded.
        StoreScore(event, *owner.profile, acceptedId, object["score"].AsInt());
        co_return true;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] {} parse failed: {}", event.scoreFunction, fault.what());
        co_return false;
    }
}

// The unnamed Schedule pointer exists only so that the compiler can deduce the schedule type.
// Callers pass a typed null, and it is never dereferenced.
template <class Status, class Claim, class Schedule>
static Task<bool> SubmitEventScore(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event, Schedule*,
                                   std::string eventId, int score) {
    // An empty id or an event that is not active at the current UTC time ends here, before any
    // request is made.
    if (eventId.empty() || !Schedule::IsActiveEvent(eventId, Clock::UtcNow())) co_return false;
    const PlayFabBackend::EventOwner owner = backend.CaptureEventOwner();
    if (!owner.profile) co_return false;
    auto call = request_frame::CallCloudScript(
        event.scoreFunction, Json::Object({{"eventId", eventId}, {"score", std::max(0, score)}}), true);
    // False after a time-out means unconfirmed, not refused: the reader may still receive an
    // acceptance and store the score.
    const bool accepted = co_await PlayFabBackend::WithLadderTimeout(
        ReadScoreAnswer(backend, event, std::move(call), owner, eventId), false, event.scoreFunction);
    // Checked again after the wait, so that an acceptance for the previous account is not reported
    // as a success to the next one.
    co_return accepted&& backend.IsCurrentEventOwner(owner);
}

// Applies a claim answer to the profile. Failures made here carry the requested id; a readable
// answer is returned with the server's own values.
template <class Status, class Claim>
static Task<Claim> ReadClaimAnswer(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event,
                                   Task<DirectCloudOutcome> call, PlayFabBackend::EventOwner owner,
                                   std::string requestedId) {
    const DirectCloudOutcome outcome = co_await call;
    const std::string accountChanged =
        std::string("The player account changed while the ") + event.noun + " reward was being claimed";
    if (!backend.IsCurrentEventOwner(owner)) co_return FailClaim<Claim>(requestedId, accountChanged);
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Warning("[PlayFab] {} failed: {}", event.claimFunction, outcome.error.errorMessage);
        co_return FailClaim<Claim>(requestedId, outcome.error.errorMessage);
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (answer.HasScriptError() || !answer.HasFunctionResult()) {
        co_return FailClaim<Claim>(requestedId,
                                   request_frame::Or(answer.ScriptErrorMessage(), "Empty server response"));
    }
    try {
        std::optional<Claim> claim = FromJson<Claim>(PlayFabBackend::ReadCloudScriptObject(answer.FunctionResult()));
        if (!claim) co_return FailClaim<Claim>(requestedId, "Invalid server response");
        // A refused claim goes back to the caller as the server sent it, before anything is
        // written to the profile.
        if (!claim->success) co_return *claim;
        PlayerProfile& profile = *owner.profile;
        // The snapshot is applied before the claim marker is written, so that its values cannot
        // overwrite the marker set below. It is optional, and one that is not marked successful is
        // ignored.
        if (claim->trustedProfile && claim->trustedProfile->success)
            PlayFabBackend::ApplyTrustedProfile(profile, *claim->trustedProfile, true);
        const std::string claimedId = claim->eventId.empty() ? requestedId : claim->eventId;
        // Needs both the flag and a reward, since the reward is dereferenced for tracking. The
        // branch for an earlier claim only sets the marker, so the same grant is not tracked a
        // second time.
        if (claim->claimed && claim->reward) {
            profile.*event.lastClaimedId = claimedId;
            event.trackGrant(profile, *claim->reward);
        } else if (claim->errorMessage == "Already claimed") {
            profile.*event.lastClaimedId = claimedId;
        }
        co_return *claim;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] {} parse failed: {}", event.claimFunction, fault.what());
        co_return FailClaim<Claim>(requestedId, fault.what());
    }
}

// Claims in a fixed order: settle optimistic upgrades, confirm the account, choose the event,
// send, then confirm the account again. Each failure on the way returns a claim result with its
// own message.
template <class Status, class Claim, class Schedule>
static Task<Claim> ClaimEventReward(PlayFabBackend& backend, WeeklyEvent<Status, Claim> event, Schedule*,
                                    std::string eventId) {
    // Only the id and generation are captured before the wait. The profile is fetched after it, so
    // the claim works on the object that is current then.
    const std::string owner = backend.PlayerId();
    const int64_t generation = backend.AccountGeneration();
    // Comes before the request because the claim's answer may apply a whole trusted profile to the
    // object that optimistic upgrades also concern.
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    const std::string notStarted =
        std::string("The player account changed before the ") + event.noun + " reward claim started";
    if (!backend.IsCurrentAccountOperation(owner, generation)) co_return FailClaim<Claim>(eventId, notStarted);
    const PlayFabBackend::EventOwner eventOwner{owner, generation, backend.CurrentOwnedProfile(owner, generation)};
    if (!eventOwner.profile) co_return FailClaim<Claim>(eventId, "No player profile");
    // An empty id selects the window that is claimable now, measured after the wait above.
    // Failures from here on carry the chosen id, while the earlier ones carry the id as the caller
    // passed it.
    if (eventId.empty()) eventId = Schedule::ClaimableWindow(Clock::UtcNow()).eventId;
    if (!backend.IsCurrentEventOwner(eventOwner)) co_return FailClaim<Claim>(eventId, notStarted);
    Json parameter = Json::Object({{"eventId", EventIdOrNull(eventId)}});
    if (event.sendsAppVersion) parameter.Set("appVersion", Device::AppVersion());
    auto call = request_frame::CallCloudScript(event.claimFunction, std::move(parameter), true);
    // A time-out does not prove that the reward was withheld. The reader can still apply the
    // trusted profile and set the claim marker after the caller has been told to retry.
    Claim claim = co_await PlayFabBackend::WithLadderTimeout(
        ReadClaimAnswer(backend, event, std::move(call), eventOwner, eventId),
        FailClaim<Claim>(eventId, event.claimTimedOut), event.claimFunction);
    // Covers an account change between the reader's own check and this point, and also replaces a
    // time-out message if the account changed meanwhile.
    if (!backend.IsCurrentEventOwner(eventOwner)) {
        co_return FailClaim<Claim>(
            eventId, std::string("The player account changed while the ") + event.noun + " reward was being claimed");
    }
    co_return claim;
}

// Shared by both events' leaderboards. Ranks start at 1, so a start of 0 or -5 is sent as 1.
Task<LadderPage> PlayFabBackend::GetEventLeaderboardPage(std::string functionName, std::string eventId, int startRank,
                                                         int count) {
    const EventOwner owner = CaptureEventOwner();
    if (!owner.profile) return FromResult(LadderPageFailure(kRankingAccountChanged));
    auto call = request_frame::CallCloudScript(functionName,
                                               Json::Object({{"eventId", eventId},
                                                             {"startRank", std::max(1, startRank)},
                                                             {"count", std::clamp(count, 1, kLargestBoardPage)}}),
                                               false);
    // The name and id are copied, not moved: functionName is used again as the last argument of
    // the same call, and the order in which arguments are evaluated is not fixed.
    return WithLadderTimeout(ReadEventLeaderboard(std::move(call), functionName, eventId, owner),
                             LadderPageFailure("Event leaderboard request timed out"), functionName);
}

// Writes nothing to the profile. The owner is carried along only to refuse a page that was
// requested for a different account.
Task<LadderPage> PlayFabBackend::ReadEventLeaderboard(Task<DirectCloudOutcome> call, std::string functionName,
                                                      std::string eventId, EventOwner owner) {
    const DirectCloudOutcome outcome = co_await call;
    if (!IsCurrentEventOwner(owner)) co_return LadderPageFailure(kRankingAccountChanged);
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] {} failed: {}", functionName, outcome.error.report);
        co_return LadderPageFailure(outcome.error.errorMessage);
    }
    const request_frame::CloudScriptAnswer& answer = outcome.answer;
    if (answer.HasScriptError() || !answer.HasFunctionResult()) {
        const std::string message = request_frame::Or(answer.ScriptErrorMessage(), "Empty server response");
        Log::Warning("[PlayFab] {} failed: {}", functionName, message);
        co_return LadderPageFailure(message);
    }
    try {
        LadderPage page = ParseLadderPage(ReadCloudScriptObject(answer.FunctionResult()));
        // A rejected page is logged here but still returned, so the caller sees the server's own
        // message.
        if (!page.success) {
            Log::Warning("[PlayFab] {} rejected event {}: {}", functionName, eventId,
                         request_frame::Or(page.errorMessage, "Unknown server error"));
        }
        co_return page;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] {} parse failed: {}", functionName, fault.what());
        co_return LadderPageFailure(fault.what());
    }
}

// Sets only the message, and so relies on a new LadderPage counting as unsuccessful by default.
LadderPage PlayFabBackend::LadderPageFailure(std::string message) {
    LadderPage page;
    page.errorMessage = std::move(message);
    return page;
}

Task<WeeklyBossEventStatus> PlayFabBackend::GetWeeklyBossEventStatus() { return GetEventStatus(*this, kBossEvent); }
Task<WeeklyRelicEventStatus> PlayFabBackend::GetWeeklyRelicEventStatus() { return GetEventStatus(*this, kRelicEvent); }

// An empty id picks the schedule's leaderboard window, which is a separate lookup from the
// claimable window used for claims.
Task<LadderPage> PlayFabBackend::GetWeeklyBossEventLeaderboard(std::string eventId, int startRank, int count) {
    if (eventId.empty()) eventId = WeeklyBossEventSchedule::LeaderboardWindow(Clock::UtcNow()).eventId;
    return GetEventLeaderboardPage("GetWeeklyBossEventLeaderboard", std::move(eventId), startRank, count);
}

Task<LadderPage> PlayFabBackend::GetWeeklyRelicEventLeaderboard(std::string eventId, int startRank, int count) {
    if (eventId.empty()) eventId = WeeklyRelicEventSchedule::LeaderboardWindow(Clock::UtcNow()).eventId;
    return GetEventLeaderboardPage("GetWeeklyRelicEventLeaderboard", std::move(eventId), startRank, count);
}

// The typed null pointer selects the boss schedule for the activity check. Unlike the leaderboard
// and claim calls, a submission has no default event, so an empty id gives false.
Task<bool> PlayFabBackend::SubmitWeeklyBossEventScore(std::string eventId, int score) {
    return SubmitEventScore(*this, kBossEvent, static_cast<WeeklyBossEventSchedule*>(nullptr), std::move(eventId),
                            score);
}

Task<bool> PlayFabBackend::SubmitWeeklyRelicEventScore(std::string eventId, int score) {
    return SubmitEventScore(*this, kRelicEvent, static_cast<WeeklyRelicEventSchedule*>(nullptr), std::move(eventId),
                            score);
}

Task<WeeklyBossEventClaimResult> PlayFabBackend::ClaimWeeklyBossEventReward(std::string eventId) {
    return ClaimEventReward(*this, kBossEvent, static_cast<WeeklyBossEventSchedule*>(nullptr), std::move(eventId));
}

Task<WeeklyRelicEventClaimResult> PlayFabBackend::ClaimWeeklyRelicEventReward(std::string eventId) {
    return ClaimEventReward(*this, kRelicEvent, static_cast<WeeklyRelicEventSchedule*>(nullptr), std::move(eventId));
}

}  // namespace qv
