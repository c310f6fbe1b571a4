// The referral program: "GetReferralProgram", "BindReferral", "GetReferralOverview" and "ClaimReferralMilestone",
// decided with `referral/rules/`. Table "referral_codes": a code to its owner. "referral_bindings": an invited player
// to the binding (one per account, never to oneself). "referral_invitees": "REFERRER:BOUNDMS:REFERENCE" to the invited
// player, so a board lists friends in the order they came. "referral_claims": a claimed milestone of one friend.
// "referral_rewarded" and "referral_finals": the friends who paid a reward and the heroes granted, for the caps. A
// friend is shown by an opaque reference and a display name, never by player id; its level and active days (the days
// of the login track that the service granted) are read from its profile as the service keeps it.
#include <fmt/format.h>

#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "referral/rules/referral_rules.h"
#include "service/functions/account_age.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"
#include "service/functions/referrals.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// OwnCode and ForgetReferralsOf both walk attempts 0 to 3. Lowering this would leave codes saved
// at a higher attempt out of reach of ForgetReferralsOf.
constexpr int kMaxCodeAttempts = 4;

// Stored as JSON under the invited player's id. The reference is the same text that ends the
// friend's key in "referral_invitees", and boundUtc is sent back when the player binds to the same
// inviter again.
struct Binding {
    std::string referrerId;
    std::string reference;
    std::string boundUtc;
    QV_RECORD(referrerId, reference, boundUtc)
};

// Reads another player's profile as stored, whereas the caller's own is already at hand in
// call.profile. Empty if there is no record.
std::optional<PlayerProfile> ProfileOf(Transaction& store, const std::string& playerId) {
    const auto record = store.LoadProfile(playerId);
    if (!record) return std::nullopt;
    return FromJsonText<PlayerProfile>(record->recordJson);
}

// A negative stored day counts as no active days.
int ActiveDays(const PlayerProfile& profile) { return std::max(0, profile.daily30DayLastClaimedDay); }

// The caller's own code, made on first use.
std::string OwnCode(FunctionCall& call) {
    // A code owned by someone else moves on to the next attempt; a free one is saved, and one
    // already owned is returned without a write. If attempt 0 is taken and attempt 1 is free, the
    // caller gets attempt 1, and gets it again for as long as attempt 0 stays taken.
    for (int attempt = 0; attempt < kMaxCodeAttempts; ++attempt) {
        const std::string code = ReferralRules::CodeFor(call.playerId, attempt);
        const auto owner = call.store.FindRowForUpdate("referral_codes", code);
        if (owner && *owner != call.playerId) continue;
        if (!owner) call.store.SaveRow("referral_codes", {code, call.playerId});
        return code;
    }
    // Four taken codes give an empty string, which the answers pass on as the referral code.
    return {};
}

// Empty means the player has no inviter; the callers decide from this alone whether the account is
// already linked.
std::optional<Binding> BindingOf(Transaction& store, const std::string& playerId) {
    const auto text = store.FindRow("referral_bindings", playerId);
    if (!text) return std::nullopt;
    return FromJsonText<Binding>(*text);
}

// Counters are stored as decimal text. A missing row or text that is no number counts as 0, so a
// first-time caller needs no row.
int CountOf(Transaction& store, std::string_view table, const std::string& key) {
    return ParseInt(store.FindRow(std::string(table), key).value_or("0")).value_or(0);
}

FunctionAnswer GetReferralProgram(FunctionCall& call) {
    // The age is in days with a fraction, as CanInvite takes it, while BindObstacle is given
    // hours: 2.5 days go in as 60.
    const double age = AccountAgeDays(call.store, call.playerId, call.now);
    const auto binding = BindingOf(call.store, call.playerId);
    // Also decides whether OwnCode runs below, so a player who may not invite yet gets an empty
    // code and takes up no row in "referral_codes".
    const bool canInvite = ReferralRules::CanInvite(call.profile.playerLevel, age);
    ReferralProgramResult result{
        .success = true,
        .enabled = true,
        .canBindReferral = !binding && ReferralRules::BindObstacle(call.profile.playerLevel, age * 24).empty(),
        .canInvite = canInvite,
        .hasReferrer = binding.has_value(),
        .status = "active",
        .programVersion = ReferralRules::kProgramVersion,
        .rewardPolicyVersion = ReferralRules::kRewardPolicyVersion,
        .referralCode = canInvite ? OwnCode(call) : "",
        .referralHeroId = ReferralRules::kHeroId,
        .finalRewardsClaimed = CountOf(call.store, "referral_finals", call.playerId),
        .maxFinalRewardsPerReferrer = ReferralRules::kMaxFinalRewardsPerReferrer,
        .referrerMinLevel = ReferralRules::kReferrerMinLevel,
        .referrerMinAccountAgeDays = ReferralRules::kReferrerMinAccountAgeDays,
        .milestones = ReferralRules::Milestones()};
    // An inviter whose account is gone, or has an empty display name, is shown as "Player"; the
    // link itself still counts as hasReferrer.
    if (binding) {
        const auto referrer = call.store.FindAccount(binding->referrerId);
        result.referrerDisplayName = referrer ? OrElse(referrer->displayName, "Player") : "Player";
    }
    return FunctionAnswer::Result(ToJson(result));
}

// A refusal is an ordinary result that carries an error code. The request id is sent back so that
// the device can match the answer to its request.
FunctionAnswer BindRefusal(const ReferralBindRequest& request, std::string code, std::string message) {
    return FunctionAnswer::Result(ToJson(ReferralBindResult{.requestId = request.requestId,
                                                            .programVersion = ReferralRules::kProgramVersion,
                                                            .rewardPolicyVersion = ReferralRules::kRewardPolicyVersion,
                                                            .errorCode = std::move(code),
                                                            .errorMessage = std::move(message)}));
}

// The checks go from the code to the existing link, the inviter, the caller's own age and level,
// and last the inviter's cap. Both rows are saved after the last check, so a refusal leaves no
// half-made link.
FunctionAnswer BindReferral(FunctionCall& call) {
    // A parameter that cannot be read becomes a default request and goes through the same checks
    // as one that was sent.
    const auto request = FromJson<ReferralBindRequest>(call.parameter).value_or(ReferralBindRequest{});
    if (request.schemaVersion != 1) return BindRefusal(request, "invalid_request", "Invalid referral request.");
    const std::string code = ReferralRules::NormalizeCode(request.referralCode);
    // Held until the binding is made: players binding to one code at once count its friends one at a time.
    const auto referrerId = call.store.FindRowForUpdate("referral_codes", code);
    // Comes before the unknown-code check, so referrerId may be empty here. An empty optional
    // equals no string, so a linked player who sends an unknown code is told about the existing
    // link and not about a bad code.
    if (const auto bound = BindingOf(call.store, call.playerId)) {
        // The same inviter's code again is the link that stands; another inviter's is refused, not reported linked.
        if (referrerId != bound->referrerId)
            return BindRefusal(request, "referrer_already_bound", "This account is already linked to an inviter.");
        return FunctionAnswer::Result(
            ToJson(ReferralBindResult{.success = true,
                                      .bound = true,
                                      .alreadyBound = true,
                                      .requestId = request.requestId,
                                      .programVersion = ReferralRules::kProgramVersion,
                                      .rewardPolicyVersion = ReferralRules::kRewardPolicyVersion,
                                      .boundUtc = bound->boundUtc}));
    }
    // The lines below dereference referrerId, so this check has to stay ahead of them.
    if (!referrerId) return BindRefusal(request, "invalid_referral_code", "That invite code does not exist.");
    if (*referrerId == call.playerId) return BindRefusal(request, "self_referral", "You cannot use your own code.");
    // Looks one link up from the inviter: if A is already bound to B, then B using A's code is
    // refused here.
    if (const auto referrersBinding = BindingOf(call.store, *referrerId);
        referrersBinding && referrersBinding->referrerId == call.playerId) {
        return BindRefusal(request, "referral_cycle", "Two accounts cannot invite each other.");
    }
    // The obstacle is itself the error code sent to the device; an empty one means the player may
    // bind.
    const std::string obstacle =
        ReferralRules::BindObstacle(call.profile.playerLevel, AccountAgeDays(call.store, call.playerId, call.now) * 24);
    if (!obstacle.empty()) {
        return BindRefusal(request, obstacle, "Invite codes work in the first 72 hours and through level 5.");
    }
    // The colon closes the id, so a scan for "P1:" does not pick up the rows of "P12".
    const std::string prefix = *referrerId + ":";
    // The scan stops at the cap, which is enough to tell whether the code is full: one row below
    // the cap still leaves room for this friend.
    if (static_cast<int>(
            call.store.ScanRows("referral_invitees", prefix, "", ReferralRules::kMaxInviteesPerCode).size()) >=
        ReferralRules::kMaxInviteesPerCode) {
        return BindRefusal(request, "referrer_cap_reached", "This invite code has reached its limit.");
    }
    const Binding binding{.referrerId = *referrerId,
                          .reference = ReferralRules::InviteeReference(*referrerId, call.playerId),
                          .boundUtc = call.now.ToIso()};
    // The link is saved twice, for two ways of looking it up: here by the invited player, to find
    // the inviter, and below by the inviter, to list the friends. Code that changes one row has to
    // keep the other in step.
    call.store.SaveRow("referral_bindings", {call.playerId, ToJsonText(binding)});
    // The time is padded to 15 digits so that keys sort as text in order of time; unpadded, "1000"
    // would sort before "999". The reference keeps two friends bound in the same millisecond
    // apart.
    call.store.SaveRow(
        "referral_invitees",
        {fmt::format("{}{:015}:{}", prefix, call.now.UnixMilliseconds(), binding.reference), call.playerId});
    return FunctionAnswer::Result(ToJson(ReferralBindResult{.success = true,
                                                            .bound = true,
                                                            .requestId = request.requestId,
                                                            .programVersion = ReferralRules::kProgramVersion,
                                                            .rewardPolicyVersion = ReferralRules::kRewardPolicyVersion,
                                                            .boundUtc = binding.boundUtc}));
}

// The caller's friend of this reference, with its progress.
struct Friend {
    // Answers are built from `status`, so this id stays inside the service.
    std::string playerId;
    ReferralInviteeStatus status;
};

// Gathers what the board shows and what a claim is judged by, so both use the same figures. A
// friend without a stored profile counts as level 1 with no active days.
Friend FriendStatus(FunctionCall& call, const std::string& reference, const std::string& inviteeId) {
    Friend f{.playerId = inviteeId};
    f.status.inviteeReference = reference;
    const auto account = call.store.FindAccount(inviteeId);
    f.status.displayName = account ? OrElse(account->displayName, "Player") : "Player";
    const auto profile = ProfileOf(call.store, inviteeId);
    f.status.playerLevel = profile ? profile->playerLevel : 1;
    f.status.verifiedActiveDays = profile ? ActiveDays(*profile) : 0;
    // The fraction is cut off, not rounded: an account 6.9 days old counts as 6.
    f.status.accountAgeDays = static_cast<int>(AccountAgeDays(call.store, inviteeId, call.now));
    // The claim key built here must keep the form used in ClaimReferralMilestone, or claimed
    // rewards would show as open.
    for (const ReferralMilestoneDefinition& milestone : ReferralRules::Milestones()) {
        f.status.milestones.push_back(
            {.id = milestone.id,
             .eligible = ReferralRules::IsEarned(milestone, f.status.playerLevel, f.status.verifiedActiveDays,
                                                 f.status.accountAgeDays),
             .claimed = call.store.FindRow("referral_claims", call.playerId + ":" + reference + ":" + milestone.id)
                            .has_value(),
             .definition = milestone});
    }
    return f;
}

std::vector<Friend> Friends(FunctionCall& call) {
    std::vector<Friend> friends;
    // Takes the reference from behind the last colon: "P1:000000000001000:abc" gives "abc". A
    // reference must therefore contain no colon. The row's value is the friend's player id.
    for (const SharedRow& row :
         call.store.ScanRows("referral_invitees", call.playerId + ":", "", ReferralRules::kMaxInviteesPerCode)) {
        friends.push_back(FriendStatus(call, row.key.substr(row.key.rfind(':') + 1), row.value));
    }
    return friends;
}

FunctionAnswer GetReferralOverview(FunctionCall& call) {
    const auto request = FromJson<ReferralOverviewRequest>(call.parameter).value_or(ReferralOverviewRequest{});
    // A page holds one to five friends, and the offset counts friends from the start of the board.
    // Past this check the offset can index the list without going negative.
    if (request.schemaVersion != 1 || request.offset < 0 || request.pageSize < 1 || request.pageSize > 5) {
        return FunctionAnswer::Result(ToJson(
            ReferralOverviewResult{.errorCode = "invalid_request", .errorMessage = "Invalid referral page request."}));
    }
    // The whole board is read and judged whatever the page, since hasMore needs the number of
    // friends.
    const std::vector<Friend> friends = Friends(call);
    ReferralOverviewResult result{
        .success = true,
        .enabled = true,
        .status = "active",
        .referralCode =
            ReferralRules::CanInvite(call.profile.playerLevel, AccountAgeDays(call.store, call.playerId, call.now))
                ? OwnCode(call)
                : "",
        .offset = request.offset,
        .finalRewardsClaimed = CountOf(call.store, "referral_finals", call.playerId),
        .maxFinalRewardsPerReferrer = ReferralRules::kMaxFinalRewardsPerReferrer};
    // Added in 64 bits, so a huge offset cannot overflow. With 7 friends, offset 5 and page size
    // 5, end is 7: friends 5 and 6 are sent and hasMore is false. Offset 10 also gives 7, so the
    // loop does not run and the page is empty.
    const int end = static_cast<int>(std::min<int64_t>(friends.size(), int64_t{request.offset} + request.pageSize));
    for (int i = request.offset; i < end; ++i) result.invitees.push_back(friends[i].status);
    result.nextOffset = end;
    result.hasMore = end < static_cast<int>(friends.size());
    return FunctionAnswer::Result(ToJson(result));
}

// Sends back the reference and milestone as the device wrote them, since a refusal may come before
// either has been found.
FunctionAnswer ClaimRefusal(const ReferralClaimRequest& request, std::string code, std::string message) {
    return FunctionAnswer::Result(ToJson(ReferralClaimResult{.requestId = request.requestId,
                                                             .inviteeReference = request.inviteeReference,
                                                             .milestoneId = request.milestoneId,
                                                             .errorCode = std::move(code),
                                                             .errorMessage = std::move(message)}));
}

// A hero already owned is raised to the floor but not lowered: with a floor of 3, 2 stars become 3
// and 5 stay 5. No second copy is added.
void GrantHero(PlayerProfile& profile, const std::string& heroId, int starFloor, const std::string& requestId) {
    if (OwnedHeroData* owned = profile.FindOwnedHero(heroId)) {
        owned->stars = std::max(owned->stars, starFloor);
        return;
    }
    // The instance id comes from the request, so request "r1" gives "referral-r1".
    OwnedHeroData hero{.heroId = heroId, .stars = starFloor, .instanceId = "referral-" + requestId};
    profile.ownedHeroes.push_back(std::move(hero));
}

// The caller's friend of this reference, which is matched whatever its case; the last if two match.
std::optional<Friend> FindFriend(FunctionCall& call, const std::string& reference) {
    std::optional<Friend> found;
    for (Friend& f : Friends(call)) {
        // Moving the friend out is fine because the list is a temporary that lives just for this
        // loop.
        if (EqualsIgnoreCase(f.status.inviteeReference, reference)) found = std::move(f);
    }
    return found;
}

// Reads the eligibility that FriendStatus worked out; a milestone id that is not in the list
// counts as not earned.
bool HasEarned(const Friend& found, const std::string& milestoneId) {
    const auto status = std::ranges::find(found.status.milestones, milestoneId, &ReferralMilestoneStatus::id);
    return status != found.status.milestones.end() && status->eligible;
}

// What the caps are counted from: the friends who paid a reward, and the hero rewards granted.
struct RewardLedger {
    // Kept so that RecordClaim saves the very row that ReadLedger looked for.
    std::string rewardedKey;
    bool rewardedBefore = false;
    int rewardedFriends = 0;
    int finals = 0;
};

// Has to run before RecordClaim, which bases its writes on what was read here. The scan reads at
// most one row more than the cap, which is enough for the comparison in CapRefusal.
RewardLedger ReadLedger(FunctionCall& call, const std::string& reference) {
    RewardLedger ledger{.rewardedKey = call.playerId + ":" + reference};
    ledger.rewardedBefore = call.store.FindRow("referral_rewarded", ledger.rewardedKey).has_value();
    ledger.rewardedFriends = static_cast<int>(
        call.store.ScanRows("referral_rewarded", call.playerId + ":", "", ReferralRules::kRewardedInvitees + 1).size());
    ledger.finals = CountOf(call.store, "referral_finals", call.playerId);
    return ledger;
}

// The friend cap holds back new friends, not further milestones of one who already paid. With a
// cap of five and five paid friends, a sixth friend's first reward is refused while the next
// milestone of one of the five passes. The hero cap applies to milestones marked finalReward.
std::optional<FunctionAnswer> CapRefusal(const ReferralClaimRequest& request,
                                         const ReferralMilestoneDefinition& milestone, const RewardLedger& ledger) {
    if (!ledger.rewardedBefore && ledger.rewardedFriends >= ReferralRules::kRewardedInvitees) {
        return ClaimRefusal(request, "rewarded_invitee_cap_reached", "Rewards come from up to five friends.");
    }
    if (milestone.finalReward && ledger.finals >= ReferralRules::kMaxFinalRewardsPerReferrer) {
        return ClaimRefusal(request, "final_reward_cap_reached", "The hero reward can be claimed once.");
    }
    return std::nullopt;
}

// Changes the profile alone; the rows that prevent a second grant are saved by RecordClaim. The
// revision advances once for the whole reward, after its parts are in.
void GrantReward(PlayerProfile& profile, const ReferralRewardDefinition& reward, const std::string& requestId) {
    profile.gold += reward.gold;
    profile.gems += reward.gems;
    for (const ReferralItemReward& item : reward.items) profile.AddItem(item.itemKey, item.amount);
    if (!reward.heroId.empty()) GrantHero(profile, reward.heroId, reward.heroStarFloor, requestId);
    AdvanceRevision(profile);
}

// The claim row is what a repeated claim is refused by. The other two rows feed the caps that
// ReadLedger reads next time.
void RecordClaim(FunctionCall& call, const std::string& claimKey, const std::string& requestId,
                 const ReferralMilestoneDefinition& milestone, const RewardLedger& ledger) {
    call.store.SaveRow("referral_claims", {claimKey, requestId});
    // Saved at a friend's first reward; later the row's presence and the number of such rows
    // matter, not the value "1".
    if (!ledger.rewardedBefore) call.store.SaveRow("referral_rewarded", {ledger.rewardedKey, "1"});
    // Stores the new total and not a step: with finals read as 0, the row becomes "1".
    if (milestone.finalReward)
        call.store.SaveRow("referral_finals", {call.playerId, std::to_string(ledger.finals + 1)});
}

// The grant is in this answer's profile; the device's own copy catches up with the next trusted profile.
FunctionAnswer ClaimAnswer(FunctionCall& call, const ReferralClaimRequest& request,
                           const ReferralMilestoneDefinition& milestone) {
    // The granted amounts come from the milestone, the balances from the profile, so this must run
    // after GrantReward for the balances to include the reward.
    const ReferralRewardDefinition& reward = milestone.reward;
    const ReferralClaimResult result{.success = true,
                                     .profileSyncPending = true,
                                     .requestId = request.requestId,
                                     .inviteeReference = request.inviteeReference,
                                     .milestoneId = milestone.id,
                                     .goldGranted = reward.gold,
                                     .gemsGranted = reward.gems,
                                     .goldBalance = call.profile.gold,
                                     .gemsBalance = call.profile.gems,
                                     .itemsGranted = reward.items,
                                     .heroId = reward.heroId,
                                     .heroStarFloor = reward.heroStarFloor};
    Json answer = ToJson(result);
    answer.Set("trustedProfile", TrustedSnapshotJson(call.profile, call.now));
    return FunctionAnswer::Result(std::move(answer));
}

// Finds the milestone and the friend, then checks for an earlier claim, for eligibility and for
// the caps, in that order. The profile and the referral rows change once the last check has
// passed.
FunctionAnswer ClaimReferralMilestone(FunctionCall& call) {
    const auto request = FromJson<ReferralClaimRequest>(call.parameter).value_or(ReferralClaimRequest{});
    if (request.schemaVersion != 1) return ClaimRefusal(request, "invalid_request", "Invalid referral claim request.");
    const ReferralMilestoneDefinition* milestone = ReferralRules::FindMilestone(request.milestoneId);
    if (!milestone) return ClaimRefusal(request, "milestone_not_found", "That reward does not exist.");
    const std::optional<Friend> found = FindFriend(call, request.inviteeReference);
    if (!found) return ClaimRefusal(request, "invitee_not_found", "That friend is not on your board.");
    // The stored spelling is used, not the one sent. FindFriend ignores case, so with the sent
    // text "abc" and "ABC" would make two claim keys for one friend and the reward could be paid
    // twice.
    const std::string& reference = found->status.inviteeReference;
    const std::string claimKey = call.playerId + ":" + reference + ":" + milestone->id;
    // Checked ahead of the caps, so a repeated claim is reported as already claimed even when a
    // cap is full.
    if (call.store.FindRowForUpdate("referral_claims", claimKey)) {
        return ClaimRefusal(request, "already_claimed", "That reward was already claimed.");
    }
    if (!HasEarned(*found, milestone->id)) {
        return ClaimRefusal(request, "milestone_not_reached", "Your friend has not reached this milestone yet.");
    }
    // Read before anything is granted, so rewardedBefore and the counts describe the time before
    // this claim; CapRefusal and RecordClaim both rely on that.
    const RewardLedger ledger = ReadLedger(call, reference);
    if (std::optional<FunctionAnswer> refusal = CapRefusal(request, *milestone, ledger)) return std::move(*refusal);
    GrantReward(call.profile, milestone->reward, request.requestId);
    // As on the device, the milestone's gold counts towards the missions that count gold earned.
    if (milestone->reward.gold > 0) RecordMissionProgress(call, MissionEvent::GoldGained, milestone->reward.gold);
    RecordClaim(call, claimKey, request.requestId, *milestone, ledger);
    return ClaimAnswer(call, request, *milestone);
}

// No other code here refers to these four constants: constructing them at program start ties each
// name to its handler.
const FunctionRegistration program{Read("GetReferralProgram", GetReferralProgram)};
const FunctionRegistration bind{Mutation("BindReferral", BindReferral)};
const FunctionRegistration overview{Read("GetReferralOverview", GetReferralOverview)};
const FunctionRegistration claim{Mutation("ClaimReferralMilestone", ClaimReferralMilestone)};

}  // namespace

// Frees the player's codes and takes the player off the inviter's board. The player's
// "referral_bindings" row says whose board that is, so it must still exist when this runs.
void ForgetReferralsOf(Transaction& store, const std::string& playerId) {
    // Goes through all attempts and does not stop at the first match, because a player can own two
    // codes: one saved at attempt 1 while attempt 0 was taken, and attempt 0 itself once it became
    // free.
    for (int attempt = 0; attempt < kMaxCodeAttempts; ++attempt) {
        const std::string code = ReferralRules::CodeFor(playerId, attempt);
        // The owner is compared because the same code may belong to another player, whose row must
        // stay. A missing row equals no id and is skipped.
        if (store.FindRowForUpdate("referral_codes", code) == playerId) store.DeleteRow("referral_codes", code);
    }
    const std::optional<Binding> binding = BindingOf(store, playerId);
    if (!binding) return;
    for (const SharedRow& row :
         store.ScanRows("referral_invitees", binding->referrerId + ":", "", ReferralRules::kMaxInviteesPerCode)) {
        // The key holds a time and a reference but not the player id, so the row is found by its
        // value. Deleting it also frees a place under the inviter's cap.
        if (row.value == playerId) store.DeleteRow("referral_invitees", row.key);
    }
}

}  // namespace qv::service
