// AcceptUgcTerms: the player accepts the community rules of one version before publishing chat messages, guilds or
// announcements. The acceptance is kept per player in the shared table "ugc_terms", which the chat asks.
#include "service/functions/ugc_terms.h"

#include "guild/rules/chat_rules.h"
#include "service/functions/function.h"
#include "service/store/store.h"

namespace qv::service {

bool AcceptedCurrentTerms(Transaction& store, const std::string& playerId) {
    return store.FindRow("ugc_terms", playerId) == ChatRules::kTermsVersion;
}

namespace {

constexpr size_t kMaxVersionLength = 32;

FunctionAnswer AcceptUgcTerms(FunctionCall& call) {
    const std::string& version = call.parameter["version"].AsString();
    const bool plain = std::all_of(version.begin(), version.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
    });
    if (version.empty() || version.size() > kMaxVersionLength || !plain) {
        return FunctionAnswer::Result(Json::Object({{"ok", false}, {"errorCode", "invalid_request"}}));
    }
    call.store.SaveRow("ugc_terms", {call.playerId, version});
    return FunctionAnswer::Result(Json::Object({{"ok", true}, {"version", version}}));
}

const FunctionRegistration registration{Read("AcceptUgcTerms", AcceptUgcTerms)};

}  // namespace
}  // namespace qv::service
