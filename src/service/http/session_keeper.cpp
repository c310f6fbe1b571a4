#include "service/http/session_keeper.h"

#include <array>

#include "base/hash.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kTicketBytes = 32;
// A remembered ticket is read from the store again after this long, so that a ticket deleted by another service on
// the same database stops working soon.
constexpr int64_t kRecheckMs = 30'000;
constexpr size_t kMaxRemembered = 200'000;
constexpr std::string_view kScheme = "Bearer ";

bool IsTicketText(std::string_view text) {
    return text.size() == kTicketBytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string SessionKeeper::Open(Transaction& tx, const std::string& playerId, DateTime now) {
    std::array<uint8_t, kTicketBytes> bytes{};
    FillSecureRandom(bytes);
    const std::string ticket = ToHex(bytes);
    tx.InsertSession(Sha256Hex(ticket), {playerId, now.UnixMilliseconds() + kLifetimeMs});
    return ticket;
}

std::string SessionKeeper::PlayerOf(std::string_view authorization, DateTime now) {
    if (authorization.empty()) throw ServiceFailure(Errors::NotAuthenticated, "Sign in first");
    if (!authorization.starts_with(kScheme) || !IsTicketText(authorization.substr(kScheme.size()))) {
        throw ServiceFailure(Errors::InvalidSessionTicket, "The session ticket is not valid");
    }
    const std::string hash = Sha256Hex(authorization.substr(kScheme.size()));
    const int64_t nowMs = now.UnixMilliseconds();
    {
        std::lock_guard lock(_mutex);
        const auto found = _known.find(hash);
        if (found != _known.end() && found->second.expiresMs > nowMs && nowMs - found->second.checkedMs < kRecheckMs) {
            return found->second.playerId;
        }
    }
    const std::optional<SessionRecord> session = _store.BeginRead()->FindSession(hash);
    if (!session || session->expiresMs <= nowMs) {
        std::lock_guard lock(_mutex);
        _known.erase(hash);
        throw ServiceFailure(Errors::InvalidSessionTicket, "The session ticket is not valid");
    }
    std::lock_guard lock(_mutex);
    if (_known.size() >= kMaxRemembered) _known.clear();
    _known[hash] = {session->playerId, session->expiresMs, nowMs};
    return session->playerId;
}

void SessionKeeper::End(std::string_view authorization) {
    if (!authorization.starts_with(kScheme)) return;
    const std::string hash = Sha256Hex(authorization.substr(kScheme.size()));
    std::unique_ptr<Transaction> tx = _store.Begin();
    tx->DeleteSession(hash);
    tx->Commit();
    std::lock_guard lock(_mutex);
    _known.erase(hash);
}

void SessionKeeper::Forget(const std::string& playerId) {
    std::lock_guard lock(_mutex);
    std::erase_if(_known, [&](const auto& entry) { return entry.second.playerId == playerId; });
}

}  // namespace qv::service
