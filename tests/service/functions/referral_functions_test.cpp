/*
 * Calls the referral functions by name through service::RunFunction with JSON requests, and checks
 * the typed answers and the inviter's profile. Accounts and profiles are written straight into the
 * fixture's store, so a test sets a player's age and level without playing. The store and the
 * clock `now` are shared by the steps of a test: every request carries the current `now`, and time
 * moves only when a test assigns it. A friend has to bind to the code of P1 before P1 can claim
 * anything for that friend, so binding comes first wherever rewards are tested.
 */
#include "base/strings.h"
#include "core/records/referral_records.h"
#include "function_fixture.h"
#include "referral/rules/referral_error_keys.h"
#include "referral/rules/referral_rules.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

class ReferralFunctionsTest : public FunctionTest {
protected:
    ReferralFunctionsTest() {
        // P1 has played for ten days and reached level 12; the friends are new.
        Account("P1", 10 * 24, 12);
        // Two hours old at level 1, the friends are inside both limits for binding, 72 hours and
        // level 5.
        for (const char* id : {"F1", "F2", "F3"}) Account(id, 2, 1);
    }
    // Creates the player or starts them over. A second call for the same id replaces the account
    // and profile, which is how tests change an age or level midway. A referral link outlives
    // this: the cycle check below still finds F1 bound to P1 after both were written again.
    void Account(const std::string& id, double ageHours, int level) {
        {
            // The inner scope ends this transaction before the next one opens, so the account is
            // already stored when BeginForPlayer is called for it.
            auto tx = store->Begin();
            if (!tx->FindAccount(id)) tx->InsertAccount({id, "", 0});
            tx->Commit();
        }
        auto tx = store->BeginForPlayer(id);
        tx->DeleteAccount(id);
        // The creation time is counted back from `now`: an age of 73 puts it 73 hours earlier,
        // just past the binding window.
        tx->InsertAccount({id, "Name" + id, now.AddHours(-ageHours).UnixMilliseconds()});
        PlayerProfile profile = service::NewServerProfile(id, now);
        profile.playerLevel = level;
        tx->SaveProfile(id, {profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }
    // Moves an existing player forward. Account must have run for this id first, as the loaded
    // profile is used without a check.
    void Progress(const std::string& id, int level, int activeDays) {
        auto tx = store->BeginForPlayer(id);
        PlayerProfile profile = FromJsonText<PlayerProfile>(tx->LoadProfile(id)->recordJson).value();
        profile.playerLevel = level;
        profile.daily30DayLastClaimedDay = activeDays;
        // Braces evaluate from left to right, so the revision is raised before the profile is
        // turned into text, and the record and its JSON carry the same number.
        tx->SaveProfile(id, {++profile.progressionRevision, ToJsonText(profile)});
        tx->Commit();
    }
    template <class Result>
    Result As(const std::string& who, std::string_view function, Json parameter) {
        // RunFunction takes the name and parameter in one envelope and answers under
        // FunctionResult. An answer that can't be read as Result becomes a default Result, so it
        // shows up as a failed expectation on its fields.
        const Json request = Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
        return FromJson<Result>(service::RunFunction(*store, who, request, now)["FunctionResult"]).value_or(Result{});
    }
    // The counter makes each request id new, such as bind-P1-1 and then bind-F1-2, so no Bind is
    // taken for a repeat of an earlier one.
    ReferralBindResult Bind(const std::string& who, const std::string& code) {
        return As<ReferralBindResult>(
            who, "BindReferral",
            ToJson(
                ReferralBindRequest{.referralCode = code, .requestId = "bind-" + who + "-" + std::to_string(++binds)}));
    }
    // P1 is the claimant throughout. The caller picks the request id, because sending the same id
    // twice is how a replay is tested.
    ReferralClaimResult Claim(const std::string& reference, const std::string& milestone, const std::string& id) {
        return As<ReferralClaimResult>(
            "P1", "ClaimReferralMilestone",
            ToJson(ReferralClaimRequest{.inviteeReference = reference, .milestoneId = milestone, .requestId = id}));
    }
    int binds = 0;
    std::string Code() { return As<ReferralProgramResult>("P1", "GetReferralProgram", Json::Object()).referralCode; }
};

TEST_F(ReferralFunctionsTest, AFriendBindsOnceWithinTheWindowAndNeverToThemselves) {
    const std::string code = Code();
    ASSERT_EQ(code.size(), 10u);
    EXPECT_EQ(Code(), code);
    EXPECT_TRUE(As<ReferralProgramResult>("F1", "GetReferralProgram", Json::Object()).canBindReferral);

    // P1 is ten days old and level 12, outside the window too, so this also shows that the self
    // check answers first.
    EXPECT_EQ(Bind("P1", code).errorCode, "self_referral");
    EXPECT_EQ(Bind("F1", "QVNOPE").errorCode, "invalid_referral_code");
    // The code is typed as a person might: ten characters become four, a dash and six, with a
    // space at each end, and it must still match.
    const ReferralBindResult bound = Bind("F1", " " + code.substr(0, 4) + "-" + code.substr(4) + " ");
    EXPECT_TRUE(bound.bound) << bound.errorCode;
    // A request id not used before shows that alreadyBound comes from the standing link, not from
    // a stored answer.
    EXPECT_TRUE(As<ReferralBindResult>("F1", "BindReferral",
                                       ToJson(ReferralBindRequest{.referralCode = code, .requestId = "again-F1"}))
                    .alreadyBound);
    EXPECT_EQ(As<ReferralProgramResult>("F1", "GetReferralProgram", Json::Object()).referrerDisplayName, "NameP1");
    // Another inviter's code is refused: the link that stands is not reported as this one.
    Account("P2", 10 * 24, 12);
    const std::string otherCode = As<ReferralProgramResult>("P2", "GetReferralProgram", Json::Object()).referralCode;
    // Before F1 was bound, QVNOPE gave invalid_referral_code. Now it gives the same refusal as a
    // real code, so the standing link is checked before the code.
    for (const std::string& typed : {otherCode, std::string("QVNOPE")}) {
        const ReferralBindResult refused = Bind("F1", typed);
        EXPECT_FALSE(refused.success || refused.alreadyBound) << typed;
        EXPECT_EQ(refused.errorCode, "referrer_already_bound") << typed;
    }

    Account("F2", 73, 1);  // past the first 72 hours
    EXPECT_EQ(Bind("F2", code).errorCode, "binding_window_closed");
    Account("F3", 5, 6);  // beyond level 5
    // Five hours is well inside the window, so level 6 alone closes it, just as age alone did for
    // F2 at level 1.
    EXPECT_EQ(Bind("F3", code).errorCode, "binding_window_closed");
    // A friend cannot invite their inviter back.
    Account("F1", 10 * 24, 12);
    // F1 has to be old enough to own a code and P1 new enough to bind; otherwise another refusal
    // would hide the cycle.
    Account("P1", 2, 1);
    EXPECT_EQ(Bind("P1", As<ReferralProgramResult>("F1", "GetReferralProgram", Json::Object()).referralCode).errorCode,
              "referral_cycle");
    Account("F1", 2, 1);
    // A new account cannot invite yet: it has no code.
    EXPECT_EQ(As<ReferralProgramResult>("F1", "GetReferralProgram", Json::Object()).referralCode, "");
}

TEST_F(ReferralFunctionsTest, ACodeThatHasBoundItsPlayersRefusesTheNextWithACodeTheGameKnows) {
    const std::string code = Code();
    // The loop fills the code exactly to the limit set in the rules, with a new account for each
    // place, so Late is the first one over it.
    for (int i = 0; i < ReferralRules::kMaxInviteesPerCode; ++i) {
        const std::string id = "N" + std::to_string(i);
        Account(id, 2, 1);
        ASSERT_TRUE(Bind(id, code).bound) << id;
    }
    Account("Late", 2, 1);
    const ReferralBindResult refused = Bind("Late", code);
    EXPECT_FALSE(refused.success || refused.bound);
    EXPECT_EQ(refused.errorCode, "referrer_cap_reached");
    EXPECT_EQ(ReferralErrorKeys::KeyFor(refused.errorCode, refused.errorMessage), "referral.error_code_cap");
}

TEST_F(ReferralFunctionsTest, TheInviterClaimsAReachedMilestoneOnceAndAReplayGrantsNothingMore) {
    Bind("F1", Code());
    const auto board = As<ReferralOverviewResult>("P1", "GetReferralOverview", ToJson(ReferralOverviewRequest{}));
    ASSERT_EQ(board.invitees.size(), 1u);
    // This row is a snapshot. Later progress and claims don't change it, so the end of the test
    // asks for the board again.
    const ReferralInviteeStatus& friendRow = board.invitees.front();
    EXPECT_EQ(friendRow.displayName, "NameF1");
    EXPECT_EQ(friendRow.inviteeReference.find("F1"), std::string::npos);  // the board never names the player
    // Four characters of prefix and 24 more.
    EXPECT_EQ(friendRow.inviteeReference.size(), 28u);
    EXPECT_EQ(friendRow.inviteeReference.substr(0, 4), "RI1-");
    EXPECT_FALSE(friendRow.milestones.front().eligible);
    EXPECT_EQ(Claim(friendRow.inviteeReference, "level_5", "claim-level5-0001").errorCode, "milestone_not_reached");

    now = now.AddDays(1);
    Progress("F1", 5, 1);
    // Read just before the claim, so that the checks measure only what the claim added.
    const int64_t gold = Profile().gold;
    const ReferralClaimResult claimed = Claim(friendRow.inviteeReference, "level_5", "claim-level5-0002");
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(claimed.goldGranted, 5000);
    EXPECT_TRUE(claimed.profileSyncPending);
    EXPECT_FALSE(claimed.alreadyClaimed);
    EXPECT_EQ(Profile().gold, gold + 5000);
    EXPECT_EQ(Profile().GetMissionProgress("Mission_Achv_GoldMillion"), 5000) << "as the device counts it offline";
    // The same request id must bring back the whole first answer, with alreadyClaimed still false.
    // The next claim uses a new id and is refused as already_claimed instead.
    EXPECT_EQ(ToJsonText(Claim(friendRow.inviteeReference, "level_5", "claim-level5-0002")), ToJsonText(claimed));
    // The reference is read without regard to case.
    EXPECT_EQ(Claim(ToLower(friendRow.inviteeReference), "level_5", "claim-level5-0003").errorCode, "already_claimed");
    EXPECT_EQ(Profile().gold, gold + 5000);
    EXPECT_EQ(Claim("RI1-000000000000000000000000", "level_5", "claim-level5-0004").errorCode, "invitee_not_found");
    EXPECT_EQ(Profile().GetMissionProgress("Mission_Achv_GoldMillion"), 5000) << "a replay counts nothing more";
    EXPECT_TRUE(As<ReferralOverviewResult>("P1", "GetReferralOverview", ToJson(ReferralOverviewRequest{}))
                    .invitees.front()
                    .milestones.front()
                    .claimed);
}

TEST_F(ReferralFunctionsTest, RewardsComeFromFiveFriendsAndTheHeroOnce) {
    const std::vector<std::string> friends{"F1", "F2", "F3", "F4", "F5", "F6"};
    for (const std::string& id : friends) {
        Account(id, 2, 1);
        ASSERT_TRUE(Bind(id, Code()).bound) << id;
    }
    // The clock and the friends' day count move together, 21 days each, and level 60 puts every
    // level milestone used below within reach.
    now = now.AddDays(21);
    for (const std::string& id : friends) Progress(id, 60, 21);
    const auto board =
        As<ReferralOverviewResult>("P1", "GetReferralOverview", ToJson(ReferralOverviewRequest{.pageSize = 5}));
    const auto rest = As<ReferralOverviewResult>("P1", "GetReferralOverview",
                                                 ToJson(ReferralOverviewRequest{.offset = 5, .pageSize = 5}));
    ASSERT_EQ(board.invitees.size(), 5u);
    ASSERT_EQ(rest.invitees.size(), 1u);
    // A page asked for past any friend is empty.
    const auto past = As<ReferralOverviewResult>("P1", "GetReferralOverview",
                                                 ToJson(ReferralOverviewRequest{.offset = INT32_MAX, .pageSize = 5}));
    // Adding the page size of 5 to INT32_MAX doesn't fit in 32 bits, so this offset also tests how
    // the end of the page is worked out.
    EXPECT_TRUE(past.success && past.invitees.empty() && !past.hasMore);
    // Indexes follow the board's order, which need not be F1 to F6. That is harmless because all
    // six friends have the same progress; index 5 is the one from the second page.
    std::vector<std::string> references;
    for (const ReferralInviteeStatus& invitee : board.invitees) references.push_back(invitee.inviteeReference);
    references.push_back(rest.invitees.front().inviteeReference);

    int claims = 0;
    const auto claim = [&](int friendIndex, const std::string& milestone) {
        return Claim(references[friendIndex], milestone, "claim-cap-" + std::to_string(++claims));
    };
    // These claims use up all five places for rewarded friends, so the sixth friend is refused
    // although the milestone is reached.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(claim(i, "level_5").success) << i;
    EXPECT_EQ(claim(5, "level_5").errorCode, "rewarded_invitee_cap_reached");
    // A friend who has paid a reward already goes on paying.
    EXPECT_TRUE(claim(0, "level_10").success);
    EXPECT_TRUE(claim(0, "level_60").success);
    PlayerProfile rewarded = Profile();
    EXPECT_NE(rewarded.FindOwnedHero(ReferralRules::kHeroId), nullptr);
    // Friend 1 is among the five rewarded, so the friend cap can't be the cause: the final reward
    // was spent on friend 0.
    EXPECT_EQ(claim(1, "level_60").errorCode, "final_reward_cap_reached");
}

}  // namespace
}  // namespace qv::test
