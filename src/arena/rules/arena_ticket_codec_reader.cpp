// The strict ticket reader: 2.0 is no integer, null is a wrong type, and the first failing rule decides the answer.
#include "arena/rules/arena_challenge_rules.h"
#include "arena/rules/arena_ticket_codec.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/pattern.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"

namespace qv {
namespace {

using Contract = ArenaCombatSnapshotContract;
using HeroIds = Contract::HeroIds;

// Thrown by the rule that refuses the ticket; it never leaves this file.
struct Refusal {
    std::string code;
    std::string message;
};

Refusal InvalidTicket() { return {"arena_ticket_invalid", "The Arena ticket is incomplete or invalid."}; }
Refusal InvalidTeam() { return {"arena_team_invalid", "An Arena team snapshot is invalid."}; }
Refusal InvalidHero() { return {"arena_hero_invalid", "An Arena hero snapshot is invalid."}; }
Refusal InvalidRules(std::string message) { return {"arena_challenge_rules_invalid", std::move(message)}; }

// Ends the whole parse by throwing; TryParseAndValidate turns the refusal into the code and
// message of its answer.
void Require(bool holds, const Refusal& otherwise) {
    if (!holds) throw otherwise;
}

// The canonical texts use these characters as separators.
bool IsSafeAtom(std::string_view text) {
    // A blank text fails too. A comma inside a hero id would make one field of the hashed hero
    // block look like two.
    return !IsBlank(text) && text.find_first_of("|,=\r\n") == std::string_view::npos;
}

// The members of one object, any fault in which gives the same refusal.
class Fields {
public:
    // Keeps a reference to the object, which must outlive this reader, but its own copy of the
    // refusal.
    Fields(const Json& object, Refusal refusal) : _object(object), _refusal(std::move(refusal)) {}

    void Check(bool holds) const { Require(holds, _refusal); }

    int64_t ReadIntegerToken(const Json& token, int64_t lowest, int64_t highest) const {
        // An integer beyond 64 bits is not answered with this object's refusal: the exception
        // reaches the outer handler and becomes arena_ticket_parse_error. It has to be caught
        // before the value is read as an int64.
        if (token.GetKind() == Json::Kind::HugeInteger) throw std::overflow_error("An integer exceeds 64 bits.");
        Check(token.IsInteger() && token.AsInt64() >= lowest && token.AsInt64() <= highest);
        return token.AsInt64();
    }

    int64_t ReadLong(std::string_view key, int64_t lowest, int64_t highest = INT64_MAX) const {
        return ReadIntegerToken(_object[key], lowest, highest);
    }

    int ReadInt(std::string_view key, int lowest, int highest = INT32_MAX) const {
        // Both bounds are ints, so the value that passed them fits and the cast loses nothing.
        return static_cast<int>(ReadLong(key, lowest, highest));
    }

    // An atom or the empty text.
    std::string ReadString(std::string_view key) const {
        const Json& token = _object[key];
        Check(token.IsString() && (token.AsString().empty() || IsSafeAtom(token.AsString())));
        return token.AsString();
    }

    std::string ReadRequiredAtom(std::string_view key) const {
        std::string atom = ReadString(key);
        // Only the empty text is left to refuse here; ReadString has already refused blanks and
        // separators.
        Check(!atom.empty());
        return atom;
    }

    std::string ReadExactly(std::string_view key, std::string_view expected) const {
        Check(ReadRequiredAtom(key) == expected);
        return std::string(expected);
    }

    int ReadSchemaVersion() const {
        // Lowest and highest are the same, so exactly one schema version passes.
        return ReadInt("schemaVersion", Contract::TicketSchemaVersion, Contract::TicketSchemaVersion);
    }

    std::string ReadHash(std::string_view key) const {
        // NOLINTNEXTLINE(readability-identifier-naming): the name it is known by
        static const Pattern HashPattern("^sha256:[a-f0-9]{64}$");
        // Hashes are later compared as text, so the spelling is fixed: the prefix and 64 lowercase
        // hex digits. A digest in capitals is refused even if its value is right.
        std::string hash = ReadRequiredAtom(key);
        Check(HashPattern.IsFoundIn(hash));
        return hash;
    }

    // The length must match exactly. The result refers into the parsed document and is not a copy.
    const std::vector<Json>& ReadArray(std::string_view key, int length) const {
        Check(_object[key].IsArray() && Count(_object[key].Items()) == length);
        return _object[key].Items();
    }

private:
    const Json& _object;
    Refusal _refusal;
};

// The shape of the hero is checked before the database is asked, so a malformed hero gives
// arena_hero_invalid even when its id is unknown as well.
ArenaHeroCombatSnapshot ParseHero(const Json& json) {
    const Fields fields(json, InvalidHero());
    ArenaHeroCombatSnapshot hero;
    hero.heroId = fields.ReadRequiredAtom("heroId");
    hero.level = fields.ReadInt("level", 1, Contract::kMaxHeroLevel);
    hero.stars = fields.ReadInt("stars", 1, Contract::kMaxHeroStars);
    hero.hpBonusBp = fields.ReadInt("hpBonusBp", 0, Contract::MaxGearBonusBp);
    hero.attackBonusBp = fields.ReadInt("attackBonusBp", 0, Contract::MaxGearBonusBp);
    hero.defenseBonusBp = fields.ReadInt("defenseBonusBp", 0, Contract::MaxGearBonusBp);
    hero.speedBonusBp = fields.ReadInt("speedBonusBp", 0, Contract::MaxGearBonusBp);
    hero.leaderLevel = fields.ReadInt("leaderLevel", 1, Contract::kMaxAbilityLevel);
    // The exact number of levels is settled here because ComputeTeamHash later reads them by index
    // and throws when one is absent.
    for (const Json& level : fields.ReadArray("skillLevels", Contract::SkillsPerHero)) {
        hero.skillLevels.push_back(static_cast<int>(fields.ReadIntegerToken(level, 1, Contract::kMaxAbilityLevel)));
    }

    // Checked apart from the lookup, so that a database not yet loaded is not reported as an
    // unknown hero.
    Require(!HeroDatabase::AllHeroes().empty(),
            {"arena_hero_database_unavailable", "The hero database is not ready for Arena verification."});
    const HeroData* definition = HeroDatabase::Resolve(hero.heroId);
    // Resolving is not enough: the ticket must carry the definition's own name, as ids are
    // compared and hashed as plain text. A definition with another number of skills could not
    // match the snapshot's levels.
    Require(definition && definition->name == hero.heroId && Count(definition->skills) == Contract::SkillsPerHero,
            {"arena_unknown_hero", "The Arena ticket contains an unknown or incompatible hero."});
    return hero;
}

// Pass null for the expected ids when any lineup is acceptable, as for the defender.
std::vector<ArenaHeroCombatSnapshot> ParseLineup(const std::vector<Json>& items, const HeroIds* expectedIds) {
    // Equal sizes are required before the loop, which indexes the expected ids by slot.
    Require(!expectedIds || expectedIds->size() == items.size(), InvalidTeam());
    std::vector<ArenaHeroCombatSnapshot> heroes;
    for (const Json& item : items) {
        // The code depends on the slot: a non-object in the first one refuses the team, and in a
        // later one the hero.
        Require(item.IsObject(), heroes.empty() ? InvalidTeam() : InvalidHero());
        ArenaHeroCombatSnapshot hero = ParseHero(item);
        Require(!FindBy(heroes, &ArenaHeroCombatSnapshot::heroId, hero.heroId), InvalidHero());
        // The hero is added only after this check, so the size is its own slot. With A, B
        // expected, a ticket listing B, A fails at slot 0 though the heroes are the same.
        Require(!expectedIds || (*expectedIds)[heroes.size()] == hero.heroId,
                {"arena_attacker_order_mismatch", "The Arena attacker order changed after selection."});
        heroes.push_back(std::move(hero));
    }
    return heroes;
}

// Reads the plain fields first, then owner and role, then the heroes, and last the hash over
// everything read. A team of the wrong player is therefore refused before its lineup is looked at.
ArenaTeamCombatSnapshot ParseTeam(const Json& json, std::string_view role, std::string_view ownerId,
                                  const HeroIds* expectedIds) {
    const Fields fields(json, InvalidTeam());
    ArenaTeamCombatSnapshot team;
    team.schemaVersion = fields.ReadSchemaVersion();
    team.snapshotRevision = fields.ReadExactly("snapshotRevision", Contract::SnapshotRevision);
    team.combatRevision = fields.ReadExactly("combatRevision", Contract::CombatRevision);
    team.ownerId = fields.ReadRequiredAtom("ownerId");
    team.role = fields.ReadRequiredAtom("role");
    team.heroCount = fields.ReadInt("heroCount", 1, Contract::MaxHeroesPerTeam);
    team.leaderHeroId = fields.ReadRequiredAtom("leaderHeroId");
    team.teamPower = fields.ReadInt("teamPower", 1);
    team.snapshotHash = fields.ReadHash("snapshotHash");
    Require(team.role == role && team.ownerId == ownerId,
            {"arena_team_identity_mismatch", "An Arena team does not match its authorized owner or role."});

    // The heroCount read above is at least 1 and fixes the array's length, so front() below has a
    // hero to return.
    team.heroes = ParseLineup(fields.ReadArray("heroes", team.heroCount), expectedIds);
    Require(team.leaderHeroId == team.heroes.front().heroId,
            {"arena_leader_mismatch", "The Arena leader does not match slot zero."});
    // A different local power is logged and does not refuse the ticket. The ticket's value stays
    // in the team, and it is the one the hash below covers.
    if (const int localPower = ArenaTicketCodec::ComputeTeamPower(team); localPower != team.teamPower) {
        Log::Warning("[Arena] Frozen team power differs from the local AP2 mirror. Using the authoritative ticket "
                     "value. role={} expected={} local={}",
                     role, team.teamPower, localPower);
    }
    // The hash is built from the parsed values, so a change to any hashed field of the team shows
    // up here.
    Require(ArenaTicketCodec::ComputeTeamHash(team) == team.snapshotHash,
            {"arena_snapshot_hash_mismatch", "The Arena team snapshot hash is invalid."});
    return team;
}

void ReadRevisions(const Json& json, ArenaMatchTicketSnapshot& match) {
    // Three readers share one object so that each revision fails with its own code. They are read
    // in this order, so an unsupported schema is reported before a snapshot or combat mismatch.
    const Fields schema(json, {"arena_ticket_schema_unsupported", "The Arena ticket schema is not supported."});
    const Fields snapshot(
        json, {"arena_snapshot_revision_mismatch", "The Arena snapshot revision does not match this build."});
    const Fields combat(json,
                        {"arena_combat_revision_mismatch", "The Arena combat revision does not match this build."});
    match.schemaVersion = schema.ReadSchemaVersion();
    match.snapshotRevision = snapshot.ReadExactly("snapshotRevision", Contract::SnapshotRevision);
    match.combatRevision = combat.ReadExactly("combatRevision", Contract::CombatRevision);
}

void ReadChallengeRules(const Json& json, ArenaMatchTicketSnapshot& match) {
    const Fields fields(json, InvalidRules("The Arena challenge rules are invalid."));
    // A ticket that names no version follows version 1, where the movement mode may also be absent
    // and then means a swap. Version 2 must name its mode.
    const int version = json.Has("arenaChallengeRulesVersion") ? fields.ReadInt("arenaChallengeRulesVersion", 1, 2) : 1;
    const bool hasMode = json.Has("arenaMovementMode");
    Require(hasMode || version == 1, InvalidRules("The Arena v2 movement rule is missing."));
    match.arenaChallengeRulesVersion = version;
    match.arenaMovementMode = hasMode ? fields.ReadRequiredAtom("arenaMovementMode") : Contract::SwapMovementMode;
    // Uses both ranks of the match, so they must have been read before this method is called. A
    // ticket whose mode differs from the one its ranks and version give is refused.
    Require(match.arenaMovementMode == ArenaChallengeRules::MovementModeForChallenge(
                                           match.attackerRankAtStart, match.opponentRankAtStart, version),
            InvalidRules("The Arena movement rule does not match its frozen ranks."));
}

// Everything but the teams.
ArenaMatchTicketSnapshot ParseHeader(const Json& json) {
    const Fields fields(json, InvalidTicket());
    // Must come before any member is read, so that an array or a number is refused as an invalid
    // ticket.
    fields.Check(json.IsObject());
    ArenaMatchTicketSnapshot match;
    // The revisions go first: a ticket made for another revision is reported as such, and not as
    // invalid over some field that differs.
    ReadRevisions(json, match);
    match.ticket = fields.ReadRequiredAtom("ticket");
    match.stageId = fields.ReadRequiredAtom("stageId");
    match.targetPlayerId = fields.ReadRequiredAtom("targetPlayerId");
    match.issuedAtMs = fields.ReadLong("issuedAtMs", 1);
    match.expiresAtMs = fields.ReadLong("expiresAtMs", 1);
    match.minWinAgeMs = fields.ReadLong("minWinAgeMs", 0, ArenaTicketCodec::TicketLifetimeMs);
    match.attackerRankAtStart = fields.ReadInt("attackerRankAtStart", 1);
    match.opponentRankAtStart = fields.ReadInt("opponentRankAtStart", 1);
    match.challengeKind = fields.ReadRequiredAtom("challengeKind");
    // May be empty, which is how BuildTicket writes a match outside an active event.
    match.arenaEventId = fields.ReadString("arenaEventId");
    match.arenaEventScoringVersion = fields.ReadInt("arenaEventScoringVersion", 1);
    match.arenaEventBountyPoints = fields.ReadInt("arenaEventBountyPoints", 0);
    // Stands after the ranks because the movement rule is derived from them.
    ReadChallengeRules(json, match);
    match.attackerSnapshotHash = fields.ReadHash("attackerSnapshotHash");
    match.defenderSnapshotHash = fields.ReadHash("defenderSnapshotHash");
    match.matchHash = fields.ReadHash("matchHash");
    return match;
}

// Works from the outside in: header, requested battle, lifetime and kind, then the teams, then the
// hashes that join them. Since the first failure is the answer, moving a check changes which code
// a faulty ticket gets.
ArenaMatchTicketSnapshot ParseMatch(const Json& json, const ArenaTicketExpectation& expected) {
    ArenaMatchTicketSnapshot match = ParseHeader(json);
    Require(match.ticket == expected.ticket && match.stageId == expected.stageId &&
                match.targetPlayerId == expected.targetPlayerId,
            {"arena_ticket_identity_mismatch", "The Arena ticket does not match the selected battle."});
    Require(ArenaTicketCodec::HasStandardLifetime(match),
            {"arena_ticket_lifetime_invalid", "The Arena ticket lifetime is invalid."});
    Require(ArenaTicketCodec::HasKnownChallengeKind(match),
            {"arena_ticket_metadata_invalid", "The Arena challenge metadata is invalid."});

    // Null when the caller gave no lineup; the attacker's heroes are then not compared with a
    // selection.
    const HeroIds* attackerIds = expected.attackerHeroIds ? &*expected.attackerHeroIds : nullptr;
    // Both are tested before either is parsed, so a missing defender refuses the ticket before any
    // fault in the attacker is reported.
    Require(json["attacker"].IsObject() && json["defender"].IsObject(), InvalidTicket());
    match.attacker = ParseTeam(json["attacker"], Contract::AttackerRole, expected.attackerOwnerId, attackerIds);
    // The defender must belong to the targeted player. Its lineup has no expected order, since the
    // client did not choose it.
    match.defender = ParseTeam(json["defender"], Contract::DefenderRole, expected.targetPlayerId, nullptr);
    // ParseTeam has matched each team with its own hash; this ties those hashes to the ones in the
    // header, and the match hash below then covers the header with them.
    Require(match.attackerSnapshotHash == match.attacker->snapshotHash &&
                match.defenderSnapshotHash == match.defender->snapshotHash,
            {"arena_snapshot_hash_mismatch", "An Arena team hash does not match its ticket."});
    Require(ArenaTicketCodec::ComputeMatchHash(match) == match.matchHash,
            {"arena_match_hash_mismatch", "The Arena match hash is invalid."});

    std::string error;
    // The shared contract has the last word on the assembled match. Its own message is passed on,
    // under the general code for an invalid ticket.
    if (!Contract::TryValidateMatch(&match, expected.stageId, expected.targetPlayerId, attackerIds, error)) {
        throw Refusal{InvalidTicket().code, error};
    }
    return match;
}

}  // namespace

ArenaTicketReading ArenaTicketCodec::TryParseAndValidate(const Json& envelope, const ArenaTicketExpectation& expected) {
    try {
        return {.match = ParseMatch(envelope, expected)};
    } catch (const Refusal& refusal) {
        // Refusal does not derive from std::exception, so it needs this handler of its own. An
        // expected refusal is returned without a log entry.
        return {.errorCode = refusal.code, .errorMessage = refusal.message};
    } catch (const std::exception& fault) {
        // Other faults, such as an integer beyond 64 bits, keep their detail in the log, while the
        // caller gets one general message.
        Log::Warning("[Arena] Strict ticket parse failed: {}", fault.what());
        return {.errorCode = "arena_ticket_parse_error", .errorMessage = "The Arena ticket could not be read."};
    }
}

}  // namespace qv
