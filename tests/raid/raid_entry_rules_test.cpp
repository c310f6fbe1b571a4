/*
 * Checks the pure rules that decide whether an attempt may start and what the player is told when
 * it may not. Block reasons are short string keys made from a status, a refused ticket or a
 * refused operation; countdowns, result texts and difficulty hints are the words shown on screen.
 * The tests mostly start from a status or outcome that passes, then change one thing and compare
 * the answer. No fight or backend is involved.
 */
#include <gtest/gtest.h>

#include "raid/rules/raid_entry_rules.h"
#include "raid/rules/raid_result_texts.h"

namespace qv {
namespace {

TEST(RaidEntryRules, TheFirstBlockingReasonWins) {
    // The baseline that passes: an active raid with pool left and one attempt remaining. Each case
    // below departs from it, so the reason returned can be traced to that change.
    RaidStatusView active{.state = RaidState::Active, .maxPoolHP = 100, .myAttemptsRemaining = 1};
    EXPECT_EQ(RaidEntryRules::StartBlockReason(nullptr, false, false), "status_unavailable");
    EXPECT_EQ(RaidEntryRules::StartBlockReason(&active, false, false), "eligible");
    // The first flag stands for a saved attempt that needs review, the second for one still being
    // submitted. With both set, the review is named.
    EXPECT_EQ(RaidEntryRules::StartBlockReason(&active, true, true), "saved_attempt_needs_review");
    EXPECT_EQ(RaidEntryRules::StartBlockReason(&active, false, true), "attempt_submission_pending");
    // An idle raid blocks a member but not the leader, who may start it. Damage of 100 equals the
    // pool of 100, which already counts as defeated. The personal cap blocks here with a cap above
    // zero and nothing remaining.
    const std::pair<std::function<void(RaidStatusView&)>, const char*> cases[] = {
        {[](RaidStatusView& s) { s.noGuild = true; }, "not_in_guild"},
        {[](RaidStatusView& s) { s.state = RaidState::Idle; }, "raid_not_started"},
        {[](RaidStatusView& s) { s.state = RaidState::Idle, s.isLeader = true; }, "eligible"},
        {[](RaidStatusView& s) { s.state = RaidState::Preparing; }, "raid_preparing"},
        {[](RaidStatusView& s) { s.totalDamage = 100; }, "boss_defeated"},
        {[](RaidStatusView& s) { s.raidParticipationEligible = false; }, "participation_cadence"},
        {[](RaidStatusView& s) { s.personalDamageCap = 5, s.personalDamageRemaining = 0; },
         "personal_damage_cap_reached"},
        {[](RaidStatusView& s) { s.myAttemptsRemaining = 0; }, "no_attempts_remaining"},
    };
    for (const auto& [change, reason] : cases) {
        // A fresh copy for each case keeps the changes from adding up, since a leftover one could
        // be reported in place of the case's own.
        RaidStatusView status = active;
        change(status);
        EXPECT_EQ(RaidEntryRules::StartBlockReason(&status, false, false), reason);
    }
}

TEST(RaidEntryRules, ARefusedBeginAndARefusedOperationNameTheirCommonRefusalsAlike) {
    // Builds a refused ticket from an error code and, where it matters, the service's message,
    // because a begin may take its reason from either.
    const auto ticket = [](RaidErrorCode error, std::string message = {}) {
        const RaidAttemptTicket refused{.error = error, .message = std::move(message)};
        return RaidEntryRules::TicketBlockReason(&refused);
    };
    const auto operation = [](RaidErrorCode error) {
        return RaidEntryRules::OperationBlockReason(RaidOpResult::Fail(error));
    };
    EXPECT_EQ(ticket(RaidErrorCode::InCooldown), "raid_cooldown");
    EXPECT_EQ(operation(RaidErrorCode::InCooldown), "raid_cooldown");
    EXPECT_EQ(ticket(RaidErrorCode::RaidParticipationCooldown), "participation_cadence");
    EXPECT_EQ(operation(RaidErrorCode::NetworkError), "network_unavailable");
    // Only an operation knows the Hard tier's refusals; a begin reads its message.
    EXPECT_EQ(operation(RaidErrorCode::HardTierLocked), "hard_tier_locked");
    EXPECT_EQ(ticket(RaidErrorCode::HardTierLocked, "Reconnect and try again."), "previous_attempt_pending");
    // The fallbacks differ on purpose of this check: an unknown code still tells whether a begin
    // or another operation was refused.
    EXPECT_EQ(ticket(RaidErrorCode::Unknown), "attempt_rejected_unknown");
    EXPECT_EQ(operation(RaidErrorCode::Unknown), "raid_operation_rejected_unknown");
}

TEST(RaidEntryRules, CountdownsReadInTheLargestUnits) {
    // One second in ticks of 100 nanoseconds. The arguments are the target and the current time,
    // both in these ticks.
    constexpr int64_t second = 10'000'000;
    // A target of 0 means no time is known, which reads "soon". A known target that has passed, as
    // in the last line of this test, reads as zeros instead.
    EXPECT_EQ(RaidEntryRules::FormatCountdown(0, 5), "soon");
    // Adding 1 cancels out the current time of 1, leaving 2 days, 5 hours and 1 minute. Only the
    // two largest units are shown, so the minute is dropped.
    EXPECT_EQ(RaidEntryRules::FormatCountdown(1 + (2 * 86'400 + 5 * 3'600 + 60) * second, 1), "2d 05h");
    EXPECT_EQ(RaidEntryRules::FormatCountdown(1 + (3 * 3'600 + 7 * 60) * second, 1), "3h 07m");
    // 249 seconds are 4 minutes and 9 seconds; both parts are padded to two digits.
    EXPECT_EQ(RaidEntryRules::FormatCountdown(1 + 249 * second, 1), "04m 09s");
    EXPECT_EQ(RaidEntryRules::FormatCountdown(1, 50 * second), "00m 00s");
}

TEST(RaidResultTexts, ARefusedAttemptIsShownAsRefusedAndSaysWhy) {
    const RaidAttemptOutcome refused{.message = "Raid damage could not be verified",
                                     .errorCode = "InvalidTicket",
                                     .failureDisposition = RaidSubmitFailureDisposition::Terminal};
    EXPECT_EQ(RaidResultTexts::Title(refused), "ATTEMPT REFUSED");
    // The error code picks the player's text here, in place of the service's own message.
    EXPECT_EQ(RaidResultTexts::ReasonLine(refused),
              "The server could not confirm this attempt's damage, so none of it counts.");
    EXPECT_EQ(RaidResultTexts::ReasonLine({.message = "The raid attempt has expired", .errorCode = "ExpiredTicket"}),
              "The attempt expired before its damage was saved, so none of it counts.");
    // A refusal of its own kind keeps the service's words.
    EXPECT_EQ(RaidResultTexts::ReasonLine({.message = "No active raid", .errorCode = "NoActiveRaid"}),
              "No active raid");
    const RaidAttemptOutcome review{.failureDisposition = RaidSubmitFailureDisposition::Quarantined};
    // Quarantined is neither a success nor a plain refusal, so it has its own title.
    EXPECT_EQ(RaidResultTexts::Title(review), "ATTEMPT NEEDS REVIEW");
    EXPECT_EQ(RaidResultTexts::Title({.success = true, .message = "Team wiped"}), "ATTEMPT COMPLETE");
    // A successful attempt can carry a reason too: the message says how the fight ended and is
    // turned into a sentence for the player.
    EXPECT_EQ(RaidResultTexts::ReasonLine({.success = true, .message = "Team wiped"}), "Your party was wiped out.");
    EXPECT_EQ(RaidResultTexts::Title({.success = true, .bossDefeated = true}), "DUZEZO IS SLAIN!");
    EXPECT_EQ(RaidResultTexts::Short(2'300'000), "2.3M");
}

TEST(RaidDifficultySelectorPolicy, OnlyTheLeaderOfAnIdleRaidChoosesAndTheHintSaysWhy) {
    using namespace RaidDifficultySelectorPolicy;
    // Everything Hard needs is present: a known contract and combat revision, the tier available
    // and unlocked, one Normal kill and a leader. Removing any one of the conditions changed below
    // closes the choice.
    RaidStatusView idle{.raidTierContractVersion = 1,
                        .raidTierCombatRevision = "duzezo-hard-combat-v1",
                        .hardTierAvailable = true,
                        .hardTierUnlocked = true,
                        .normalDuzezoKills = 1,
                        .guildMemberCount = 9,
                        .isLeader = true};
    EXPECT_TRUE(CanChoose(&idle, RaidDifficulty::Hard, false, false));
    // The last flag alone closes the choice, even to a leader who meets every other condition.
    EXPECT_FALSE(CanChoose(&idle, RaidDifficulty::Hard, false, true));
    // The headcount target is 14, so 9 members read as 9/14. With 18 members the hint says that
    // the target is met.
    EXPECT_EQ(Hint(&idle, RaidDifficulty::Normal), "STANDARD RAID - GUILD 9/14");
    idle.guildMemberCount = 18;
    EXPECT_EQ(Hint(&idle, RaidDifficulty::Hard), "DUZOROR + ZURE SHARDS - HEADCOUNT TARGET MET");
    // Each row breaks one condition, so the rows do not show which hint wins when several fail. An
    // unlock message from the service is used in place of the built-in text and put into capitals.
    const std::pair<std::function<void(RaidStatusView&)>, const char*> cases[] = {
        {[](RaidStatusView& s) { s.isLeader = false; }, "LEADER CHOOSES AT START"},
        {[](RaidStatusView& s) { s.state = RaidState::Active; }, "SELECTED BY GUILD LEADER"},
        {[](RaidStatusView& s) { s.raidTierCombatRevision = "old"; }, "AVAILABLE AFTER RAID SERVICE UPDATE"},
        {[](RaidStatusView& s) { s.normalDuzezoKills = 0; }, "DEFEAT NORMAL DUZEZO ONCE TO UNLOCK HARD"},
        {[](RaidStatusView& s) { s.hardTierUnlocked = false, s.hardTierUnlockMessage = "Slay it first"; },
         "SLAY IT FIRST"},
    };
    for (const auto& [change, hint] : cases) {
        RaidStatusView status = idle;
        change(status);
        EXPECT_EQ(Hint(&status, RaidDifficulty::Hard), hint);
        // Hint and permission are checked together, so that a hint explaining a block cannot
        // appear beside an open choice.
        EXPECT_FALSE(CanChoose(&status, RaidDifficulty::Hard, false, false)) << hint;
    }
    RaidStatusView member = idle;
    member.isLeader = false;
    EXPECT_FALSE(CanChange(&member, false, false));
    EXPECT_TRUE(CanChange(&idle, false, false));
    EXPECT_EQ(Hint(nullptr, RaidDifficulty::Normal), "");
}

}  // namespace
}  // namespace qv
