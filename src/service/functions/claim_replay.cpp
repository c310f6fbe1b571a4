#include "service/functions/claim_replay.h"

#include "base/hash.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

// Claims granted before they were kept beside the frame's answers.
constexpr const char* kLegacyTable = "granted_claims";

// Among the answers that the frame keeps under request ids, so that the same retention forgets them.
std::string AnswerKeyOf(const FunctionCall& call) { return "claim:" + call.parameter["requestId"].AsString(); }
std::string LegacyKeyOf(const FunctionCall& call) {
    return call.playerId + "\n" + call.parameter["requestId"].AsString();
}

std::string BodyHashOf(const FunctionCall& call) {
    return Sha256Hex(call.request["FunctionName"].AsString() + '\n' + call.parameter.Dump());
}

// The body's hash and the answer of a granted claim, or nothing.
std::optional<std::pair<std::string, Json>> KeptClaim(const FunctionCall& call) {
    if (const std::optional<StoredAnswer> kept = call.store.FindAnswer(call.playerId, AnswerKeyOf(call))) {
        if (std::optional<Json> answer = Json::Parse(kept->answerJson)) return std::pair(kept->requestHash, *answer);
        return std::nullopt;
    }
    const std::optional<std::string> row = call.store.FindRow(kLegacyTable, LegacyKeyOf(call));
    const std::optional<Json> kept = row ? Json::Parse(*row) : std::nullopt;
    if (!kept) return std::nullopt;
    return std::pair((*kept)["body"].AsString(), (*kept)["answer"]);
}

}  // namespace

std::optional<Json> ReplayedClaim(const FunctionCall& call) {
    if (call.parameter["requestId"].AsString().empty()) return std::nullopt;
    std::optional<std::pair<std::string, Json>> kept = KeptClaim(call);
    if (!kept) return std::nullopt;
    if (kept->first != BodyHashOf(call))
        return RefusalRecord(call.parameter, "invalid_request", "This request id was already used for another request");
    Json answer = std::move(kept->second);
    answer.Set("alreadyProcessed", true);
    return answer;
}

void KeepGrantedClaim(FunctionCall& call, const Json& answer) {
    call.store.SaveAnswer(call.playerId, AnswerKeyOf(call),
                          {BodyHashOf(call), answer.Dump(), call.now.UnixMilliseconds()});
    call.answerKept = true;
}

}  // namespace qv::service
