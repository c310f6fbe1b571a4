// DeleteMyAccount: removes the caller's account and everything that is only its own, at once and for good. The answer
// carries a receipt, which the game requires before it wipes the device; the receipt is kept in the shared table
// "account_deletions" (receipt to the time of deletion, never the player id), so that support can confirm one.
#include "service/functions/function.h"
#include "service/functions/trusted_snapshot.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

FunctionAnswer DeleteMyAccount(FunctionCall& call) {
    const std::string receipt = "deletion-" + NewOpaqueId();
    call.store.DeleteAccount(call.playerId);
    call.store.SaveRow("account_deletions", {receipt, Json::Object({{"deletedUtc", call.now.ToIso()}}).Dump()});
    call.accountDeleted = true;
    return FunctionAnswer::Result(Json::Object({{"success", true}, {"jobReceiptId", receipt}}));
}

const FunctionRegistration registration{Read("DeleteMyAccount", DeleteMyAccount)};

}  // namespace
}  // namespace qv::service
