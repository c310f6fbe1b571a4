// The arena ladder's reads, the defence team and the daily rewards: GetMyLadderEntry, GetLadderPage,
// GetArenaChallengeCandidates, SaveDefenseTeam and ClaimPendingLadderRewards. A player joins the ladder on the first
// of them, at the bottom, with the first three heroes as a defence until one is saved.
#include "arena/rules/arena_challenge_rules.h"
#include "arena/rules/ladder_reward_accrual.h"
#include "base/clock.h"
#include "base/math.h"
#include "core/profile/player_profile.h"
#include "events/weekly_arena_event_schedule.h"
#include "service/functions/arena_clash.h"
#include "service/functions/arena_rows.h"
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

// Upper bound on the rows of one answer, whatever count the client asks for.
constexpr int kMaxPageRows = 100;
constexpr size_t kMaxDefenseIdLength = 64;

// Where the caller's arena state changed, the profile's revision and snapshot follow.
Json WithTrustedProfile(FunctionCall& call, Json answer) {
    // The revision moves first, so the snapshot is taken from a profile that already carries the
    // new one.
    AdvanceRevision(call.profile);
    answer.Set("trustedProfile", ToJson(TrustedSnapshotOf(call.profile, call.now)));
    return answer;
}

FunctionAnswer GetMyLadderEntry(FunctionCall& call) {
    ArenaLadder ladder(call.store);
    // Positions count from 0 and ranks from 1: position 0 is rank 1. EnterArena and ShownRow speak
    // in positions, the client and the challenge rules in ranks.
    const int position = EnterArena(call, ladder);
    return FunctionAnswer::Result(ToJson(*ShownRow(call, ladder, position)));
}

FunctionAnswer GetLadderPage(FunctionCall& call) {
    ArenaLadder ladder(call.store);
    const int you = EnterArena(call, ladder);
    const int start = std::max(1, call.parameter["startRank"].AsInt());
    // A negative count becomes 0. The end then falls just before the start and no row is read, but
    // the answer still carries the ladder's size and the caller's own row.
    const int count = std::clamp(call.parameter["count"].AsInt(), 0, kMaxPageRows);
    LadderPage page{.success = true, .totalPlayers = ladder.Size(), .youEntry = ShownRow(call, ladder, you)};
    // The last rank is inclusive, hence the minus one: start 41 and count 20 end at 60, or at 50
    // on a ladder of 50 players, which gives ten rows. The saturating sum keeps a huge start rank
    // from overflowing.
    const int end = std::min(page.totalPlayers, SaturatingAdd(start, count - 1));
    for (int rank = start; rank <= end; ++rank) {
        // A rank without a row to show is skipped, so a page can be shorter than the range asked
        // for.
        if (auto row = ShownRow(call, ladder, rank - 1)) page.entries.push_back(std::move(row));
    }
    return FunctionAnswer::Result(ToJson(page));
}

// Takes the ranks that the rules offer for the caller's own rank, then marks bounties, and only
// during an event near the top sorts and cuts the list.
FunctionAnswer GetArenaChallengeCandidates(FunctionCall& call) {
    ArenaLadder ladder(call.store);
    const int you = EnterArena(call, ladder);
    // The raw version chooses the ranks and decides on the cut below; only the copy in the answer
    // is raised to at least 1.
    const int scoringVersion = WeeklyArenaEventSchedule::ActiveScoringVersion(call.now);
    LadderPage page{.success = true,
                    .totalPlayers = ladder.Size(),
                    .arenaEventScoringVersion = std::max(1, scoringVersion),
                    .arenaChallengeRulesVersion = ArenaChallengeRules::NormalizeChallengeRulesVersion(
                        call.parameter["arenaChallengeRulesVersion"].AsInt()),
                    .youEntry = ShownRow(call, ladder, you)};
    for (const int rank : ArenaChallengeRules::CandidateRanks(you + 1, scoringVersion)) {
        if (auto row = ShownRow(call, ladder, rank - 1); row && !row->isYou) page.entries.push_back(std::move(row));
    }
    // Marked before the sort and the cut, so that the sort sees rows with their bounties already
    // on them.
    ShowArenaClashBounties(call, page);
    // All three conditions must hold: a running event, a caller within the leapfrog ranks and a
    // scoring version with bounties. Otherwise the candidates stay in the order of CandidateRanks,
    // uncut.
    if (WeeklyArenaEventSchedule::Current(call.now).isActive && you + 1 <= ArenaChallengeRules::LeapfrogRankThreshold &&
        scoringVersion >= WeeklyArenaEventSchedule::kBountyScoringVersion) {
        ArenaChallengeRules::SortArenaClashCandidates(page.entries, you + 1);
        if (page.entries.size() > 3) page.entries.resize(3);
    }
    return FunctionAnswer::Result(ToJson(page));
}

FunctionAnswer SaveDefenseTeam(FunctionCall& call) {
    std::vector<std::string> heroIds;
    for (const Json& id : call.parameter["heroIds"].Items()) {
        // One bad id refuses the whole team: an id of 64 bytes passes, one of 65 does not. These
        // checks run before the ladder is touched.
        if (!id.IsString() || id.AsString().empty() || id.AsString().size() > kMaxDefenseIdLength) {
            return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_team", "Choose your own heroes"));
        }
        heroIds.push_back(id.AsString());
    }
    ArenaLadder ladder(call.store);
    EnterArena(call, ladder);
    ArenaDefense defense;
    // FreezeDefense answers with an empty text when the heroes can stand as a team. An empty list
    // is caught before it, and either refusal returns before a saved defence is replaced.
    if (heroIds.empty() || FreezeDefense(call.profile, call.playerId, heroIds, defense) != "") {
        return FunctionAnswer::Result(RefusalRecord(call.parameter, "invalid_team", "Choose your own heroes"));
    }
    ladder.SaveDefense(call.playerId, defense);
    // The ids come from the frozen defence, not from the request, so the profile names the same
    // team that the ladder keeps.
    call.profile.pvpDefenseTeam = defense.heroIds;
    return FunctionAnswer::Result(WithTrustedProfile(call, Json::Object({{"success", true}})));
}

FunctionAnswer ClaimPendingLadderRewards(FunctionCall& call) {
    ArenaLadder ladder(call.store);
    EnterArena(call, ladder);
    PlayerProfile& profile = call.profile;
    Json rewards = Json::Array();
    for (PendingLadderReward& reward : profile.pendingLadderRewards) {
        if (reward.granted) continue;
        LadderRewardAccrual::ApplyGrant(profile, reward);
        // Set before the reward is written into the answer, so the client receives it as granted.
        reward.granted = true;
        rewards.Push(ToJson(reward));
    }
    // Cleared only after the loop, which works on references into this list. Rewards that were
    // already granted are dropped here too, unpaid and unreported.
    profile.pendingLadderRewards.clear();
    return FunctionAnswer::Result(
        WithTrustedProfile(call, Json::Object({{"success", true}, {"rewards", std::move(rewards)}})));
}

const FunctionRegistration entry{Read("GetMyLadderEntry", GetMyLadderEntry)};
const FunctionRegistration page{Read("GetLadderPage", GetLadderPage)};
const FunctionRegistration candidates{Read("GetArenaChallengeCandidates", GetArenaChallengeCandidates)};
const FunctionRegistration defense{Read("SaveDefenseTeam", SaveDefenseTeam)};
const FunctionRegistration rewards{Mutation("ClaimPendingLadderRewards", ClaimPendingLadderRewards)};

}  // namespace
}  // namespace qv::service
