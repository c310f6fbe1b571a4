/*
 * Scores arena clash attacks, reports the event's status and pays its rewards. An accepted attack
 * passes the event and version checks, moves the profile to that event, and goes to one of two
 * scorers chosen by the scoring version. The scorer answers a receipt stored under the attack's
 * ticket, and that receipt is then copied to the profile, the result and the board. Placement
 * receipts live in the board's store, bounty receipts in the progress record. Rank rewards are
 * claimed through the board, milestone rewards through the progress record.
 */
#include "backend/offline/events/local_weekly_arena_event_stats.h"

#include "arena/ladder_manager.h"
#include "backend/offline/arena/local_ladder_sim.h"
#include "backend/offline/events/local_arena_clash_progress.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_manager.h"
#include "events/weekly_arena_event_schedule.h"
#include "events/weekly_event_reward_tiers.h"

namespace qv {
namespace {

using Progress = LocalArenaClashProgress;
using Receipt = AcceptedResultReceipt;
using Schedule = WeeklyArenaEventSchedule;

constexpr std::string_view kFirstNames[] = {"Aethon", "Brindle", "Cinder", "Elara",  "Fynric", "Kaelan",
                                            "Lyrana", "Nyssa",   "Pyrrha", "Rhylan", "Seren",  "Thalric"};
constexpr std::string_view kLastNames[] = {"Bladewarden",  "the Bold",  "Ironheart", "Dawnstar",
                                           "the Vigilant", "Soulforge", "Stormborn", "Lightbringer"};

// The member pointers tell the shared board code which profile fields belong to this event. The
// key prefix differs from that of the progress record, so both can be stored for the same event
// id.
constexpr LocalEventBoard kBoard{
    .prefKeyPrefix = "local_weekly_arena_event_",
    .botIdPrefix = "arena_event_ai_",
    .names = {kFirstNames, kLastNames},
    .calendar = Schedule::Calendar,
    .profileEventId = &PlayerProfile::weeklyArenaEventId,
    .profileScore = &PlayerProfile::weeklyArenaEventScore,
    .lastClaimedId = &PlayerProfile::weeklyArenaEventLastClaimedId,
};

constexpr const char* kInvalidEvent = "Invalid event";

// Decides more than the scorer: windows below this version have no participation milestones
// either.
bool HasBounties(const WeeklyEventWindow& window) { return window.scoringVersion >= Schedule::kBountyScoringVersion; }
// The claim window counts as open so that milestones can still be collected once the active week
// is over.
bool IsOpen(const WeeklyEventWindow& window) { return window.isActive || window.isClaimWindow; }

// False for a window of a week before the profile's, which the profile never goes back to.
bool SyncProfileToWindow(PlayerProfile& profile, const WeeklyEventWindow& window) {
    // On refusal the profile's scoring version stays as it was, still matching the event it is on.
    if (!WeeklyArenaEventManager::EnsureActiveProfileEvent(profile, window.eventId)) return false;
    profile.weeklyArenaEventScoringVersion = window.scoringVersion;
    return true;
}

// Negative operands count as 0 and the sum stops at the largest int instead of overflowing: -5 and
// 30 give 30.
int SaturatingScoreAdd(int score, int points) { return SaturatingAdd(std::max(0, score), std::max(0, points)); }

// Guards against a ticket that comes back with different facts, such as another target or outcome.
// The ticket itself needs no comparison, since the receipt was found by it. The computed fields
// are only checked for range, because the request does not have them yet; a new receipt agrees
// with the request by construction.
bool ReceiptMatchesRequest(const Receipt& stored, const Receipt& request) {
    return stored.eventId == request.eventId && stored.ownerPlayerId == request.ownerPlayerId &&
           stored.targetPlayerId == request.targetPlayerId && stored.attackerWon == request.attackerWon &&
           stored.opponentRank == request.opponentRank && stored.scoringVersion == request.scoringVersion &&
           stored.pointsAwarded >= 0 && stored.score >= 0 && stored.completedBattles >= 0 &&
           stored.completedBattles <= Schedule::ProgressGoal;
}

// The scorers answer the ticket's receipt: the stored one, or `receipt` completed and stored.
Receipt ScoreByPlacement(const PlayerProfile& profile, const LadderAttackResult& result, Receipt receipt) {
    LocalEventBoard::Store board = kBoard.Load(receipt.eventId);
    // The lookup comes before any change, so a repeated ticket gets its first outcome and adds
    // nothing.
    if (const Receipt* stored = FindBy(board.acceptedResults, &Receipt::ticket, receipt.ticket)) return *stored;

    // This points into the rows, so it is read before UpsertYou, which may change the list.
    const StatRow* you = FindBy(board.rows, &StatRow::playerId, LocalBoard::YouId);
    // A lost attack brings 0 points but still leaves a receipt, which settles its ticket as well.
    receipt.pointsAwarded = result.attackerWon ? Schedule::VictoryPoints(result.oldRank, result.newRank) : 0;
    // Builds on the higher of the two known totals: with 100 in the profile, 130 on the board and
    // 20 points won, the new score is 150.
    receipt.score =
        SaturatingScoreAdd(std::max(profile.weeklyArenaEventScore, you ? you->score : 0), receipt.pointsAwarded);
    // The list takes a copy, so the receipt has to be complete by now. Receipt and row then go out
    // in the same save.
    board.acceptedResults.push_back(receipt);
    LocalBoard::UpsertYou(board.rows, &profile, receipt.score);
    kBoard.Save(board);
    return receipt;
}

Receipt ScoreByBounty(PlayerProfile& profile, Receipt receipt) {
    // Syncing first makes the count start from the further of record and profile, and reopens the
    // bounties if the day has changed.
    Progress progress = Progress::LoadAndSync(profile);
    if (const Receipt* stored = FindBy(progress.acceptedResults, &Receipt::ticket, receipt.ticket)) return *stored;

    // Decided before the count moves. Losses count as battles too. Once the goal is reached the
    // count stays put, but the attack can still score.
    receipt.progressAdded = progress.completedBattles < Schedule::ProgressGoal;
    if (receipt.progressAdded) ++progress.completedBattles;
    receipt.completedBattles = progress.completedBattles;
    if (receipt.attackerWon) {
        // The first win of the day over an opponent adds the id and pays by rank; a second win
        // finds it there and brings 0 points. A loss does not touch the list, so that bounty stays
        // open.
        const bool isOpen = AddUnique(progress.dailyScoredOpponentIds, receipt.targetPlayerId);
        receipt.bountyAlreadyClaimedToday = !isOpen;
        receipt.pointsAwarded = isOpen ? Schedule::BountyPointsForOpponentRank(receipt.opponentRank) : 0;
    }
    // The receipts may be ahead of a profile whose save was cut short.
    int score = profile.weeklyArenaEventScore;
    // Each receipt holds a running total, not the points of one attack, so the highest is taken
    // rather than a sum. With 40 in the profile, receipts of 40 and 65, and 10 new points, the
    // score becomes 75.
    for (const Receipt& earlier : progress.acceptedResults) score = std::max(score, earlier.score);
    receipt.score = SaturatingScoreAdd(score, receipt.pointsAwarded);
    progress.acceptedResults.push_back(receipt);
    // Count, bounty list and receipt are stored together, before the profile gets the new score.
    progress.Save();
    return receipt;
}

// The profile only moves forward, while the result shows the attack as it was recorded. Replaying
// a receipt of 60 on a profile that has reached 90 leaves 90 there and puts 60 in the result. A
// placement receipt has a count of 0, which leaves the profile's battles alone.
void ApplyAcceptedResultReceipt(const Receipt& receipt, PlayerProfile& profile, LadderAttackResult& result) {
    profile.weeklyArenaEventScore = std::max(profile.weeklyArenaEventScore, receipt.score);
    profile.weeklyArenaEventCompletedBattles =
        std::max(profile.weeklyArenaEventCompletedBattles, receipt.completedBattles);
    result.arenaEventId = receipt.eventId;
    result.arenaEventScoringVersion = receipt.scoringVersion;
    result.arenaEventPointsAwarded = receipt.pointsAwarded;
    result.arenaEventScore = receipt.score;
    result.arenaEventBountyAlreadyClaimedToday = receipt.bountyAlreadyClaimedToday;
    result.arenaEventProgressAdded = receipt.progressAdded;
    result.arenaEventCompletedBattles = receipt.completedBattles;
}

}  // namespace

WeeklyArenaEventStatus LocalWeeklyArenaEventStats::GetStatus(PlayerProfile* profile) {
    const WeeklyEventWindow window = Schedule::LeaderboardWindow(Clock::UtcNow());
    const bool takesPart = profile && IsOpen(window);
    // Has to precede the board's status, because the board shows 0 for a profile that is on
    // another event.
    if (takesPart) SyncProfileToWindow(*profile, window);

    auto status = kBoard.GetStatus<WeeklyArenaEventStatus>(window, Schedule::Title, profile);
    // The board ranks a player without points too; the status reports that place as no rank.
    if (status.score < 1) status.rank = 0;
    status.rewardSchemaVersion = WeeklyArenaEventRewardTiers::RebalancedSchemaVersion;
    status.scoringVersion = window.scoringVersion;
    status.progressEnabled = HasBounties(window);
    status.progressGoal = Schedule::ProgressGoal;
    if (takesPart && status.progressEnabled) {
        // Asking for the status also writes the progress record and may raise the count and mask
        // in the profile.
        const Progress progress = Progress::LoadAndSync(*profile);
        status.completedBattles = progress.completedBattles;
        status.progressClaimedMask = progress.claimedMask;
        status.progressMilestones = progress.Milestones();
        status.canClaimProgress = FindBy(status.progressMilestones, &WeeklyArenaProgressMilestone::claimable, true);
    }
    return status;
}

LadderPage LocalWeeklyArenaEventStats::GetPage(const std::string& eventId, int startRank, int count,
                                               const PlayerProfile* profile) {
    return kBoard.GetPage(eventId, startRank, count, profile);
}

bool LocalWeeklyArenaEventStats::Submit(const std::string& eventId, int score, const PlayerProfile* profile) {
    return kBoard.Submit(eventId, score, profile);
}

void LocalWeeklyArenaEventStats::DecorateLadderPage(LadderPage& page, const PlayerProfile* profile,
                                                    int arenaChallengeRulesVersion) {
    const WeeklyEventWindow window = Schedule::Current(Clock::UtcNow());
    // Outside the active week, or in a week without bounties, the entries keep the values they
    // came with.
    if (!window.isActive || !HasBounties(window)) return;
    // The page's own rank is preferred, so that the challenge range fits the ranks shown beside
    // it.
    const int playerRank = page.youEntry ? page.youEntry->rank : LocalLadderSim::GetYourRank(profile);
    const Progress progress = Progress::Load(window.eventId, profile);
    for (const std::shared_ptr<LadderEntry>& entry : page.entries) {
        const bool challengeable = LadderManager::IsOpponentRankChallengeableForRules(
            playerRank, entry->rank, window.scoringVersion, arenaChallengeRulesVersion);
        // The two fields are independent: an opponent already beaten today loses the open bounty
        // but still shows the points for that rank.
        entry->arenaEventBountyAvailable = challengeable && !Contains(progress.dailyScoredOpponentIds, entry->playerId);
        entry->arenaEventPointsOnWin = challengeable ? Schedule::BountyPointsForOpponentRank(entry->rank) : 0;
    }
    // Load may have just started a new bounty day, and this stores it.
    progress.Save();
}

bool LocalWeeklyArenaEventStats::RecordAcceptedResult(PlayerProfile& profile, LadderAttackResult& result,
                                                      const std::string& targetPlayerId,
                                                      const std::string& resultTicket,
                                                      const std::string& authorizedEventId,
                                                      int authorizedScoringVersion) {
    // A failed attack or one without a ticket is refused, since no receipt could be kept for it.
    // An attack that was not authorized for an event is accepted as it is, with nothing to score.
    if (!result.success || resultTicket.empty()) return false;
    if (authorizedEventId.empty()) return true;
    const WeeklyEventWindow window = Schedule::ForEventId(authorizedEventId, Clock::UtcNow());
    // The window has to be the very event the ticket names, under the same scoring version, or the
    // points would follow other rules than the ones authorized.
    if (window.eventId != authorizedEventId || window.scoringVersion != authorizedScoringVersion) return false;
    // A fight of a week before the profile's stands, and scores in no week.
    if (!SyncProfileToWindow(profile, window)) return true;

    const int opponentRank = result.arenaEventOpponentRank;
    // Holds only the facts of the attack; the scorer fills in the rest. Without a target id the
    // rank stands in, so rank 7 becomes "rank_7" and rank 0 becomes "rank_1", which gives the
    // daily bounty list something to remember.
    const Receipt request{
        .ticket = resultTicket,
        .eventId = window.eventId,
        .ownerPlayerId = Progress::OwnerId(&profile),
        .targetPlayerId = targetPlayerId.empty() ? fmt::format("rank_{}", std::max(1, opponentRank)) : targetPlayerId,
        .attackerWon = result.attackerWon,
        .opponentRank = opponentRank,
        .scoringVersion = window.scoringVersion,
    };
    const Receipt receipt =
        HasBounties(window) ? ScoreByBounty(profile, request) : ScoreByPlacement(profile, result, request);
    // Checked before the receipt is applied, so a mismatch leaves the profile's score and the
    // result's event fields unchanged.
    if (!ReceiptMatchesRequest(receipt, request)) return false;
    ApplyAcceptedResultReceipt(receipt, profile, result);
    // Submits the profile's score rather than the receipt's, which may be lower when an old ticket
    // is repeated.
    return Submit(window.eventId, profile.weeklyArenaEventScore, &profile);
}

WeeklyArenaEventClaimResult LocalWeeklyArenaEventStats::Claim(const std::string& eventId,
                                                              const std::shared_ptr<PlayerProfile>& profile) {
    WeeklyArenaEventClaimResult result{.errorMessage = kInvalidEvent, .eventId = eventId};
    // A missing profile goes through to the board, which has its own message for that. With a
    // profile, an id that does not parse keeps the invalid event answer.
    if (!profile || Schedule::TryParseEventId(eventId)) {
        result = kBoard.Claim<WeeklyArenaEventClaimResult, WeeklyArenaEventRewardTiers>(eventId, profile);
    }
    result.rewardSchemaVersion = WeeklyArenaEventRewardTiers::RebalancedSchemaVersion;
    return result;
}

WeeklyArenaProgressClaimResult LocalWeeklyArenaEventStats::ClaimProgress(
    const std::string& eventId, const std::shared_ptr<PlayerProfile>& profile) {
    const auto refuse = [&](const char* message) {
        return WeeklyArenaProgressClaimResult{.errorMessage = message, .eventId = eventId};
    };
    const WeeklyEventWindow window = Schedule::ForEventId(eventId, Clock::UtcNow());
    if (!profile) return refuse("No player profile");
    if (window.eventId != eventId) return refuse(kInvalidEvent);
    if (!HasBounties(window)) return refuse("Progress rewards are not enabled for this event");
    if (!IsOpen(window)) return refuse("Progress rewards are not claimable now");

    SyncProfileToWindow(*profile, window);
    Progress progress = Progress::LoadAndSync(*profile);
    std::vector<ServerLootDrop> drops = progress.ClaimMilestones(*profile);
    // Read now, because the drops are moved into the answer below.
    const bool claimed = !drops.empty();
    if (claimed) {
        // The profile first: it holds the rewards together with its own copy of the mask.
        LocalProfileStore::SaveThroughBackend(profile);
        // If this save is lost, the next LoadAndSync takes the claimed bits back from the profile.
        // In the reverse order, a lost profile save would leave milestones marked as paid without
        // their rewards.
        progress.Save();
    }
    // Having nothing to claim is still a success. The first milestone tells the two cases apart:
    // if it is earned, the rewards were collected before; if not, no reward is due yet.
    return {.success = true,
            .claimed = claimed,
            .alreadyProcessed = !claimed && progress.Milestones().front().earned,
            .eventId = eventId,
            .completedBattles = progress.completedBattles,
            .progressClaimedMask = progress.claimedMask,
            .drops = std::move(drops)};
}

}  // namespace qv
