/*
 * Runs the player's side of a weekly arena event: its status, a page of its board, two kinds of
 * claim, the scoring of a battle and the bounties shown on a ladder page. Progress lives in the
 * profile's weeklyArenaEvent fields, which EnsureActiveEvent checks against an event id before a
 * battle or a progress claim changes them; the bounties taken today have a row of their own.
 * ScoreArenaClash raises the score and the battle count, and the claims later pay out from the
 * board's standing and from that count. Profile changes are made in call.profile, and no function
 * here saves it.
 */
#include "service/functions/arena_clash.h"

#include "base/collections.h"
#include "base/date_time.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "core/records/arena_records.h"
#include "core/records/weekly_event_records.h"
#include "events/rules/weekly_arena_event_profile.h"
#include "events/rules/weekly_arena_event_progress.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"
#include "service/functions/event_boards.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using Schedule = WeeklyArenaEventSchedule;

constexpr const char* kBounties = "arena_clash_bounties";
constexpr int kLargestPage = 100;

// The opponents whose bounty a player took today: the latest day's, whatever the clock of the service that asks.
struct TodaysBounties {
    std::string dayKey;
    std::vector<std::string> opponentIds;
    QV_RECORD(dayKey, opponentIds)
};

// A missing or unreadable row gives an empty record. The move to the current day happens only in
// memory; the row itself is rewritten when ScoreArenaClash records a new bounty.
TodaysBounties LoadBounties(FunctionCall& call) {
    const std::optional<std::string> row = call.store.FindRow(kBounties, call.playerId);
    TodaysBounties bounties = row ? FromJsonText<TodaysBounties>(*row).value_or(TodaysBounties{}) : TodaysBounties{};
    WeeklyArenaEventProfile::EnterBountyDay(bounties.dayKey, bounties.opponentIds, call.now.DayKey());
    return bounties;
}

// An eventId that is absent, empty or not a text selects the fallback. A caller's own id is
// returned unchecked, so the handlers parse it before they use it.
std::string EventIdOf(const FunctionCall& call, const WeeklyEventWindow& fallback) {
    const std::string eventId = call.parameter["eventId"].IsString() ? call.parameter["eventId"].AsString() : "";
    return eventId.empty() ? fallback.eventId : eventId;
}

// The profile's battles and claims count only for the event they were made in.
std::pair<int, int> ProgressOf(const PlayerProfile& profile, const std::string& eventId) {
    if (eventId.empty() || profile.weeklyArenaEventId != eventId) return {0, 0};
    return {profile.weeklyArenaEventCompletedBattles, profile.weeklyArenaEventProgressClaimMask};
}

FunctionAnswer GetStatus(FunctionCall& call) {
    const WeeklyEventWindow window = Schedule::Current(call.now);
    // Read through ProgressOf and not straight from the profile, because the status does not move
    // the profile to the current event: last week's battles show as 0 here.
    const auto [battles, mask] = ProgressOf(call.profile, window.eventId);
    WeeklyArenaEventStatus status;
    FillStanding(status, call, window, Schedule::Title, call.profile.weeklyArenaEventLastClaimedId);
    status.rewardSchemaVersion = WeeklyArenaEventRewardTiers::RebalancedSchemaVersion;
    status.scoringVersion = Schedule::ActiveScoringVersion(call.now);
    status.progressEnabled = !window.eventId.empty();
    status.completedBattles = battles;
    status.progressGoal = Schedule::ProgressGoal;
    status.progressClaimedMask = mask;
    status.progressMilestones = WeeklyArenaEventProgress::Milestones(battles, mask);
    for (WeeklyArenaProgressMilestone& milestone : status.progressMilestones) {
        // Milestones knows only the battles and the mask, so the time is tested here; outside the
        // event and its claim window nothing shows as claimable.
        milestone.claimable = milestone.claimable && (window.isActive || window.isClaimWindow);
        status.canClaimProgress = status.canClaimProgress || milestone.claimable;
    }
    return FunctionAnswer::Result(ToJson(status));
}

FunctionAnswer GetLeaderboard(FunctionCall& call) {
    const std::string eventId = EventIdOf(call, Schedule::Current(call.now));
    if (!Schedule::TryParseEventId(eventId)) {
        return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_event", "Unknown event"));
    }
    // Out-of-range numbers are pulled into range and not refused: a start of -3 becomes 1, a count
    // of 0 becomes 1 and a count of 500 becomes 100.
    const int start = std::max(1, call.parameter["startRank"].AsInt(1));
    const int count = std::clamp(call.parameter["count"].AsInt(50), 1, kLargestPage);
    return FunctionAnswer::Result(ToJson(EventBoardPage(call, eventId, start, count)));
}

// With alreadyClaimed the answer counts as a success although it carries a message and grants
// nothing, so a claim sent twice does not look like a failure to the game.
WeeklyArenaEventClaimResult ClaimRefusal(const std::string& eventId, std::string message, bool alreadyClaimed = false) {
    WeeklyArenaEventClaimResult result{.success = alreadyClaimed, .errorMessage = std::move(message)};
    result.eventId = eventId;
    return result;
}

// The rank reward of an event that has ended, once.
FunctionAnswer ClaimReward(FunctionCall& call) {
    // The default here is the event whose rewards can be claimed, whereas the status, the board
    // and the progress claim default to the current one.
    const std::string eventId = EventIdOf(call, Schedule::ClaimableWindow(call.now));
    if (eventId.empty() || !Schedule::TryParseEventId(eventId)) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal(eventId, "No ranked score for this event")));
    }
    // The caller may name another week's event, so the window is worked out again from the id
    // itself.
    if (!Schedule::ForEventId(eventId, call.now).isClaimWindow) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal(eventId, "Event rewards are not ready yet")));
    }
    // Checked before the standing is read. This field is the only record of the claim that the
    // handler consults, and it is set below together with the reward.
    if (call.profile.weeklyArenaEventLastClaimedId == eventId) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal(eventId, "Already claimed", true)));
    }
    const BoardStanding standing = StandingOf(call, eventId);
    std::optional<WeeklyArenaEventReward> reward = WeeklyArenaEventRewardTiers::ForRank(standing.rank, eventId);
    // A rank alone earns nothing: a player on the board with a score of 0 is refused like one
    // whose rank has no tier.
    if (standing.score <= 0 || !reward) {
        return FunctionAnswer::Result(ToJson(ClaimRefusal(eventId, "No ranked score for this event")));
    }
    RankRewardContents(*reward).AddTo(call.profile);
    reward->granted = true;
    call.profile.weeklyArenaEventLastClaimedId = eventId;
    AdvanceRevision(call.profile);
    WeeklyArenaEventClaimResult result{.success = true, .claimed = true, .eventId = eventId};
    result.rewardSchemaVersion = WeeklyArenaEventRewardTiers::RebalancedSchemaVersion;
    result.reward = reward;
    // Taken last, so that the snapshot holds the reward, the claimed id and the new revision.
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(call.profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

// Every milestone of the event that is earned and not yet claimed, while the event or its claim window runs.
FunctionAnswer ClaimProgress(FunctionCall& call) {
    const std::string eventId = EventIdOf(call, Schedule::Current(call.now));
    WeeklyArenaProgressClaimResult result{.eventId = eventId};
    const WeeklyEventWindow window =
        Schedule::TryParseEventId(eventId) ? Schedule::ForEventId(eventId, call.now) : WeeklyEventWindow{};
    if (!window.isActive && !window.isClaimWindow) {
        result.errorCode = "event_closed";
        result.errorMessage = "This Arena Clash is over";
        return FunctionAnswer::Result(ToJson(result));
    }
    PlayerProfile& profile = call.profile;
    // Must come before the count and the mask are read, so that they belong to this event; when
    // the profile cannot be put on it, the claim is refused as closed.
    if (!WeeklyArenaEventProfile::EnsureActiveEvent(profile, eventId)) {
        result.errorCode = "event_closed";
        result.errorMessage = "This Arena Clash is over";
        return FunctionAnswer::Result(ToJson(result));
    }
    const std::vector<WeeklyArenaProgressMilestone> milestones = WeeklyArenaEventProgress::Milestones(
        profile.weeklyArenaEventCompletedBattles, profile.weeklyArenaEventProgressClaimMask);
    // A milestone's bit is its place on the track, whatever was claimed before it.
    for (size_t index = 0; index < milestones.size(); ++index) {
        if (!milestones[index].claimable) continue;
        // With a mask of 2 and the milestones at 0 and 2 claimable, the mask goes from 2 to 3 and
        // then to 7. The list was made before the loop, so setting a bit does not alter what is
        // still to be granted.
        profile.weeklyArenaEventProgressClaimMask |= 1 << index;
        WeeklyArenaEventProgress::ApplyGrant(profile, milestones[index]);
        result.drops.push_back(WeeklyArenaEventProgress::DropOf(milestones[index]));
    }
    result.success = true;
    // With nothing to claim the call still succeeds, with claimed false and no drops.
    result.claimed = !result.drops.empty();
    result.completedBattles = profile.weeklyArenaEventCompletedBattles;
    result.progressClaimedMask = profile.weeklyArenaEventProgressClaimMask;
    AdvanceRevision(profile);
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

// Constructing these namespace-scope objects ties each name that a caller uses to its handler.
const FunctionRegistration status{Read("GetWeeklyArenaEventStatus", GetStatus)};
const FunctionRegistration board{Read("GetWeeklyArenaEventLeaderboard", GetLeaderboard)};
const FunctionRegistration reward{Read("ClaimWeeklyArenaEventReward", ClaimReward)};
const FunctionRegistration progress{Read("ClaimWeeklyArenaProgressRewards", ClaimProgress)};

}  // namespace

void ScoreArenaClash(FunctionCall& call, LadderAttackResult& result, const ArenaMatchTicketSnapshot& ticket) {
    // Copied before the early returns, so that the result names the ticket's event even when the
    // battle does not count for it.
    result.arenaEventId = ticket.arenaEventId;
    result.arenaEventScoringVersion = ticket.arenaEventScoringVersion;
    if (ticket.arenaEventId.empty()) return;
    PlayerProfile& profile = call.profile;
    // A ticket of an earlier week than the profile's counts for no event.
    if (!WeeklyArenaEventProfile::EnsureActiveEvent(profile, ticket.arenaEventId)) return;
    TodaysBounties bounties = LoadBounties(call);
    // The ticket's own scoring version decides, not the one active now, so a change of rules does
    // not reach tickets already issued.
    const bool bountyScoring = ticket.arenaEventScoringVersion >= Schedule::kBountyScoringVersion;
    const bool takenToday = Contains(bounties.opponentIds, ticket.targetPlayerId);
    int points = 0;
    // One bounty per opponent and day: a second win over the same opponent matches neither branch
    // and scores 0, without falling back to the points for rank.
    if (result.attackerWon && bountyScoring && !takenToday) {
        points = ticket.arenaEventBountyPoints;
        bounties.opponentIds.push_back(ticket.targetPlayerId);
        call.store.SaveRow(kBounties, {call.playerId, ToJsonText(bounties)});
    } else if (result.attackerWon && !bountyScoring) {
        points = Schedule::VictoryPoints(result.oldRank, result.newRank);
    }
    profile.weeklyArenaEventScoringVersion = std::max(1, ticket.arenaEventScoringVersion);
    // A negative stored score counts as 0, and the sum stops at the type's limit and does not
    // wrap.
    profile.weeklyArenaEventScore = SaturatingAdd(std::max(0, profile.weeklyArenaEventScore), points);
    // Losses and wins without points count too. The count stops at ProgressGoal, so further
    // battles leave it there.
    profile.weeklyArenaEventCompletedBattles =
        std::min(Schedule::ProgressGoal, SaturatingAdd(std::max(0, profile.weeklyArenaEventCompletedBattles), 1));
    // The board receives the new total, not the points of this battle. A battle without points
    // leaves the player's entry and its time as they were.
    if (points > 0) {
        const Json extra = Json::Object({{"displayName", DisplayNameOf(call)}});
        call.store.SaveScore(ticket.arenaEventId,
                             {call.playerId, profile.weeklyArenaEventScore, call.now.UnixMilliseconds(), extra.Dump()});
    }
    result.arenaEventPointsAwarded = points;
    result.arenaEventScore = profile.weeklyArenaEventScore;
    // takenToday was worked out before this win was added to the list, so the first win over an
    // opponent reports false and the next one that day true.
    result.arenaEventBountyAlreadyClaimedToday = bountyScoring && takenToday;
    result.arenaEventProgressAdded = true;
    result.arenaEventCompletedBattles = profile.weeklyArenaEventCompletedBattles;
}

// Fills in the bounty fields of a page that is already built. Without an active event, or under
// the older scoring, the entries stay as they came.
void ShowArenaClashBounties(FunctionCall& call, LadderPage& page) {
    const WeeklyEventWindow window = Schedule::Current(call.now);
    if (!window.isActive || Schedule::ActiveScoringVersion(call.now) < Schedule::kBountyScoringVersion) return;
    const TodaysBounties bounties = LoadBounties(call);
    for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
        // Empty entries are skipped, and so is the player's own, since nobody takes a bounty on
        // themselves.
        if (!entry || entry->isYou) continue;
        entry->arenaEventPointsOnWin = Schedule::BountyPointsForOpponentRank(entry->rank);
        // A bounty already taken today still shows its points but is marked as unavailable.
        entry->arenaEventBountyAvailable = !Contains(bounties.opponentIds, entry->playerId);
    }
}

}  // namespace qv::service
