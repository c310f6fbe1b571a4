/*
 * Checks how the raid lobby turns a status into rows, chips, texts, labels and buttons. The
 * functions take the status, the boss data and, where needed, the current time as arguments, so
 * each result follows from values written in the test. Several tests reuse one status and change
 * it step by step, so their later checks depend on the earlier assignments. The last test covers
 * the short number format that the lobby's texts use for damage and gold.
 */
#include <gtest/gtest.h>

#include "base/date_time.h"
#include "raid/rules/raid_lobby_info.h"
#include "raid/rules/raid_result_texts.h"

namespace qv {
namespace {

using namespace RaidLobbyInfo;

TEST(RaidLobbyInfo, TheRankingShowsTheThirtyStrongestAndMarksOnlyANamedSelf) {
    RaidStatusView status;
    // A missing status and a status without attacks are told apart: the first is still being
    // waited for, the second is a real answer.
    EXPECT_EQ(DamagePlaceholder(nullptr), "Waiting for current raid status...");
    EXPECT_EQ(DamagePlaceholder(&status), "No attacks yet.");
    // Damage grows with the index, from 0 for p0 to 300 for p30, so the list arrives weakest first
    // and the rows have to be sorted.
    for (int i = 0; i < 31; ++i)
        status.contributions.push_back({.playerId = "p" + std::to_string(i), .totalDamage = i * 10});
    status.contributions[30].playerName = "Ada";
    // The player is recognised by id, and p30 is both the strongest and the only one given a name.
    // The others show as "Member".
    status.myContribution = RaidContributionRecord{.playerId = "p30"};
    std::vector<DamageRow> rows = DamageRows(status);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[0].name, "Ada");
    EXPECT_TRUE(rows[0].mine);
    EXPECT_EQ(rows[29].rank, 30);
    EXPECT_EQ(rows[29].name, "Member");
    EXPECT_EQ(rows[29].damage, 10);  // p0 is the 31st

    // An own record without an id must not mark a row, or a player who has not been identified
    // could be shown as someone else.
    status.myContribution = RaidContributionRecord{};
    rows = DamageRows(status);
    EXPECT_TRUE(std::ranges::none_of(rows, &DamageRow::mine));
}

// The source of the tiers is chosen in order: the raid's snapshot, then the difficulty the running
// raid was started with, then the tier picked in the lobby.
TEST(RaidLobbyInfo, ARaidUnderWayShowsItsSnapshotAndAnIdleOneTheChosenTier) {
    const RaidBossDefinition boss{.rewardTiers = {{.label = "Spark"}}, .hardRewardTiers = {{.label = "Cinder"}}};
    RaidStatusView status{.state = RaidState::Active,
                          .difficultyTier = RaidDifficulty::Hard,
                          .myContribution = RaidContributionRecord{.totalDamage = 77},
                          .rewardSnapshotAvailable = true};
    status.rewardTierSnapshot = {{.label = "Frozen"}};
    // Normal is passed in, but a running raid's frozen tiers take precedence over it.
    EXPECT_EQ(RewardTiersFor(&status, &boss, RaidDifficulty::Normal).at(0).label, "Frozen");
    EXPECT_EQ(DamageForDisplay(&status), 77);
    status.rewardSnapshotAvailable = false;
    // Without a snapshot the raid's own difficulty, Hard, still outranks the Normal passed in.
    EXPECT_EQ(RewardTiersFor(&status, &boss, RaidDifficulty::Normal).at(0).label, "Cinder");
    status.state = RaidState::Idle;
    // Once the raid is idle its stored difficulty no longer counts, and the chosen tier decides.
    EXPECT_EQ(RewardTiersFor(&status, &boss, RaidDifficulty::Normal).at(0).label, "Spark");
    EXPECT_EQ(RewardTiersFor(nullptr, &boss, RaidDifficulty::Hard).at(0).label, "Cinder");
    // The record still holds 77, but with no raid under way that damage is not shown.
    EXPECT_EQ(DamageForDisplay(&status), 0);
    EXPECT_TRUE(RewardTiersFor(&status, nullptr, RaidDifficulty::Normal).empty());
}

TEST(RaidLobbyInfo, ATiersChipsStartWithItsGold) {
    // The gold chip is there even for an empty tier, with an amount of 0, so a tier never shows as
    // blank.
    const std::vector<RewardChip> bare = ChipsOf({});
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].amount, "0");
    const RaidRewardTier rich{.damageThreshold = 1'500'000,
                              .gold = 45'000,
                              .items = {{.category = ItemCategory::RelicShardLegendary, .amount = 2}},
                              .duzororShards = 1,
                              .featuredHeroShards = 3};  // no hero named: no chip
    const std::vector<RewardChip> chips = ChipsOf(rich);
    // Three chips remain: gold, the item, then the Duzoror shards. Gold is written as a short
    // number, items as a count such as "x2".
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].amount, "45K");
    EXPECT_EQ(chips[1].category, ItemCategory::RelicShardLegendary);
    EXPECT_EQ(chips[1].amount, "x2");
    EXPECT_EQ(chips[2].kind, ChipKind::DuzororShards);
    EXPECT_EQ(ThresholdLine(rich), "1.5M dmg");
}

TEST(RaidLobbyInfo, TheStateLineSaysWhatTheRaidIsDoingAndWhenThisAccountMayJoinIt) {
    // A fixed time handed to StateText makes the countdowns exact and independent of the clock.
    const int64_t now = 1000 * kTicksPerDay;
    const auto in = [=](int64_t ticks) { return now + ticks; };
    struct Case {
        RaidStatusView status;
        std::string text;
    };
    // An account held back for another 26 hours, which reads as 1d 02h. The cases combine it with
    // different raid states to see where that wait is mentioned.
    const RaidStatusView blocked{.raidParticipationEligible = false,
                                 .nextRaidEligibleAtUtcTicks = in(26 * kTicksPerHour)};
    // Takes the status by value, so changing it for one case leaves blocked as it was for the
    // next.
    const auto with = [](RaidStatusView s, auto change) {
        change(s);
        return s;
    };
    // Without a guild, unclaimed rewards come before the invitation to join. While preparing, a
    // missing end time leaves out the "Attacks open" part, and a missing starter leaves the second
    // line empty. Damage at or above the pool reads as a victory, in the active state as well as
    // in cooldown.
    const Case cases[] = {
        {{.noGuild = true, .pendingRaidClaims = {{}}}, "Your former guild raid rewards are ready to claim."},
        {{.noGuild = true}, "Join a guild to summon Duzezo."},
        {with(blocked, [](auto& s) { s.noGuild = true; }),
         "Join a guild when your raid cadence reopens.\nAvailable in 1d 02h"},
        {{.state = RaidState::Idle}, "No active raid.\nThe guild leader may summon Duzezo."},
        {blocked, "No active raid.\nYour next raid becomes available in 1d 02h"},
        {{.state = RaidState::Preparing, .startedByName = "Ada", .prepEndsUtcTicks = in(90 * kTicksPerMinute)},
         "<b>PREPARING</b> · Attacks open in 1h 30m\n<size=80%><color=#C7B6BE>Started by Ada</color></size>"},
        {{.state = RaidState::Preparing, .prepEndsUtcTicks = in(65 * kTicksPerSecond)},
         "<b>PREPARING</b> · Attacks open in 01m 05s\n<size=80%><color=#C7B6BE></color></size>"},
        {with(blocked, [](auto& s) { s.state = RaidState::Preparing; }),
         "<b>PREPARING</b>\n<size=80%><color=#FFD36A>Your account is committed to another raid for 1d 02h."
         "</color></size>"},
        {{.state = RaidState::Active, .maxPoolHP = 100, .totalDamage = 100}, "Duzezo is slain! Claim your rewards."},
        {{.state = RaidState::Active, .startedByName = "Ada", .activeEndsUtcTicks = in(90 * kTicksPerMinute)},
         "<color=#FF5A5A><b>RAID ACTIVE</b></color>\n<size=80%><color=#C7B6BE>Attacks close in 1h 30m · Started by "
         "Ada</color></size>"},
        {with(blocked, [](auto& s) { s.state = RaidState::Active; }),
         "<color=#FF5A5A><b>RAID ACTIVE</b></color>\n<size=80%><color=#FFD36A>Your account is committed to another "
         "raid. Available in 1d 02h.</color></size>"},
        {{.state = RaidState::Cooldown, .maxPoolHP = 100, .totalDamage = 120, .cooldownEndsUtcTicks = 0},
         "Victory! Duzezo has fallen.\n<size=80%><color=#C7B6BE>Next summon soon</color></size>"},
        {with(blocked,
              [&](auto& s) {
                  // With no pool set the boss does not count as slain, so the text says only that
                  // the window closed. It then gives both waits, the guild's next summon and the
                  // account's own.
                  s.state = RaidState::Cooldown;
                  s.cooldownEndsUtcTicks = in(90 * kTicksPerMinute);
              }),
         "Attack window closed.\n<size=80%><color=#C7B6BE>Next summon 1h 30m · Account ready 1d 02h</color></size>"},
    };
    for (const Case& c : cases) EXPECT_EQ(StateText(c.status, now), c.text);
}

// Without a status there is nothing to count down to, and the target is 0, the value that
// FormatCountdown reads as "soon".
TEST(RaidLobbyInfo, TheCountdownEndsAtTheWindowOrAtTheAccountsOwnCadence) {
    EXPECT_EQ(CountdownTargetTicks(nullptr), 0);
    struct Case {
        RaidState state;
        bool eligible;
        int64_t windowEnd, next, target;
    };
    // An idle raid has no window, so only a held-back account gets a target, here 50. An active
    // one counts to its window end of 100, or to 50 for a held-back account, and an end of -5
    // becomes 0. If the account's own time is unknown, as in the Preparing row, the window is
    // used.
    for (const Case& c : {Case{RaidState::Idle, true, 0, 50, 0}, Case{RaidState::Idle, false, 0, 50, 50},
                          Case{RaidState::Active, true, 100, 50, 100}, Case{RaidState::Active, true, -5, 0, 0},
                          Case{RaidState::Active, false, 100, 50, 50}, Case{RaidState::Preparing, false, 100, 0, 100},
                          Case{RaidState::Cooldown, false, 0, 70, 70}}) {
        // One window end fills all three fields, so a row need not say which of them its state
        // reads.
        RaidStatusView status{.state = c.state,
                              .prepEndsUtcTicks = c.windowEnd,
                              .activeEndsUtcTicks = c.windowEnd,
                              .cooldownEndsUtcTicks = c.windowEnd,
                              .raidParticipationEligible = c.eligible,
                              .nextRaidEligibleAtUtcTicks = c.next};
        EXPECT_EQ(CountdownTargetTicks(&status), c.target) << ToString(c.state) << c.eligible;
    }
}

TEST(RaidLobbyInfo, TheAttackLabelNamesWhatBlocksIt) {
    const RaidStatusView status{.nextRaidEligibleAtUtcTicks = 90 * kTicksPerMinute};
    // The current time is 0 here, so the eligibility time is itself the wait: 90 minutes, or 1h
    // 30m.
    EXPECT_EQ(AttackButtonLabel(&status, "attempt_submission_pending", 0), "SAVING ATTEMPT");
    EXPECT_EQ(AttackButtonLabel(&status, "participation_cadence", 0), "AVAILABLE IN 1h 30m");
    // Without a status the time is unknown, and the label falls back to the countdown's "soon".
    EXPECT_EQ(AttackButtonLabel(nullptr, "participation_cadence", 0), "AVAILABLE IN soon");
    EXPECT_EQ(AttackButtonLabel(&status, "no_attempts_remaining", 0), "NO PARTIES LEFT");
    EXPECT_EQ(AttackButtonLabel(&status, "personal_damage_cap_reached", 0), "DAMAGE CAP REACHED");
    // A reason without a label of its own keeps the plain "ATTACK".
    EXPECT_EQ(AttackButtonLabel(&status, "raid_cooldown", 0), "ATTACK");
}

TEST(RaidLobbyInfo, ClaimRewardsStandsWhileSomethingEarnedIsUnpaid) {
    const std::vector<RaidRewardTier> tiers{{.damageThreshold = 100}, {.damageThreshold = 200}};
    // Damage of 250 passes both thresholds, 100 and 200, so two tiers are earned and the number
    // claimed decides what is still owed.
    RaidStatusView status{.state = RaidState::Active,
                          .maxPoolHP = 1000,
                          .myContribution = RaidContributionRecord{.totalDamage = 250, .tiersClaimed = 1}};
    struct Case {
        int tiersClaimed;
        int64_t guildDamage;
        bool killBonusClaimed, shown;
    };
    // With one of two tiers claimed the button stands; with both claimed it goes. Guild damage of
    // 1,000 equals the pool, so the boss is slain and the kill bonus is owed until it has been
    // claimed too.
    for (const Case& c :
         {Case{1, 0, false, true}, Case{2, 0, false, false}, Case{2, 1000, false, true}, Case{2, 1000, true, false}}) {
        status.myContribution->tiersClaimed = c.tiersClaimed;
        status.myContribution->killBonusClaimed = c.killBonusClaimed;
        status.totalDamage = c.guildDamage;
        const ClaimAction action = ClaimActionFor(status, tiers, false);
        EXPECT_EQ(action.shown, c.shown) << c.tiersClaimed << c.guildDamage;
        EXPECT_EQ(action.enabled, c.shown);
        // With the last argument set, the button stays visible in every row, including those with
        // nothing left to claim.
        EXPECT_TRUE(ClaimActionFor(status, tiers, true).shown);
    }
    // The last blow's small damage reached no tier, but the kill bonus is owed.
    status.myContribution = RaidContributionRecord{.totalDamage = 20};
    EXPECT_TRUE(ClaimActionFor(status, tiers, false).enabled);
    status.myContribution->killBonusClaimed = true;
    EXPECT_FALSE(ClaimActionFor(status, tiers, false).shown);

    status.myContribution = RaidContributionRecord{.totalDamage = 250};
    status.rewardSnapshotAvailable = true;
    // The service's count is limited to the tiers that exist, so 9 becomes 2.
    status.myEarnedTiers = 9;
    EXPECT_EQ(EarnedTiers(status, tiers), 2);
    status.myContribution->totalDamage = 0;
    status.myEarnedTiers = 0;
    // This raid has given no damage and no tiers, yet an unpaid claim listed in the status is
    // enough to enable the button.
    status.pendingRaidClaims = {{}};
    EXPECT_TRUE(ClaimActionFor(status, tiers, false).enabled);
}

TEST(RaidLobbyInfo, TheProgressCardSaysWhereThePlayerStands) {
    const RaidBossDefinition boss{.personalCycleDamageCap = 2'000'000,
                                  .rewardTiers = {{.label = "Spark", .damageThreshold = 25'000},
                                                  {.label = "Flame", .damageThreshold = 400'000, .duzororShards = 1}}};
    // 30,000 damage passes Spark at 25,000 but not Flame at 400,000, which gives 1/2 tiers and
    // names Flame as next. The cap of 2,000,000 leaves 1,970,000, shown as 1.97M.
    RaidStatusView status{.state = RaidState::Active,
                          .myContribution = RaidContributionRecord{.totalDamage = 30'000},
                          .maxAttempts = 6,
                          .myAttemptsRemaining = 5,
                          .personalDamageCap = 2'000'000,
                          .personalDamageRemaining = 1'970'000};
    EXPECT_EQ(ProgressText({.status = &status, .boss = &boss}),
              "<b>YOUR DAMAGE</b>   <color=#FFD36A><b>30K</b></color>\nTiers 1/2   ·   Parties 5/6\nCap 30K / 2M   ·   "
              "1.97M left\nNext: Flame (400K)  ->  1x Duzoror");
    // Nothing remaining turns the cap line into "reached", and 500,000 damage passes both tiers,
    // so no next tier is named.
    status.personalDamageRemaining = 0;
    status.myContribution->totalDamage = 500'000;
    // The pending flag adds the line about saving the previous attempt below the rest of the card.
    const std::string reached = ProgressText({.status = &status, .boss = &boss, .pending = true});
    EXPECT_NE(reached.find("<color=#FFD36A>reached</color>\nAll tiers unlocked!"), std::string::npos);
    EXPECT_NE(reached.find("\n<size=80%><color=#FFD36A>Saving previous attempt...</color></size>"), std::string::npos);

    // With no record yet the player has not attacked, and the card warns that the first attack is
    // binding.
    status.myContribution.reset();
    EXPECT_NE(ProgressText({.status = &status, .boss = &boss}).find("First attack locks you"), std::string::npos);
    status.noGuild = true;
    EXPECT_EQ(ProgressText({.status = &status}), "<b>NO GUILD</b>\nJoin a guild to fight Duzezo.");
    // Pending rewards replace the text for players without a guild, and the number shown is the
    // count of claims, here two.
    status.pendingRaidClaims = {{}, {}};
    EXPECT_EQ(ProgressText({.status = &status}),
              "<b>PENDING RAID REWARDS</b>   2\nEarned rewards remain yours after leaving a guild.");
    // With no status at all the card stays empty.
    EXPECT_EQ(ProgressText({}), "");
}

TEST(RaidLobbyInfo, ThePoolsBarShowsWhatIsLeft) {
    // 1.2 of 1.5 million is 80 percent. A negative remainder is shown as 0, and a pool of 0 gives
    // no text, which also avoids dividing by it.
    EXPECT_EQ(HpBarText(1'200'000, 1'500'000), "1.2M / 1.5M   (80%)");
    EXPECT_EQ(HpBarText(-5, 1000), "0 / 1,000   (0%)");
    EXPECT_EQ(HpBarText(0, 0), "");
    // Red at empty, yellow at half and green for a fraction beyond full.
    EXPECT_EQ(HpBarColor(0), (Color{0.85f, 0.25f, 0.2f, 1}));
    EXPECT_EQ(HpBarColor(0.5f), (Color{0.95f, 0.75f, 0.2f, 1}));
    EXPECT_EQ(HpBarColor(2), (Color{0.3f, 0.8f, 0.35f, 1}));
}

// Digits are cut off and not rounded: 999,999 reads 999K, and 2,345,678 reads 2.34M where rounding
// would give 2.35M. A player is therefore never shown more damage than was dealt. Small values
// such as 1,500 are written out in full.
TEST(RaidResultTexts, ShortNumbersDropTheirTrailingZerosAndNeverReadMore) {
    for (const auto& [value, text] : {std::pair<int64_t, const char*>{999, "999"},
                                      {1500, "1,500"},
                                      {999'999, "999K"},
                                      {1'000'000, "1M"},
                                      {2'345'678, "2.34M"},
                                      {1'000'000'000, "1B"},
                                      {2'349'999'999, "2.34B"}}) {
        EXPECT_EQ(RaidResultTexts::Short(value), text) << value;
    }
}

}  // namespace
}  // namespace qv
