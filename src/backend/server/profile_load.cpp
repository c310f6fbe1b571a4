// The boot's profile: the server's trusted snapshot over the few keys that the client owns. Without a snapshot that
// the server confirmed, there is no profile.
#include "backend/server/play_fab_backend.h"
#include "base/clock.h"
#include "base/date_time.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"

namespace qv {
namespace {

// The only keys requested at boot. The rule table below knows many more, but MergeUserData skips
// the ones that are absent from the answer.
const char* const kClientKeys[] = {"displayName", "tutorialComplete", "tutorialStep"};

// How a stored text becomes a profile field's value.
enum class Rule { List, Text, TrueText, ParsedBool, IntOrZero, IntOrKeep, Int64OrKeep };

struct KeyRule {
    // Used twice: to find the entry in the stored data and as the field name given to the
    // profile's JSON reader. Both must therefore use the same spelling.
    const char* key;
    Rule rule;
};

// The rule decides what bad text does to a field. With "abc" stored, tutorialStep becomes 0,
// whereas pvpRating keeps the value the profile already has. A new key needs the rule that matches
// its field's type, because SetField only logs a value that the reader refuses.
constexpr KeyRule kKeyRules[] = {
    {"displayName", Rule::Text},
    {"ownedHeroes", Rule::List},
    {"inventory", Rule::List},
    {"heroSkillLevels", Rule::List},
    {"heroLeaderLevels", Rule::List},
    {"ownedGear", Rule::List},
    {"heroEquipment", Rule::List},
    {"clearedStages", Rule::List},
    {"heroShards", Rule::List},
    {"stageStars", Rule::List},
    {"dailyMarketPurchasedOfferIds", Rule::List},
    {"claimedChapterStarRewards", Rule::List},
    {"claimedBossStarRewards", Rule::List},
    {"missionProgress", Rule::List},
    {"claimedFreeTiers", Rule::List},
    {"claimedPremiumTiers", Rule::List},
    {"pvpDefenseTeam", Rule::List},
    {"welcomeOfferStartUtc", Rule::Text},
    {"ruvavirAscensionOfferStartUtc", Rule::Text},
    {"ruvavirAscensionHeroChoiceHeroId", Rule::Text},
    {"dailyMarketLastRefreshUtc", Rule::Text},
    {"dailyMarketFreeRewardKey", Rule::Text},
    {"dailyLastClaimUtc", Rule::Text},
    {"daily7DayLastLoginUtc", Rule::Text},
    {"daily30DayLastLoginUtc", Rule::Text},
    {"lastDailyResetUtc", Rule::Text},
    {"dailyBundleLastClaimUtc", Rule::Text},
    {"battlePassSeasonId", Rule::Text},
    {"pvpLastAttackResetUtc", Rule::Text},
    {"pvpLastDailyClaimUtc", Rule::Text},
    {"weeklyBossEventId", Rule::Text},
    {"weeklyBossEventLastClaimedId", Rule::Text},
    {"weeklyArenaEventId", Rule::Text},
    {"weeklyArenaEventLastClaimedId", Rule::Text},
    {"playerGuildId", Rule::Text},
    {"lastWeeklyContribResetUtc", Rule::Text},
    {"lastEnergyRegenUtc", Rule::Text},
    {"tutorialComplete", Rule::TrueText},
    {"rouletteFreeSpinUsed", Rule::TrueText},
    {"dailyBundleClaimed", Rule::TrueText},
    {"battlePassPremium", Rule::TrueText},
    {"welcomeOfferPurchased", Rule::ParsedBool},
    {"ruvavirAscensionOfferPurchased", Rule::ParsedBool},
    {"ruvavirAscensionHeroChoicePending", Rule::ParsedBool},
    {"tutorialStep", Rule::IntOrZero},
    {"dailyMarketSeed", Rule::IntOrZero},
    {"dailyMarketFreeRewardAmount", Rule::IntOrZero},
    {"dailyClaimCount", Rule::IntOrZero},
    {"daily7DayCurrentDay", Rule::IntOrZero},
    {"daily7DayLastClaimedDay", Rule::IntOrZero},
    {"daily30DayCurrentDay", Rule::IntOrZero},
    {"daily30DayLastClaimedDay", Rule::IntOrZero},
    {"battlePassXp", Rule::IntOrZero},
    {"pvpRating", Rule::IntOrKeep},
    {"pvpDailyAttacks", Rule::IntOrKeep},
    {"pvpWins", Rule::IntOrKeep},
    {"pvpLosses", Rule::IntOrKeep},
    {"totalMonsterKills", Rule::IntOrKeep},
    {"bossKillPoints", Rule::IntOrKeep},
    {"totalBossKills", Rule::IntOrKeep},
    {"weeklyBossEventScore", Rule::IntOrKeep},
    {"weeklyArenaEventScore", Rule::IntOrKeep},
    {"playerLevel", Rule::IntOrKeep},
    {"maxEnergy", Rule::IntOrKeep},
    {"energy", Rule::IntOrKeep},
    {"playerGuildContribution", Rule::Int64OrKeep},
    {"experience", Rule::Int64OrKeep},
    {"gold", Rule::Int64OrKeep},
    {"gems", Rule::Int64OrKeep},
};

// Both bounds are inclusive, and out-of-range numbers are refused, not truncated. With 32-bit
// bounds " 42 " gives 42, while "3000000000" gives nothing.
std::optional<int64_t> ParseWhole(const std::string& text, int64_t lowest, int64_t highest) {
    const std::optional<int64_t> value = ParseInt64(Trim(text));
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

// The field's new value, or nothing to leave it as it is.
std::optional<Json> ValueByRule(const std::string& key, Rule rule, const Json& stored) {
    const std::string text = stored.AsString();
    switch (rule) {
        case Rule::List: {
            // A key that is present without a value means an empty list, unlike an absent key,
            // which never gets this far.
            if (!stored.HasValue()) return Json::Array();
            std::string error;
            std::optional<Json> list = Json::Parse(text, &error);
            // Unreadable text leaves the list as it was, so a damaged entry does not wipe it. The
            // text "null" parses correctly and gives an empty list.
            if (!list) {
                Log::Warning("[PlayFab] Could not parse {}: {}", key, error);
                return std::nullopt;
            }
            return list->IsNull() ? Json::Array() : *list;
        }
        case Rule::Text: return Json(text);
        // Exact comparison: "True" or " true" counts as false here, while ParsedBool on the next
        // line accepts both as true.
        case Rule::TrueText: return Json(text == "true");
        case Rule::ParsedBool: return Json(ToLower(Trim(text)) == "true");
        // Unreadable or overflowing text resets the field to 0. The two rules that follow return
        // nothing instead, and the caller then leaves the field alone.
        case Rule::IntOrZero: return Json(ParseWhole(text, INT32_MIN, INT32_MAX).value_or(0));
        case Rule::IntOrKeep: {
            const auto value = ParseWhole(text, INT32_MIN, INT32_MAX);
            return value ? std::optional<Json>(Json(*value)) : std::nullopt;
        }
        case Rule::Int64OrKeep: {
            const auto value = ParseWhole(text, INT64_MIN, INT64_MAX);
            return value ? std::optional<Json>(Json(*value)) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Wraps the value in an object with one key and passes it through the profile's own reader, so no
// setter per field is needed. This relies on lenient reading to accept an object that lacks all
// other fields. An exception is logged and contained, so one bad key does not stop the rest of the
// merge.
void SetField(PlayerProfile& profile, const std::string& key, Json value) {
    try {
        JsonCodec<PlayerProfile>::Read(Json::Object({{key, std::move(value)}}), profile, Strictness::Lenient);
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Could not parse {}: {}", key, fault.what());
    }
}

// Copies stored entries onto the profile, each entry holding its text under "Value". Absent keys
// leave the field unchanged.
void MergeUserData(PlayerProfile& profile, const Json& data) {
    for (const auto& [key, rule] : kKeyRules) {
        if (!data.Has(key)) continue;
        if (std::optional<Json> value = ValueByRule(key, rule, data[key]["Value"])) SetField(profile, key, *value);
    }
    // Unlike the keys in the table, this one is written on every merge: a missing, unreadable or
    // out-of-range version becomes 1, and "2" becomes 2.
    const auto version = data.Has("gearDataVersion")
                             ? ParseWhole(data["gearDataVersion"]["Value"].AsString(), INT32_MIN, INT32_MAX)
                             : std::nullopt;
    SetField(profile, "gearDataVersion", Json(version.value_or(1)));
}

}  // namespace

// The base on which both load paths build. The heroes and cleared stages are emptied so that no
// default entries can pass for the player's own progress.
std::shared_ptr<PlayerProfile> PlayFabBackend::CreateBootProfile(const std::string& ownerPlayerId) {
    auto profile = std::make_shared<PlayerProfile>();
    profile->playerId = ownerPlayerId;
    profile->displayName = "Hero";
    profile->lastLoginUtc = Clock::UtcNow();
    profile->ownedHeroes.clear();
    profile->clearedStages.clear();
    return profile;
}

Task<std::shared_ptr<PlayerProfile>> PlayFabBackend::LoadPlayerProfile() {
    // Either sign of a new account is enough to choose the path that skips the client's stored
    // data and builds on the snapshot alone.
    if (_authenticatedAccountCreatedThisSession || IsFreshAccountBootstrapPending()) {
        return LoadFreshPlayerProfileFromAuthority();
    }
    return LoadPlayerProfileParallel();
}

Task<std::shared_ptr<PlayerProfile>> PlayFabBackend::LoadFreshPlayerProfileFromAuthority() {
    // The owner and generation are captured before the wait, because the members may belong to
    // another account when the snapshot arrives.
    const std::string owner = _playerId;
    const std::function<bool()> fenceHolds = FenceFor(owner, _accountGeneration);
    const auto snapshot = co_await FetchTrustedProfileSnapshotForBoot(TRUSTED_PROFILE_BOOT_TOTAL_TIMEOUT_MS);
    // The null test must come first, since success is read from the snapshot. A missing snapshot,
    // a changed account and a snapshot reported as failed all end without a profile.
    if (!snapshot || !fenceHolds() || !snapshot->success) {
        Log::Error("[PlayFab] Fresh trusted profile unavailable: {}", snapshot && !snapshot->errorMessage.empty()
                                                                          ? snapshot->errorMessage
                                                                          : "account changed or timed out");
        co_return nullptr;
    }
    auto profile = CreateBootProfile(owner);
    ApplyTrustedProfile(*profile, *snapshot, false);
    if (!fenceHolds()) co_return nullptr;
    Log::Info("[PlayFab] Loaded fresh profile from one canonical snapshot");
    co_return profile;
}

// Both fetches are created before either is awaited, so their waits can overlap. The results are
// still applied in a fixed order: client data first, then the snapshot.
Task<std::shared_ptr<PlayerProfile>> PlayFabBackend::LoadPlayerProfileParallel() {
    const std::string owner = _playerId;
    const int64_t generation = _accountGeneration;
    const std::function<bool()> fenceHolds = FenceFor(owner, generation);
    const Task<std::shared_ptr<Json>> userData = FetchClientUserDataForBootAsync(owner, generation);
    const Task<std::shared_ptr<TrustedProfileSnapshot>> snapshotFetch =
        FetchTrustedProfileSnapshotForBoot(TRUSTED_PROFILE_BOOT_TOTAL_TIMEOUT_MS);
    const std::shared_ptr<Json> answer = co_await userData;
    if (!fenceHolds()) co_return nullptr;
    auto profile = CreateBootProfile(owner);
    // An empty or missing answer is acceptable here, and the boot defaults then stay until the
    // snapshot is applied.
    if (answer && (*answer)["Data"].IsObject()) MergeUserData(*profile, (*answer)["Data"]);
    const auto snapshot = co_await snapshotFetch;
    if (!snapshot || !fenceHolds() || !snapshot->success) {
        Log::Error("[PlayFab] Trusted profile unavailable; refusing untrusted client profile: {}",
                   snapshot && !snapshot->errorMessage.empty() ? snapshot->errorMessage : "timeout");
        co_return nullptr;
    }
    // Must come after MergeUserData. Applied in this order the server's values win wherever both
    // sources set a field; reversed, client data would overwrite them.
    ApplyTrustedProfile(*profile, *snapshot, false);
    if (!fenceHolds()) co_return nullptr;
    Log::Info("[PlayFab] Loaded trusted profile — heroes: {}, stages cleared: {}", profile->ownedHeroes.size(),
              profile->clearedStages.size());
    co_return profile;
}

// Returns null only if the account has changed. A service error, an exception at the start or a
// time-out gives an empty object instead, because the boot can go on without these keys.
Task<std::shared_ptr<Json>> PlayFabBackend::FetchClientUserDataForBootAsync(std::string ownerPlayerId,
                                                                            int64_t accountGeneration) {
    const std::function<bool()> fenceHolds = FenceFor(ownerPlayerId, accountGeneration);
    // The callbacks hold their own copies of this and of the fence, since they may run after the
    // coroutine has finished. The copies share one result, so whichever party sets it first
    // decides it.
    const CompletionSource<std::shared_ptr<Json>> completion;
    const auto empty = [] { return std::make_shared<Json>(Json::Object()); };
    Json keys = Json::Array();
    for (const char* key : kClientKeys) keys.Push(key);
    try {
        ServiceClient::Get().Call(
            ServiceOperation::GetUserData, Json::Object({{"Keys", std::move(keys)}}),
            [completion, fenceHolds](const Json& response) {
                completion.TrySetResult(fenceHolds() ? std::make_shared<Json>(response) : nullptr);
            },
            [completion, fenceHolds, empty](const ServiceError& error) {
                if (!fenceHolds()) {
                    completion.TrySetResult(nullptr);
                    return;
                }
                Log::Warning("[PlayFab] Optional boot UserData unavailable: {}", ToString(error.error));
                completion.TrySetResult(empty());
            });
    } catch (const std::exception& fault) {
        Log::Warning("[PlayFab] Optional boot UserData could not start: {}", ExceptionTypeName(fault));
        completion.TrySetResult(empty());
    }
    const Task<std::shared_ptr<Json>> answered = completion.GetTask();
    // Skips the wait if the callback has already run. Otherwise index 0 means that the answer beat
    // the delay.
    const bool answeredFirst =
        answered.IsCompleted() || co_await WhenAny(answered, Delay(CLIENT_USER_DATA_BOOT_TIMEOUT_MS)) == 0;
    if (!fenceHolds()) co_return nullptr;
    if (!answeredFirst) {
        Log::Warning("[PlayFab] Optional boot UserData timed out; using trusted profile");
        // Guarantees that a result exists before it is read below. If the real answer slipped in
        // after the delay won, this attempt changes nothing and that answer is used.
        completion.TrySetResult(empty());
    }
    std::shared_ptr<Json> answer = answered.Result();
    // A callback can have stored null because the fence failed at that moment; the caller still
    // gets an object here.
    co_return answer ? answer : empty();
}

}  // namespace qv
