#include "service/functions/run_function.h"

#include "base/hash.h"
#include "base/log.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "service/functions/function.h"
#include "service/functions/rules_lock.h"
#include "service/functions/stored_profile.h"
#include "service/service_error.h"
#include "service/store/conflict_retry.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxRequestIdLength = 128;

Json ScriptError(std::string_view name, std::string_view message) {
    return Json::Object({{"Error", Json::Object({{"Error", name}, {"Message", message}})}});
}

// Moved in, since an answer can be large (a trusted profile) and is built under the writer.
Json Answered(Json result) {
    Json answered = Json::Object();
    answered.Add("FunctionResult", std::move(result));
    return answered;
}

FunctionAnswer RunGuarded(const FunctionEntry& entry, FunctionCall& call, RulesTurn turn) {
    const RulesLock lock(turn);
    try {
        return entry.run(call);
    } catch (const StoreError&) {
        throw;
    } catch (const std::exception& fault) {
        Log::Error("[Service] {} failed for {}: {}", entry.name, call.playerId, fault.what());
        return FunctionAnswer::Failure("CloudScriptException", entry.name + " failed on the server");
    }
}

// A result that says no ("success" or "ok" false), as the client reads a refusal.
bool IsRefusal(const Json& result) {
    for (const char* key : {"success", "ok"}) {
        if (result[key].IsBool() && !result[key].AsBool()) return true;
    }
    return false;
}

struct Prepared {
    const FunctionEntry& entry;
    const Json& parameter;
    std::string requestId;
    std::string requestHash;
    std::string provedLogin;
    std::string address;
};

// A query on what was committed, without the player's lock. Nothing when it has to run locked: the player has no
// stored profile yet, or the function would change the profile or write a row.
std::optional<Json> RunBesideWriter(Store& store, const std::string& playerId, const Json& request,
                                    const Prepared& prepared, DateTime now) {
    std::unique_ptr<Transaction> tx = store.BeginRead();
    if (!tx->FindAccount(playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account no longer exists");
    std::optional<ParsedProfile> stored = ParseStoredProfile(*tx, playerId);
    if (!stored) return std::nullopt;
    FunctionCall call{playerId, stored->profile, *tx, prepared.parameter, request, now};
    call.address = prepared.address;
    FunctionAnswer answer;
    try {
        answer = RunGuarded(prepared.entry, call, RulesTurn::InTurn);
    } catch (const StoreError&) {
        return std::nullopt;  // it wrote
    }
    if (answer.IsFailure()) return ScriptError(answer.errorName, answer.errorMessage);
    // A stored text that differs from what the profile writes now is rewritten by the locked run, as any change.
    if (call.accountDeleted || ToJsonText(stored->profile) != stored->recordJson) return std::nullopt;
    tx->Commit();  // what it read is durable before it is shown
    for (const auto& work : call.afterCommit) work();
    return Answered(std::move(answer.result));
}

// The entry's work before the lock, found on what was committed and done once that read has ended; a fault in it
// only leaves the locked run without it. It holds no lock at all, so that the fights of many players are played at
// once.
std::any RunAhead(Store& store, const std::string& playerId, const Prepared& prepared, DateTime now) {
    if (!prepared.entry.ahead) return {};
    try {
        AheadWork work = prepared.entry.ahead(*store.BeginRead(), playerId, prepared.parameter, now);
        return work ? work() : std::any();
    } catch (const std::exception& fault) {
        Log::Warning("[Service] {} found nothing ahead for {}: {}", prepared.entry.name, playerId, fault.what());
        return {};
    }
}

Json RunOnce(Store& store, const std::string& playerId, const Json& request, const Prepared& prepared, DateTime now,
             const std::any& foundAhead, bool& answerKept) {
    const bool usesProfile = prepared.entry.usesProfile;
    std::optional<ParsedProfile> ahead;
    if (usesProfile) ahead = ParseStoredProfile(store, playerId);
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(playerId);
    if (!tx->FindAccount(playerId)) throw ServiceFailure(Errors::InvalidSessionTicket, "The account no longer exists");
    if (!prepared.requestId.empty()) {
        if (std::optional<StoredAnswer> seen = tx->FindAnswer(playerId, prepared.requestId)) {
            if (seen->requestHash == prepared.requestHash) {
                return Json::Parse(seen->answerJson).value_or(Json::Object());
            }
            return Answered(RefusalRecord(prepared.parameter, "invalid_request",
                                          "This request id was already used for another request"));
        }
    }
    ProfileRecord stored;
    const bool leavesStored = !usesProfile && tx->LoadProfile(playerId);
    PlayerProfile profile =
        leavesStored ? PlayerProfile{} : LoadProfileOrNew(*tx, playerId, now, stored, std::move(ahead));
    FunctionCall call{playerId, profile, *tx, prepared.parameter, request, now};
    call.ahead = foundAhead;
    call.provedLogin = prepared.provedLogin;
    call.address = prepared.address;
    const int64_t writesBefore = tx->WriteCount();
    FunctionAnswer answer =
        RunGuarded(prepared.entry, call, store.HasOneWriter() ? RulesTurn::HoldingTheWriter : RulesTurn::InTurn);
    if (answer.IsFailure()) return ScriptError(answer.errorName, answer.errorMessage);  // rolls back
    const bool refused = IsRefusal(answer.result) && tx->WriteCount() == writesBefore;
    Json body = Answered(std::move(answer.result));
    std::optional<std::string> written;
    if (!call.accountDeleted) {
        if (!leavesStored) written = SaveProfileIfChanged(*tx, playerId, profile, stored);
        // A refusal that changed nothing is not kept: the same request sent again is judged afresh, so that a
        // refusal never outlives its cause. (A new player's first profile is no change of the function's.)
        const bool changedNothing = refused && (!written || stored.recordJson.empty());
        if (!prepared.requestId.empty() && !changedNothing) {
            tx->SaveAnswer(playerId, prepared.requestId, {prepared.requestHash, body.Dump(), now.UnixMilliseconds()});
            call.answerKept = true;
        }
    }
    tx->Commit();
    for (const auto& work : call.afterCommit) work();
    answerKept = call.answerKept;
    KeepWrittenProfile(playerId, std::move(written), profile);
    return body;
}

}  // namespace

std::string FunctionNameOf(const Json& request) { return request["FunctionName"].AsString(); }

Json RunFunction(Store& store, const std::string& playerId, const Json& request, DateTime now, bool* answerKept,
                 const std::string& provedLogin, const std::string& address) {
    const std::string name = FunctionNameOf(request);
    if (!request.IsObject() || name.empty()) {
        throw ServiceFailure(Errors::InvalidParams, "FunctionName must be a text");
    }
    const Json& parameter = request["FunctionParameter"];
    if (parameter.HasValue() && !parameter.IsObject()) {
        throw ServiceFailure(Errors::InvalidParams, "FunctionParameter must be an object");
    }
    const FunctionEntry* entry = FunctionRegistry::Get().Find(name);
    if (!entry) return ScriptError("CloudScriptNotFound", "No function is named " + name);

    Prepared prepared{*entry, parameter, "", "", provedLogin, address};
    if (!entry->requestIdKey.empty()) {
        const Json& id = parameter[entry->requestIdKey];
        if ((id.HasValue() && !id.IsString()) || id.AsString().size() > kMaxRequestIdLength ||
            id.AsString().find('\0') != std::string::npos || (entry->requestIdRequired && id.AsString().empty())) {
            return Answered(RefusalRecord(parameter, "invalid_request", "The request needs a valid request id"));
        }
        prepared.requestId = id.AsString();
        prepared.requestHash = Sha256Hex(name + '\n' + parameter.Dump());
    }
    if (entry->runsBesideWriter) {
        if (std::optional<Json> answer = RunBesideWriter(store, playerId, request, prepared, now)) return *answer;
    }
    const std::any ahead = RunAhead(store, playerId, prepared, now);
    return RunAgainOnConflict(
        [&] {
            bool kept = false;
            Json answer = RunOnce(store, playerId, request, prepared, now, ahead, kept);
            if (answerKept) *answerKept = kept;
            return answer;
        },
        [&](const StoreConflict& conflict) {
            Log::Warning("[Service] {} met a conflict and runs again: {}", name, conflict.what());
        });
}

}  // namespace qv::service
