#include "service/functions/claim_replay.h"

#include "base/hash.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

constexpr const char* kTable = "granted_claims";

std::string KeyOf(const FunctionCall& call) { return call.playerId + "\n" + call.parameter["requestId"].AsString(); }

std::string BodyHashOf(const FunctionCall& call) {
    return Sha256Hex(call.request["FunctionName"].AsString() + '\n' + call.parameter.Dump());
}

}  // namespace

std::optional<Json> ReplayedClaim(const FunctionCall& call) {
    if (call.parameter["requestId"].AsString().empty()) return std::nullopt;
    const std::optional<std::string> row = call.store.FindRow(kTable, KeyOf(call));
    const std::optional<Json> kept = row ? Json::Parse(*row) : std::nullopt;
    if (!kept) return std::nullopt;
    if ((*kept)["body"].AsString() != BodyHashOf(call))
        return RefusalRecord(call.parameter, "invalid_request", "This request id was already used for another request");
    Json answer = (*kept)["answer"];
    answer.Set("alreadyProcessed", true);
    return answer;
}

void KeepGrantedClaim(FunctionCall& call, const Json& answer) {
    const Json kept = Json::Object({{"body", BodyHashOf(call)}, {"answer", answer}});
    call.store.SaveRow(kTable, {KeyOf(call), kept.Dump()});
}

}  // namespace qv::service
