/*
 * Takes one match ticket issued by the offline game through the code that reads, checks, hashes
 * and uses it. The tests break a copy of that ticket in one place at a time, as JSON for
 * ArenaTicketCodec or as a struct for ArenaCombatSnapshotContract. Both report the first broken
 * rule, so the expected codes and messages also pin the order of the checks. The remaining tests
 * fix the texts under the hashes, the ticket's life in PvPContext, and what ArenaCombatTeamFactory
 * builds or refuses.
 */
#include <gtest/gtest.h>

#include <functional>

#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "arena/rules/arena_combat_team_factory.h"
#include "arena/rules/arena_ticket_codec.h"
#include "base/hash.h"
#include "base/strings.h"
#include "battle/rules/fight/battle_unit.h"
#include "support/offline_game.h"
#include "support/test_log.h"

namespace qv {
namespace {

class ArenaTicket : public testing::Test {
protected:
    // The skill level has to be set before the match begins, because the ticket freezes it: a
    // later test lowers it in the profile and still expects 4 from the built unit.
    void SetUp() override {
        game.profile->SetSkillLevel("Bran_01", 2, 4);
        ASSERT_TRUE(game.BeginArenaMatch(108));
        match = *PvPContext::AuthoritativeArenaMatchTicket();
    }

    // The expected identity comes from match and the squad, not from the JSON, so a ticket or
    // owner altered only in the JSON disagrees with it.
    ArenaTicketReading Read(const Json& json) const {
        return ArenaTicketCodec::TryParseAndValidate(
            json, {match.ticket, match.stageId, match.targetPlayerId, game.profile->playerId, game.squad});
    }

    // The ticket with the first member of that name, searching from `after` on, set to this JSON text.
    Json Altered(const std::string& key, const std::string& value, const std::string& after = "") const {
        std::string text = ToJsonText(match);
        // The search stops at the opening quote of the name, so the name's length plus two quotes
        // and a colon leads to the value: 5 + 3 = 8 characters for level. This needs compact JSON
        // in which the member is present.
        const size_t start = text.find('"' + key + "\":", text.find(after)) + key.size() + 3;
        // A list ends after its first closing bracket, any other value before the next comma or
        // brace. The old value must therefore be a flat list, or a scalar containing neither
        // character.
        const size_t end = text[start] == '[' ? text.find(']', start) + 1 : text.find_first_of(",}", start);
        return *Json::Parse(text.replace(start, end - start, value));
    }

    test::OfflineGame game;
    ArenaMatchTicketSnapshot match;
};

TEST_F(ArenaTicket, TheReaderAcceptsWhatTheBackendIssues) {
    const ArenaTicketReading reading = Read(ToJson(match));
    ASSERT_TRUE(reading.match) << reading.errorMessage;
    EXPECT_EQ(ToJson(*reading.match), ToJson(match));
    EXPECT_FALSE(test::WasLogged("Frozen team power differs"));
}

TEST_F(ArenaTicket, TheReaderNamesTheFirstBrokenRule) {
    // The row with a fourth value skips the ticket's own schemaVersion and changes the attacker's.
    // 4294967297 is 2^32 + 1, which would pass as rank 1 if cut to 32 bits. 9223372036854775808 is
    // one more than a signed 64-bit integer holds, so parsing fails, while one less is read and
    // fails only as a lifetime. A match hash in upper case or with a trailing newline is refused.
    const struct {
        std::string key, value, code, after;
    } cases[] = {
        {"schemaVersion", "2.0", "arena_ticket_schema_unsupported"},
        {"schemaVersion", "\"2\"", "arena_ticket_schema_unsupported"},
        {"snapshotRevision", "\"arena-team-v1\"", "arena_snapshot_revision_mismatch"},
        {"combatRevision", "null", "arena_combat_revision_mismatch"},
        {"arenaEventId", "null", "arena_ticket_invalid"},
        {"opponentRankAtStart", "4294967297", "arena_ticket_invalid"},
        {"issuedAtMs", "9223372036854775808", "arena_ticket_parse_error"},
        {"issuedAtMs", "9223372036854775807", "arena_ticket_lifetime_invalid"},
        {"arenaChallengeRulesVersion", "null", "arena_challenge_rules_invalid"},
        {"arenaMovementMode", "\"swap_v1\"", "arena_challenge_rules_invalid"},
        {"matchHash", '"' + ToUpper(match.matchHash) + '"', "arena_ticket_invalid"},
        {"matchHash", '"' + match.matchHash + "\\n\"", "arena_ticket_invalid"},
        {"ticket", "\"other\"", "arena_ticket_identity_mismatch"},
        {"challengeKind", "\"Climb\"", "arena_ticket_metadata_invalid"},
        {"schemaVersion", "3", "arena_team_invalid", "\"attacker\":"},
        {"heroCount", "2", "arena_team_invalid"},
        {"ownerId", "\"thief\"", "arena_team_identity_mismatch"},
        {"heroId", "\"Ada,01\"", "arena_hero_invalid"},
        {"heroId", "\"Nobody\"", "arena_unknown_hero"},
        {"heroId", "\"Dunn_01\"", "arena_attacker_order_mismatch"},
        {"skillLevels", "[1,1,6]", "arena_hero_invalid"},
        {"leaderHeroId", "\"Bran_01\"", "arena_leader_mismatch"},
        {"level", "61", "arena_snapshot_hash_mismatch"},
        {"attackerSnapshotHash", '"' + match.defenderSnapshotHash + '"', "arena_snapshot_hash_mismatch"},
        {"arenaEventBountyPoints", "9999", "arena_match_hash_mismatch"},
    };
    for (const auto& [key, value, code, after] : cases) {
        // The hashes stay as issued, so changing the ticket id breaks the match hash too, yet the
        // identity has to be reported first. Level 61 is within the allowed range and is caught
        // only by the snapshot hash; the bounty is in neither team, so the match hash catches it.
        const ArenaTicketReading reading = Read(Altered(key, value, after));
        EXPECT_FALSE(reading.match) << key;
        EXPECT_EQ(reading.errorCode, code) << key << " = " << value;
    }
    EXPECT_EQ(Read(Json()).errorCode, "arena_ticket_invalid");

    match.opponentRankAtStart = 110;
    // Recomputed so that the hash agrees with the new rank and the refusal is about the ranks
    // themselves.
    match.matchHash = ArenaTicketCodec::ComputeMatchHash(match);
    EXPECT_EQ(Read(ToJson(match)).errorMessage, "Arena challenge ranks are outside the v2 allow-set.");
}

TEST_F(ArenaTicket, TheContractRefusesWithTheFirstBrokenRuleInWords) {
    using Ticket = ArenaMatchTicketSnapshot;
    // Switches to the other known mode, whichever one was issued, so the name passes and only its
    // agreement with the ranks fails.
    const auto otherMode = [](Ticket& m) {
        m.arenaMovementMode = m.arenaMovementMode == "swap_v1" ? "insert_v2" : "swap_v1";
    };
    const struct {
        // Some neighbouring rows mark a limit from both sides: a minimum age equal to the whole
        // lifetime passes and one millisecond more fails, and so do speed bonuses of 100000 and
        // 100001. An empty movement mode passes under rules version 1 but not under 2.
        std::function<void(Ticket&)> change;
        const char* message;  // empty when the ticket still passes
    } cases[] = {
        {[](Ticket& m) { m.schemaVersion = 3; }, "Arena ticket schema is incompatible."},
        {[](Ticket& m) { m.matchHash = " "; }, "Arena ticket identity is incomplete."},
        {[](Ticket& m) { m.stageId = "PvP_other"; }, "Arena ticket stage does not match the requested battle."},
        {[](Ticket& m) { m.expiresAtMs = m.issuedAtMs; }, "Arena ticket lifetime is invalid."},
        {[](Ticket& m) { m.minWinAgeMs = m.expiresAtMs - m.issuedAtMs; }, ""},
        {[](Ticket& m) { m.minWinAgeMs = m.expiresAtMs - m.issuedAtMs + 1; },
         "Arena ticket minimum result age is invalid."},
        {[](Ticket& m) { m.opponentRankAtStart = 0; }, "Arena ticket ranks are invalid."},
        {[](Ticket& m) { m.arenaEventBountyPoints = -1; }, "Arena ticket ladder metadata is invalid."},
        {[](Ticket& m) { m.arenaChallengeRulesVersion = 3; }, "Arena challenge rules are incompatible."},
        {[](Ticket& m) { m.arenaChallengeRulesVersion = -1; }, "Arena challenge rules are incompatible."},
        {[](Ticket& m) { m.arenaMovementMode = "leap_v3"; }, "Arena movement mode is incompatible."},
        {[](Ticket& m) { m.arenaChallengeRulesVersion = 1, m.arenaMovementMode = "insert_v2"; },
         "Arena insertion requires challenge rules v2."},
        {[](Ticket& m) { m.arenaChallengeRulesVersion = 1, m.arenaMovementMode = ""; }, ""},
        {[](Ticket& m) { m.arenaMovementMode = ""; }, "Arena challenge rules v2 require a movement mode."},
        {otherMode, "Arena movement mode does not match its frozen ranks."},
        {[](Ticket& m) { m.attacker->role = "defender"; }, "Arena team role is invalid."},
        {[](Ticket& m) { m.attacker->heroCount = 2; }, "Arena team hero count is invalid."},
        {[](Ticket& m) { m.defender->teamPower = 0; }, "Arena team power is invalid."},
        {[](Ticket& m) { m.attacker->leaderHeroId = "Bran_01"; }, "Arena team leader is inconsistent."},
        {[](Ticket& m) { m.attacker->heroes[1].level = 121; }, "Arena hero level is outside the supported range."},
        {[](Ticket& m) { m.attacker->heroes[1].stars = 0; }, "Arena hero stars are outside the supported range."},
        {[](Ticket& m) { m.attacker->heroes[1].speedBonusBp = 100000; }, ""},
        {[](Ticket& m) { m.attacker->heroes[1].speedBonusBp = 100001; },
         "Arena hero gear bonuses are outside the supported range."},
        {[](Ticket& m) { m.attacker->heroes[1].skillLevels.pop_back(); },
         "Arena hero skill snapshot must contain exactly three levels."},
        {[](Ticket& m) { m.attacker->heroes[1].leaderLevel = 6; },
         "Arena hero leader level is outside the supported range."},
        {[](Ticket& m) { m.attacker->heroes[1].heroId = "Zure"; },
         "Zure is currently available in PvE only. Choose another hero for Arena."},
        {[](Ticket& m) { m.defender->heroes.back().heroId = m.defender->heroes.front().heroId; },
         "Arena team contains a duplicate hero."},
        {[](Ticket& m) { std::swap(m.attacker->heroes[1], m.attacker->heroes[2]); },
         "Arena attacker order changed after selection."},
        {[](Ticket& m) { m.defender->ownerId = "other"; }, "Arena defender owner does not match the target."},
        {[](Ticket& m) { m.attackerSnapshotHash = m.defenderSnapshotHash; },
         "Arena attacker snapshot hash is inconsistent."},
    };
    ASSERT_EQ(match.arenaChallengeRulesVersion, 2);
    for (const auto& [change, message] : cases) {
        // The changes reach into the teams, so the copy has to include them. If copies shared a
        // team, the wrong role set by one row would be reported again by the rows after it.
        Ticket ticket = match;
        change(ticket);
        std::string error;
        // The expected stage is that of the unchanged match, or an altered stageId would only be
        // compared with itself. The match hash is not recomputed here: a changed minWinAgeMs
        // passes although the hashed text contains it.
        const bool valid = ArenaCombatSnapshotContract::TryValidateMatch(&ticket, match.stageId, match.targetPlayerId,
                                                                         &game.squad, error);
        EXPECT_EQ(error, message);
        EXPECT_EQ(valid, error.empty()) << message;
    }
    std::string error;
    EXPECT_FALSE(ArenaCombatSnapshotContract::TryValidateMatch(nullptr, "", "", nullptr, error));
    EXPECT_EQ(error, "Arena ticket is missing.");
}

TEST(ArenaTicketHashes, CoverTheTextsThatTheServerBuilds) {
    // A hero's values go into one comma list in declaration order, so skill levels {1,2,1} and
    // leader level 1 end it as 1,2,1,1. A hero id with a comma would blur that list, and the
    // reader refuses one.
    const ArenaTeamCombatSnapshot team{
        2, "arena-team-v2", "c", "P", "attacker", 1, "H1", 812, {{"H1", 10, 3, 500, 0, 0, 250, {1, 2, 1}, 1}}};
    EXPECT_EQ(ArenaTicketCodec::ComputeTeamHash(team),
              "sha256:" + Sha256Hex("arena-team-v2|schema=2|snapshot=arena-team-v2|combat=c|owner=P|role=attacker"
                                    "|count=1|leader=H1|power=812|h0=H1,10,3,500,0,0,250,1,2,1,1"));

    // This is rules version 1 with a movement mode set all the same, and the hashed text leaves
    // out both. The empty event id still writes its key, with nothing after it.
    ArenaMatchTicketSnapshot match{2, "s",    "c", "t", "PvP_d", "d", 1,         2,   3,  4,
                                   5, "hold", "",  6,   7,       1,   "swap_v1", "A", "D"};
    const std::string terms = "arena-match-v2|schema=2|snapshot=s|combat=c|ticket=t|stage=PvP_d|target=d|issued=1"
                              "|expires=2|minWin=3|attackerRank=4|opponentRank=5|challenge=hold|event=|eventScoring=6"
                              "|bounty=7";
    EXPECT_EQ(ArenaTicketCodec::ComputeMatchHash(match), "sha256:" + Sha256Hex(terms + "|attacker=A|defender=D"));
    match.arenaChallengeRulesVersion = 2;
    EXPECT_EQ(ArenaTicketCodec::ComputeMatchHash(match),
              "sha256:" + Sha256Hex(terms + "|challengeRules=2|movement=swap_v1|attacker=A|defender=D"));
}

TEST_F(ArenaTicket, TheContextHandsItOutOnlyForItsOwnBattle) {
    std::string error;
    ArenaMatchTicketSnapshot foreign = match;
    foreign.targetPlayerId = "ai_000";
    // A refused ticket must leave the one already held in place, which the next line reads back.
    EXPECT_FALSE(PvPContext::ApplyAuthoritativeArenaMatchTicket(foreign, match.stageId, game.squad, error));
    EXPECT_TRUE(PvPContext::TryGetAuthoritativeArenaMatchTicket(match.stageId, game.squad, error));
    EXPECT_FALSE(PvPContext::TryGetAuthoritativeArenaMatchTicket(match.stageId, {"Ada_01"}, error));
    EXPECT_EQ(error, "Arena attacker team size changed after selection.");
    EXPECT_EQ(PvPContext::Opponent()->abilityLevels.size(), 3u);
    EXPECT_EQ(LadderManager::AttackTarget()->teamPower, match.DefenderPower());

    // Clear drops the ticket, the active match and the attack target, but the rating change
    // recorded before it stays readable.
    PvPContext::RecordResult(16, true);
    PvPContext::Clear();
    EXPECT_FALSE(PvPContext::TryGetAuthoritativeArenaMatchTicket(match.stageId, game.squad, error));
    EXPECT_EQ(error, "The authoritative Arena ticket is missing.");
    EXPECT_FALSE(PvPContext::IsActiveMatch() || LadderManager::AttackTarget());
    EXPECT_EQ(PvPContext::LastRatingDelta(), 16);
}

TEST_F(ArenaTicket, TeamsAreBuiltFromTheFrozenValuesWhenThePowerAgrees) {
    game.profile->SetSkillLevel("Bran_01", 2, 1);
    const ArenaTeamBuild attackers = ArenaCombatTeamFactory::TryBuildTeam(*match.attacker, true);
    ASSERT_EQ(attackers.units.size(), 3u) << attackers.error;
    EXPECT_TRUE(attackers.units[1]->IsPlayer() && attackers.units[1]->HasAuthoritativeCombatStats());
    EXPECT_EQ(attackers.units[1]->GetCombatSkillLevel(2), 4);
    EXPECT_FALSE(ArenaCombatTeamFactory::TryBuildTeam(*match.defender, false).units.at(0)->IsPlayer());
    EXPECT_EQ(ArenaCombatTeamFactory::TryBuildTeam(*match.defender, true).error, "Arena team role is invalid.");

    // One point of difference is enough to refuse the team. The result then has no units but keeps
    // its diagnostics: the computed power is one below the expected one, and the kit hash equals
    // that of the accepted team.
    ++match.attacker->teamPower;
    const ArenaTeamBuild refused = ArenaCombatTeamFactory::TryBuildTeam(*match.attacker, true);
    EXPECT_TRUE(!refused && refused.units.empty() && refused.diagnostics.PowerMismatch);
    EXPECT_EQ(refused.diagnostics.ComputedPower + 1, refused.diagnostics.ExpectedPower);
    EXPECT_EQ(refused.diagnostics.LocalKitHash, attackers.diagnostics.LocalKitHash);

    // The power is still one off here, so an unknown hero is reported ahead of the power mismatch.
    match.attacker->heroes[2].heroId = "Nobody";
    EXPECT_EQ(ArenaCombatTeamFactory::TryBuildTeam(*match.attacker, true).error,
              "Arena snapshot contains an unknown hero: Nobody.");
}

TEST_F(ArenaTicket, EachDiagnosticHashCoversOneConcern) {
    using Factory = ArenaCombatTeamFactory;
    ArenaTeamCombatSnapshot team = *match.attacker;
    const std::string ordered = Factory::HashOrderedHeroes(team), frozen = Factory::HashFrozenBuild(team);
    team.heroes[0].heroId = "Other_01";
    EXPECT_NE(Factory::HashOrderedHeroes(team), ordered);
    EXPECT_EQ(Factory::HashFrozenBuild(team), frozen);
    // With the first id put back, the team has its original heroes and differs only in the places
    // of the second and third, so the hash must cover order as well as membership.
    std::swap(team.heroes[1], team.heroes[2]);
    team.heroes[0].heroId = match.attacker->heroes[0].heroId;
    EXPECT_NE(Factory::HashOrderedHeroes(team), ordered);

    EXPECT_EQ(Factory::HashLocalKits({}), ArenaTicketCodec::HashCanonical("arena-local-kit-v1|count=0"));
    // A null kit keeps its slot and is marked missing, so it does not hash like an empty list.
    EXPECT_EQ(Factory::HashLocalKits({nullptr}),
              ArenaTicketCodec::HashCanonical("arena-local-kit-v1|count=1|slot=0|missing=1"));
}

}  // namespace
}  // namespace qv
