#include <gtest/gtest.h>

#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "referral/rules/referral_board.h"
#include "referral/rules/referral_client_safety.h"
#include "referral/rules/referral_code_input.h"
#include "referral/rules/referral_error_keys.h"
#include "referral/rules/referral_instant_claim_projection.h"

namespace qv {
namespace {

using Projection = ReferralInstantClaimProjection;

constexpr const char* kReference = "ri1-0123456789abcdef01234567";
constexpr const char* kRequest = "referral_claim_0123456789abcdef0123456789abcdef";

TEST(ReferralCodeInput, KeepsCapitalsDigitsAndHyphensUpToSixtyFour) {
    EXPECT_EQ(ReferralCodeInput::Normalize("qv ab-c!d."), "QVAB-CD");
    EXPECT_EQ(ReferralCodeInput::Normalize(std::string(100, 'a')), std::string(64, 'A'));
    std::string spaced;
    for (int i = 0; i < 50; ++i) spaced += "x ";
    EXPECT_EQ(ReferralCodeInput::Normalize(spaced).size(), 50u);
    EXPECT_EQ(ReferralCodeInput::Normalize("!? ."), "");
}

TEST(ReferralClientSafety, ReferencesMatchIgnoringCaseButNeverBlank) {
    EXPECT_TRUE(ReferralClientSafety::ReferencesMatch("RI1-ABC", "ri1-abc"));
    EXPECT_FALSE(ReferralClientSafety::ReferencesMatch("RI1-ABC", "RI1-ABD"));
    EXPECT_FALSE(ReferralClientSafety::ReferencesMatch(" ", " "));
    EXPECT_FALSE(ReferralClientSafety::ReferencesMatch("", ""));
}

TEST(ReferralErrorKeys, MapCodesIgnoringCaseAndOnlyLetTheMessageSaySoon) {
    const std::pair<const char*, const char*> cases[] = {
        {"INVALID_REFERRAL_CODE", "referral.invalid_code"},
        {"Referral_Recovery_Lost", "referral.error_processing"},
        {"qa_disabled", "referral.unavailable"},
        {"", "referral.unavailable"},
        {"CloudScriptNotFound", "referral.coming_soon"},
        {"binding_window_closed", "referral.bind_closed"},
        {"stale_account", "referral.account_changed"},
        {"rewarded_invitee_cap_reached", "referral.error_reward_cap"},
        {"Referrer_Cap_Reached", "referral.error_code_cap"},
    };
    for (const auto& [code, key] : cases) EXPECT_EQ(ReferralErrorKeys::KeyFor(code, "whatever"), key) << code;
    EXPECT_EQ(ReferralErrorKeys::KeyFor("retryable", "No function named GetReferralProgram"), "referral.coming_soon");
    EXPECT_EQ(ReferralErrorKeys::ProgramStatusKey("config_pending"), "referral.coming_soon");
    EXPECT_EQ(ReferralErrorKeys::ProgramStatusKey("Config_Pending"), "referral.unavailable");
}

class ReferralProjectionTest : public testing::Test {
protected:
    ReferralProjectionTest() {
        HeroDatabase::EnsureLoaded();
        profile.playerId = "owner";
        profile.gold = 1000;
        profile.gems = 10;
        invitee.inviteeReference = kReference;
    }
    ReferralMilestoneStatus Status(ReferralRewardDefinition reward, bool final = false) {
        return {.id = "m1",
                .eligible = true,
                .definition = ReferralMilestoneDefinition{.id = "m1", .finalReward = final, .reward = reward}};
    }
    std::string Create(const ReferralMilestoneStatus& status, std::optional<ReferralClaimProjection>& made,
                       const std::string& request = kRequest) {
        std::string code;
        Projection::TryCreate(&profile, "owner", request, &invitee, &status, made, code);
        return code;
    }
    PlayerProfile profile;
    ReferralInviteeStatus invitee;
};

TEST_F(ReferralProjectionTest, OnlyRewardsThatCanBeShownAndUndoneExactlyAreProjected) {
    const auto items = [](int rows, int amount) {
        std::vector<ReferralItemReward> list;
        for (int i = 0; i < rows; ++i) list.push_back({"Item" + std::to_string(i), amount});
        return list;
    };
    const std::pair<ReferralRewardDefinition, bool> safe[] = {{{.gold = 50000, .gems = 500}, false},
                                                              {{.items = items(4, 50)}, false},
                                                              {{.heroId = "Seren", .heroStarFloor = 6}, true}};
    for (const auto& [reward, final] : safe) {
        std::optional<ReferralClaimProjection> made;
        EXPECT_EQ(Create(Status(reward, final), made), "");
    }
    const std::pair<ReferralRewardDefinition, bool> unsafe[] = {
        {{.gold = 50001}, false},
        {{.gems = 501}, false},
        {{.gold = -1}, false},
        {{.items = items(5, 1)}, false},
        {{.items = {{"A", 1}, {"A", 2}}}, false},
        {{.items = items(1, 0)}, false},
        {{.items = items(1, 51)}, false},
        {{.items = {{" ", 1}}}, false},
        {{}, false},
        {{.gold = 5, .heroId = "Seren"}, false},
        {{.heroId = "Seren", .heroStarFloor = 5}, true},
        {{.gold = 1, .heroId = "Seren", .heroStarFloor = 6}, true},
    };
    for (const auto& [reward, final] : unsafe) {
        std::optional<ReferralClaimProjection> made;
        EXPECT_EQ(Create(Status(reward, final), made), "invalid_projection") << ToJsonText(reward);
    }
    std::optional<ReferralClaimProjection> made;
    EXPECT_EQ(Create(Status({.gold = 1}), made, std::string(15, 'a')), "invalid_projection");
    EXPECT_EQ(Create(Status({.gold = 1}), made, std::string(65, 'a')), "invalid_projection");
    EXPECT_EQ(Create(Status({.gold = 1}), made, "referral.claim_0123456789"), "invalid_projection");
    invitee.inviteeReference = "RI1-0123456789ABCDEF0123456";  // 27 characters
    EXPECT_EQ(Create(Status({.gold = 1}), made), "invalid_projection");
    invitee.inviteeReference = "RI1-0123456789ABCDEF0123456G";
    EXPECT_EQ(Create(Status({.gold = 1}), made), "invalid_projection");
    invitee.inviteeReference = kReference;
    profile.gold = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(Create(Status({.gold = 1}), made), "balance_overflow");
}

TEST_F(ReferralProjectionTest, ApplyAndRollBackRestoreGoldItemsAndHeroes) {
    std::optional<ReferralClaimProjection> made;
    ASSERT_EQ(Create(Status({.gold = 500, .items = {{"SkillTomeRare", 2}}}), made), "");
    ASSERT_TRUE(Projection::Apply(&profile, &*made));
    EXPECT_FALSE(Projection::Apply(&profile, &*made));  // once only
    EXPECT_EQ(profile.gold, 1500);
    EXPECT_EQ(profile.GetItemCount("SkillTomeRare"), 2);
    profile.gold = 200;  // spent meanwhile
    EXPECT_FALSE(Projection::RollBack(&profile, &*made));
    EXPECT_EQ(profile.gold, 0);
    EXPECT_EQ(profile.GetItemCount("SkillTomeRare"), 0);

    // A new hero joins at six stars and leaves again; an owned one is raised and restored.
    ASSERT_EQ(Create(Status({.heroId = "Seren", .heroStarFloor = 6}, true), made), "");
    ASSERT_TRUE(Projection::Apply(&profile, &*made));
    ASSERT_EQ(profile.ownedHeroes.size(), 1u);
    EXPECT_EQ(profile.ownedHeroes[0].stars, 6);
    EXPECT_EQ(profile.ownedHeroes[0].instanceId, std::string("referral-") + kRequest);
    EXPECT_TRUE(Projection::ProjectsNewHero(&*made));
    EXPECT_TRUE(Projection::RollBack(&profile, &*made));
    EXPECT_TRUE(profile.ownedHeroes.empty());

    profile.ownedHeroes.push_back({.heroId = "Seren", .stars = 3, .instanceId = "mine"});
    ASSERT_EQ(Create(Status({.heroId = "Seren", .heroStarFloor = 6}, true), made), "");
    ASSERT_TRUE(Projection::Apply(&profile, &*made));
    EXPECT_FALSE(Projection::ProjectsNewHero(&*made));
    EXPECT_EQ(profile.ownedHeroes[0].stars, 6);
    EXPECT_TRUE(Projection::RollBack(&profile, &*made));
    EXPECT_EQ(profile.ownedHeroes[0].stars, 3);
}

TEST_F(ReferralProjectionTest, OnlyAnExactAnswerConfirmsTheProjection) {
    std::optional<ReferralClaimProjection> made;
    ASSERT_EQ(Create(Status({.gold = 500, .items = {{"SkillTomeRare", 1}}}), made), "");
    const ReferralClaimResult exact = *Projection::BuildImmediateResult(&profile, &*made);
    EXPECT_TRUE(Projection::ExactResponseMatches(&*made, &exact));
    ReferralClaimResult upper = exact;
    upper.inviteeReference = "RI1-0123456789ABCDEF01234567";
    EXPECT_TRUE(Projection::ExactResponseMatches(&*made, &upper));
    const std::function<void(ReferralClaimResult&)> spoilers[] = {
        [](auto& r) { r.alreadyClaimed = true; },
        [](auto& r) { r.profileSyncPending = false; },
        [](auto& r) { r.retryAfterMs = 1; },
        [](auto& r) { r.errorMessage = "x"; },
        [](auto& r) { r.goldGranted = 499; },
        [](auto& r) { r.itemsGranted.push_back({"SkillTomeRare", 1}); },
        [](auto& r) { r.itemsGranted[0].amount = 51; },
        [](auto& r) { r.requestId.clear(); },
        [](auto& r) { r.milestoneId = "m2"; },
    };
    for (const auto& spoil : spoilers) {
        ReferralClaimResult answer = exact;
        spoil(answer);
        EXPECT_FALSE(Projection::ExactResponseMatches(&*made, &answer)) << ToJsonText(answer);
    }
}

TEST(ReferralBoard, ColumnsGeometryProgressAndCounters) {
    namespace B = ReferralBoard;
    ReferralProgramResult program{.success = true, .enabled = true, .maxFinalRewardsPerReferrer = 1};
    for (int i = 0; i < 10; ++i) program.milestones.push_back({.id = "m" + std::to_string(i % 9)});
    EXPECT_EQ(B::BoardMilestones(&program, nullptr).size(), 8u);
    EXPECT_FLOAT_EQ(B::GeometryFor(8).cellWidth, 116.5f);
    EXPECT_NEAR(B::GeometryFor(6).cellWidth, 151.67f, 0.01f);

    const auto preview = B::BoardMilestones(nullptr, nullptr);
    ASSERT_EQ(preview.size(), 6u);
    EXPECT_EQ(B::FriendsMetric(nullptr), "0 / 5");
    EXPECT_EQ(B::RewardsMetric(nullptr, nullptr), "0 / 26");

    const ReferralInviteeStatus friendAt{.playerLevel = 3, .verifiedActiveDays = 1, .accountAgeDays = 10};
    const ReferralMilestoneDefinition five{
        .requiredLevel = 5, .requiredVerifiedActiveDays = 2, .requiredAccountAgeDays = 2};
    EXPECT_FLOAT_EQ(B::MilestoneProgress(&friendAt, &five), 0.5f);

    ReferralOverviewResult overview{.success = true, .hasMore = true};
    overview.invitees.resize(3);
    EXPECT_EQ(B::FriendsMetric(&overview), "3+ / 5");
    overview.invitees.resize(8);
    EXPECT_EQ(B::FriendsMetric(&overview), "5 / 5");
}

TEST(ReferralBoard, SelectionPrefersAClaimableCellThenAnOpenOne) {
    namespace B = ReferralBoard;
    const auto columns = B::PreviewMilestones();
    ReferralInviteeStatus first{.inviteeReference = "A"};
    first.milestones = {{.id = "level_5", .claimed = true}, {.id = "level_10"}};
    ReferralInviteeStatus second{.inviteeReference = "B"};
    second.milestones = {{.id = "level_5", .eligible = true}};
    auto chosen = B::EnsureBoardSelection({}, {first, second}, columns, false);
    EXPECT_EQ(chosen.inviteeReference, "B");
    EXPECT_EQ(chosen.milestoneId, "level_5");
    chosen = B::EnsureBoardSelection({}, {first}, columns, false);
    EXPECT_EQ(chosen.milestoneId, "level_10");
    chosen = B::EnsureBoardSelection({"A", "level_5"}, {first, second}, columns, false);
    EXPECT_EQ(chosen.inviteeReference, "A");  // a visible selection stays
}

}  // namespace
}  // namespace qv
