/*
 * Answers three calls: a read of the title's texts, the storing of a player event, and the
 * service's clock. An event passes its checks on name, body and size before a transaction begins;
 * the account lookup, the hourly count and the append then share that one transaction.
 */
#include <array>

#include "base/hash.h"
#include "service/data/data_operations.h"
#include "service/data/title_data.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kMaxEventNameLength = 64;

// Compares against ASCII ranges, so the locale has no say: "boss_2" passes, while "boss-2", an
// accented letter and an empty name do not.
bool IsEventName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
}

}  // namespace

Json GetTitleData(OperationCall& call) {
    const Json& keys = call.body["Keys"];
    if (keys.HasValue() && !keys.IsArray()) throw ServiceFailure(Errors::InvalidParams, "Keys must be a list");
    Json data = Json::Object();
    for (const auto& [key, value] : call.service.titleData.Values()) {
        // No Keys and an empty list both mean all the texts. A key that the title data lacks is
        // left out of the answer without an error.
        const bool wanted = !keys.HasValue() || keys.Size() == 0 ||
                            std::any_of(keys.Items().begin(), keys.Items().end(),
                                        [&](const Json& item) { return item.AsString() == key; });
        if (wanted) data.Set(key, value);
    }
    return Json::Object({{"Data", std::move(data)}});
}

Json WritePlayerEvent(OperationCall& call) {
    const std::string name = TextField(call.body, "EventName", kMaxEventNameLength);
    if (!IsEventName(name)) throw ServiceFailure(Errors::InvalidParams, "EventName must be letters, digits and _");
    const Json& body = call.body["Body"];
    if (body.HasValue() && !body.IsObject()) throw ServiceFailure(Errors::InvalidParams, "Body must be an object");
    // The limit applies to the body as dumped again, which is also the text that is stored, not to
    // the bytes as they were sent.
    std::string text = body.HasValue() ? body.Dump() : "{}";
    if (text.size() > EventLimits::kMaxBodyBytes) {
        throw ServiceFailure(Errors::InvalidParams, "An event's body is at most 8 KiB");
    }
    const int64_t nowMs = call.now.UnixMilliseconds();
    // The player's lock makes the count and the append one step: two events of one account, on any services, never
    // both find room for one. An event in flight while the account is deleted is stored before the deletion takes the
    // account's events, or finds the account gone.
    std::unique_ptr<Transaction> tx = call.service.store.BeginForPlayer(call.playerId);
    if (!tx->FindAccount(call.playerId))
        throw ServiceFailure(Errors::InvalidSessionTicket, "The account no longer exists");
    // The hour slides with the call's clock: with 499 events in it one more is stored, with 500
    // the call is refused.
    if (tx->CountPlayerEvents(call.playerId, nowMs - EventLimits::kAccountWindow.TotalMilliseconds()) >=
        EventLimits::kPerAccountInWindow) {
        throw ServiceFailure(Errors::RateLimited, "This account has sent too many events; try again later");
    }
    tx->AppendPlayerEvent({call.playerId, name, std::move(text), nowMs});
    tx->Commit();
    std::array<uint8_t, 12> id{};
    FillSecureRandom(id);
    return Json::Object({{"EventId", ToHex(id)}});
}

Json GetTime(OperationCall& call) { return Json::Object({{"Time", call.now.ToIso()}}); }

}  // namespace qv::service
