// The arena ladder's reads, the defence team and the daily ladder rewards. They call the service's functions
// directly and read the answers by hand; each is bounded by the ladder limit.
#include "analytics/gameplay_events.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "platform/prefs.h"

namespace qv {
namespace {

using request_frame::DirectCloudOutcome;

// The prefix "ladder_" takes 7 of these 80 characters, so at most 73 are left for the rest of an
// id.
constexpr size_t kLongestLadderClaimId = 80;
constexpr const char* kLadderRewardSource = "arena_daily_reward";

// A missing name is sent as JSON null, so the parameter is present in each request and is never
// confused with an empty name.
Json DisplayNameForCloud() {
    const std::optional<std::string> name = PlayFabBackend::CurrentDisplayNameForCloud();
    return name ? Json(*name) : Json(nullptr);
}

// Serves both as the answer to a failed call and as the fallback page handed to the timeout.
LadderPage FailedPage(std::string message) {
    LadderPage page;
    page.errorMessage = std::move(message);
    return page;
}

// The answer of a page function, or the failure that stands for it.
LadderPage ReadPageAnswer(const DirectCloudOutcome& outcome, const char* function, bool errorIsWarning) {
    // A service failure is tested first because only its outcome.error is read; the log gets the
    // full report, the page the shorter message.
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        // The flag changes the log level alone; the caller receives the same failed page either
        // way.
        if (errorIsWarning) {
            Log::Warning("[PlayFab] {} unavailable: {}", function, outcome.error.report);
        } else {
            Log::Error("[PlayFab] {} failed: {}", function, outcome.error.report);
        }
        return FailedPage(outcome.error.errorMessage);
    }
    if (outcome.answer.HasScriptError()) return FailedPage(outcome.answer.ScriptErrorMessage());
    // Reading and parsing may throw on a malformed answer. The exception ends here as a failed
    // page, so page callers need only look at errorMessage.
    try {
        return PlayFabBackend::ParseLadderPage(PlayFabBackend::ReadCloudScriptObject(outcome.answer.FunctionResult()));
    } catch (const std::exception& fault) {
        return FailedPage(std::string("Parse error: ") + fault.what());
    }
}

// Joins call and reading into one task, so that a single timeout covers both. The function pointer
// is kept across the suspension and must outlive it, as the string literals passed here do.
Task<LadderPage> ReadPage(Task<DirectCloudOutcome> call, const char* function, bool errorIsWarning) {
    co_return ReadPageAnswer(co_await call, function, errorIsWarning);
}

std::string NewLadderClaimId() { return "ladder_" + Guid::New(); }

// Decides whether a journalled id can be sent again. An empty id, one without the prefix or one of
// 81 characters is refused, and the claim then makes a new one.
bool IsUsableLadderClaimId(const std::string& id) {
    return !id.empty() && id.starts_with("ladder_") && id.size() <= kLongestLadderClaimId;
}

// Reports the gems and the shards of one reward separately, so a reward with both yields four
// events and one with neither yields none. Rank 3 gives the context "rank_3". The gem balance is
// read from the profile, so the server's snapshot has to be applied before this runs.
void TrackLadderReward(const PendingLadderReward& reward, const PlayerProfile& profile) {
    const std::string context = "rank_" + std::to_string(reward.rank);
    if (reward.gems > 0) {
        AnalyticsTracker::TrackCurrencyEarned("gems", reward.gems, kLadderRewardSource, profile.gems, "");
        AnalyticsTracker::TrackRewardClaimed(kLadderRewardSource, "Gems", "Gems", reward.gems, context);
    }
    if (reward.shardCount >= 1) {
        AnalyticsTracker::TrackItemEarned("HeroShard:Zirezo", reward.shardCount, kLadderRewardSource);
        AnalyticsTracker::TrackRewardClaimed(kLadderRewardSource, "HeroShard", "Zirezo", reward.shardCount, context);
    }
}

}  // namespace

// An empty owner gives an empty key instead of the bare prefix, which accounts without an id would
// otherwise share.
std::string PlayFabBackend::PendingLadderClaimKey(const std::string& owner) {
    return owner.empty() ? std::string() : PENDING_LADDER_CLAIM_PREFIX + owner;
}

// Failure and timeout both come back as a page with errorMessage set, not as an exception from the
// parser.
Task<LadderPage> PlayFabBackend::GetLadderPage(int startRank, int count) {
    auto call = request_frame::CallCloudScript(
        "GetLadderPage",
        Json::Object({{"startRank", startRank}, {"count", count}, {"displayName", DisplayNameForCloud()}}), false);
    return WithLadderTimeout(ReadPage(std::move(call), "GetLadderPage", false), FailedPage("Arena request timed out"),
                             "GetLadderPage");
}

Task<LadderPage> PlayFabBackend::GetArenaChallengeCandidates() {
    auto call =
        request_frame::CallCloudScript("GetArenaChallengeCandidates",
                                       Json::Object({{"arenaChallengeRulesVersion", ARENA_CHALLENGE_RULES_VERSION},
                                                     {"displayName", DisplayNameForCloud()}}),
                                       false);
    // The true flag logs an unavailable service as a warning here, where GetLadderPage logs an
    // error.
    return WithLadderTimeout(ReadPage(std::move(call), "GetArenaChallengeCandidates", true),
                             FailedPage("Arena challenge request timed out"), "GetArenaChallengeCandidates");
}

// Service failure, script error and unreadable answer all become null; only the first is logged.
// The parser gets a pointer to the local object, which therefore has to live through that call.
static Task<std::shared_ptr<LadderEntry>> ReadMyLadderEntry(Task<DirectCloudOutcome> call) {
    const DirectCloudOutcome outcome = co_await call;
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] GetMyLadderEntry failed: {}", outcome.error.report);
        co_return nullptr;
    }
    if (outcome.answer.HasScriptError()) co_return nullptr;
    try {
        const Json object = PlayFabBackend::ReadCloudScriptObject(outcome.answer.FunctionResult());
        co_return PlayFabBackend::ParseLadderEntry(&object);
    } catch (const std::exception&) {
        co_return nullptr;
    }
}

// A timeout also gives null, so a caller can't tell it from a failed read.
Task<std::shared_ptr<LadderEntry>> PlayFabBackend::GetMyLadderEntry() {
    auto call = request_frame::CallCloudScript("GetMyLadderEntry",
                                               Json::Object({{"displayName", DisplayNameForCloud()}}), false);
    return WithLadderTimeout(ReadMyLadderEntry(std::move(call)), std::shared_ptr<LadderEntry>(), "GetMyLadderEntry");
}

Task<bool> PlayFabBackend::SaveDefenseTeam(std::vector<std::string> heroIds) {
    // Owner and generation are taken before the first wait. Each later check compares against
    // them, so an account switch during a wait turns the save into false.
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    // Pending optimistic upgrades settle before the team is sent; the wait may outlast the
    // account, hence the check after it.
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!IsCurrentAccountOperation(owner, generation)) co_return false;
    Json ids = Json::Array();
    for (const std::string& id : heroIds) ids.Push(id);
    const bool saved = co_await WithLadderTimeout(
        ReadDefenseAnswer(request_frame::CallCloudScript("SaveDefenseTeam", Json::Object({{"heroIds", ids}}), false),
                          owner, generation),
        false, "SaveDefenseTeam");
    // Tested once more because the account can change between reading the answer and resuming
    // here.
    co_return saved&& IsCurrentAccountOperation(owner, generation);
}

Task<bool> PlayFabBackend::ReadDefenseAnswer(Task<DirectCloudOutcome> call, std::string owner, int64_t generation) {
    const DirectCloudOutcome outcome = co_await call;
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] SaveDefenseTeam failed: {}", outcome.error.report);
        co_return false;
    }
    if (!IsCurrentAccountOperation(owner, generation) || outcome.answer.HasScriptError()) co_return false;
    try {
        // The value is copied out because the object it belongs to is a temporary that ends with
        // this statement.
        const Json success = ReadCloudScriptObject(outcome.answer.FunctionResult())["success"];
        // Only a JSON true counts: a missing field, the number 1 or the text "true" reads as not
        // saved.
        co_return success.IsBool() && success.AsBool();
    } catch (const std::exception&) {
        co_return false;
    }
}

// Claims under an id kept in the preferences until a granted answer is read. A timeout, failure or
// refusal returns an empty list and leaves the id, so the next claim repeats the same request.
Task<std::vector<PendingLadderReward>> PlayFabBackend::ClaimPendingLadderRewards() {
    const std::string owner = PlayerId();
    const int64_t generation = AccountGeneration();
    co_await OptimisticUpgradeCoordinator::WaitForSettlementAsync();
    if (!CurrentOwnedProfile(owner, generation)) co_return {};
    // The id is journalled before it is sent, so that a lost answer is asked again under the same id.
    const std::string key = PendingLadderClaimKey(owner);
    std::string requestId = Prefs::GetString(key);
    if (!IsUsableLadderClaimId(requestId)) {
        requestId = NewLadderClaimId();
        Prefs::SetString(key, requestId);
        Prefs::Save();
    }
    if (!IsCurrentAccountOperation(owner, generation)) co_return {};
    auto call =
        request_frame::CallCloudScript("ClaimPendingLadderRewards", Json::Object({{"requestId", requestId}}), true);
    co_return co_await WithLadderTimeout(ReadLadderRewardsAnswer(std::move(call), owner, generation, requestId),
                                         std::vector<PendingLadderReward>(), "ClaimPendingLadderRewards");
}

// Does its work in a fixed order: parse, check account and id, apply the profile, drop the id,
// then track. An exception before the id is dropped leaves it for another claim.
Task<std::vector<PendingLadderReward>> PlayFabBackend::ReadLadderRewardsAnswer(Task<DirectCloudOutcome> call,
                                                                               std::string owner, int64_t generation,
                                                                               std::string requestId) {
    const DirectCloudOutcome outcome = co_await call;
    if (outcome.kind == DirectCloudOutcome::Kind::ServiceFailed) {
        Log::Error("[PlayFab] ClaimPendingLadderRewards failed: {}", outcome.error.report);
        co_return {};
    }
    if (!IsCurrentAccountOperation(owner, generation) || outcome.answer.HasScriptError() ||
        !outcome.answer.HasFunctionResult()) {
        co_return {};
    }
    try {
        const Json object = ReadCloudScriptObject(outcome.answer.FunctionResult());
        const bool granted = object["success"].IsBool() && object["success"].AsBool();
        std::vector<PendingLadderReward> rewards;
        if (const Json& list = object["rewards"]; list.IsArray()) {
            for (const Json& element : list.Items()) {
                // An element that does not parse is skipped without losing the other rewards.
                if (const auto reward = ParsePendingReward(&element)) rewards.push_back(*reward);
            }
        }
        const std::shared_ptr<PlayerProfile> profile = CurrentOwnedProfile(owner, generation);
        // The stored id must still be the one this call sent. When two answers arrive for one id,
        // the first granted one deletes the key, so the second no longer matches and neither
        // applies nor tracks anything again.
        if (!profile || Prefs::GetString(PendingLadderClaimKey(owner)) != requestId) co_return {};
        // The profile snapshot has its own success flag and is applied even when the claim itself
        // was refused.
        if (const Json& trusted = object["trustedProfile"]; trusted.IsObject()) {
            if (const auto snapshot = FromJson<TrustedProfileSnapshot>(trusted); snapshot && snapshot->success)
                ApplyTrustedProfile(*profile, *snapshot, true);
        }
        // A refused claim grants nothing, so it shows nothing; its id stays for the next claim.
        if (!granted) co_return {};
        // Removed only after the snapshot is applied; from here the next claim draws a new id.
        Prefs::DeleteKey(PendingLadderClaimKey(owner));
        Prefs::Save();
        for (const PendingLadderReward& reward : rewards) TrackLadderReward(reward, *profile);
        co_return rewards;
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] ClaimPendingLadderRewards parse: {}", fault.what());
        co_return {};
    }
}

}  // namespace qv
