// Cloud-script functions: what a function is given, how it answers, and how it joins the service.
//
// The frame around a function (`RunFunction`) does for every function what none of them should do alone: it locks
// the calling player, replays the stored answer of a request id it has seen, refuses a seen id with another body,
// loads the profile, runs the function under the rules lock, and writes the profile, the shared rows and the answer
// in one transaction before anything is sent. A function only decides.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/json.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

class Transaction;

struct FunctionCall {
    const std::string& playerId;  // the signed-in caller; a function acts on no other player's profile
    PlayerProfile& profile;       // the caller's, locked; saved by the frame when the function changed it
    Transaction& store;           // the same transaction, for shared state (boards, guilds, chat, ...)
    const Json& parameter;        // the request's `FunctionParameter`
    const Json& request;          // the whole request record
    DateTime now;                 // the service clock, read once per call
    // Set by a function that deleted the caller's account: the frame then writes neither profile nor answer.
    bool accountDeleted = false;
    // Set by a function that kept its answer under its request id itself (claim_replay.h).
    bool answerKept = false;
    // What the entry's `ahead` found before the player was locked; empty when it has none or it found nothing.
    std::any ahead;
    // Work that waits for the call's commit (a count for the operator, a log line): the frame does it once the answer
    // is durable, and never for a run that a conflict or a failure ended.
    std::vector<std::function<void()>> afterCommit;
    // The hash of the e-mail login whose password the caller gave before the frame, for a function that asks it
    // (`FunctionEntry::asksOwnerProof`); empty when the account has none or the call gave none.
    std::string provedLogin;
    // Where the call comes from, as the limits of an address see it (an IPv6 caller's /64); empty when not told.
    std::string address;
};

// A result record (`FunctionResult`), or a failure of the function itself (`Error` with `Error` and `Message`).
// Refusals that the client reads ("not_enough_energy", ...) are result records with `success` false, not failures.
struct FunctionAnswer {
    Json result;
    std::string errorName;  // empty for a result
    std::string errorMessage;

    static FunctionAnswer Result(Json result) { return {std::move(result), "", ""}; }
    static FunctionAnswer Failure(std::string name, std::string message) {
        return {Json(), std::move(name), std::move(message)};
    }
    bool IsFailure() const { return !errorName.empty(); }
};

// Work that a function does before the frame locks the player (`FunctionEntry::ahead`), once the read that found it
// has ended. Empty for none.
using AheadWork = std::function<std::any()>;

// The usual refusal record: `success` false with a code and a message, and the request's id when it had one.
Json RefusalRecord(const Json& parameter, std::string_view errorCode, std::string_view errorMessage);

struct FunctionEntry {
    std::string name;
    std::function<FunctionAnswer(FunctionCall&)> run;
    // The key of `FunctionParameter` that carries the request id. When it is set, an answer is stored under the id
    // and a repeated id gets that answer back; a read leaves it empty and changes nothing worth repeating.
    std::string requestIdKey;
    // Refuse a request without an id ("invalid_request") instead of running it unreplayable.
    bool requestIdRequired = false;
    // A read that usually changes nothing runs first on what was committed, beside the writer and without the
    // player's lock; only when it would change the profile or write anything does it run again, locked. Such a
    // function decides from the profile and the time alone, drawing no chance, so that running it twice answers once.
    bool runsBesideWriter = false;
    // False for a function that neither reads nor changes the profile: the frame then leaves a stored profile unread
    // and unwritten, and the function is given an empty one. A player without a stored profile still gets the new
    // one stored, as by any function.
    bool usesProfile = true;
    // Long work that a function may do before the frame locks the player. `ahead` reads what the work needs on a
    // transaction of what was committed and answers the work, which runs once that read has ended (on SQLite an
    // open read holds back the checkpoints that keep its log short), outside the player's lock, the single writer
    // and the rules lock, so that nobody's write waits for it and the work of many players runs at once: it may
    // read definitions, which the service loaded before its first call, but touch no other state that rules share
    // (the calendar, the shared random source). What the work answers reaches the locked run in
    // `FunctionCall::ahead`, which must check that what it was made from still holds, since anything may have
    // changed meanwhile.
    std::function<AheadWork(Transaction& committed, const std::string& playerId, const Json& parameter, DateTime now)>
        ahead;
    // An act that a session ticket alone may not do to a protected account: the service checks the password that
    // comes with it ("password") before the frame, and the function finds the login it matched in `provedLogin`.
    bool asksOwnerProof = false;
};

inline FunctionEntry WithAhead(FunctionEntry entry, decltype(FunctionEntry::ahead) ahead) {
    entry.ahead = std::move(ahead);
    return entry;
}

// A mutation's usual form: its id in "requestId", which it must have.
inline FunctionEntry Mutation(std::string name, std::function<FunctionAnswer(FunctionCall&)> run) {
    return {std::move(name), std::move(run), "requestId", true};
}
inline FunctionEntry Read(std::string name, std::function<FunctionAnswer(FunctionCall&)> run) {
    return {std::move(name), std::move(run), "", false};
}
inline FunctionEntry Query(std::string name, std::function<FunctionAnswer(FunctionCall&)> run) {
    return {std::move(name), std::move(run), "", false, true};
}

inline FunctionEntry AskingOwnerProof(FunctionEntry entry) {
    entry.asksOwnerProof = true;
    return entry;
}

inline FunctionEntry WithoutProfile(FunctionEntry entry) {
    entry.usesProfile = false;
    return entry;
}

class FunctionRegistry {
public:
    static FunctionRegistry& Get();
    // Throws std::logic_error for a name that is already taken.
    void Add(FunctionEntry entry);
    const FunctionEntry* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::vector<FunctionEntry> _functions;
};

// A file of functions registers them with a static object of this type:
//     const FunctionRegistration registration{Mutation("ClaimStarReward", ClaimStarReward)};
struct FunctionRegistration {
    explicit FunctionRegistration(FunctionEntry entry) { FunctionRegistry::Get().Add(std::move(entry)); }
};

}  // namespace qv::service
