/*
 * Issues, checks and ends session tickets, with the store's session rows as the only state between
 * calls. Open writes a row under the hash of the ticket's text in the caller's own transaction.
 * PlayerOf and End cut that text out of the header and hash it the same way to reach the row, so
 * all three must agree on what is hashed.
 */
#include "service/http/session_keeper.h"

#include <algorithm>
#include <array>

#include "base/hash.h"
#include "service/service_error.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr size_t kTicketBytes = 32;
constexpr std::string_view kScheme = "Bearer ";

// Lower case only: the lookup hashes the text and not the bytes it spells, so the same ticket in
// capitals would hash to another key.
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
    // The key covers the 64 characters handed out, not the 32 raw bytes. The expiry is set here
    // once, and PlayerOf never moves it forward.
    tx.InsertSession(Sha256Hex(ticket), {playerId, now.UnixMilliseconds() + kLifetimeMs});
    return ticket;
}

std::string SessionKeeper::PlayerOf(std::string_view authorization, DateTime now) {
    if (authorization.empty()) throw ServiceFailure(Errors::NotAuthenticated, "Sign in first");
    if (!authorization.starts_with(kScheme) || !IsTicketText(authorization.substr(kScheme.size()))) {
        throw ServiceFailure(Errors::InvalidSessionTicket, "The session ticket is not valid");
    }
    const std::string hash = Sha256Hex(authorization.substr(kScheme.size()));
    const std::optional<SessionRecord> session = _store.FindSession(hash);
    if (!session) throw ServiceFailure(Errors::InvalidSessionTicket, "The session ticket is not valid");
    // The expiry moment itself is already too late: a ticket opened at T is refused from T +
    // 86,400,000 ms on.
    if (session->expiresMs <= now.UnixMilliseconds()) {
        // Refused once for good: a clock set back, or a service whose clock lags, finds no ticket to take again.
        Delete(hash);
        throw ServiceFailure(Errors::InvalidSessionTicket, "The session ticket is not valid");
    }
    return session->playerId;
}

void SessionKeeper::End(std::string_view authorization) {
    // A header of another scheme is ignored without an error, and the text after the scheme is not
    // checked for its shape as in PlayerOf.
    if (authorization.starts_with(kScheme)) Delete(Sha256Hex(authorization.substr(kScheme.size())));
}

// Commits in a transaction of its own, so the row's removal is already settled when PlayerOf
// throws its refusal.
void SessionKeeper::Delete(const std::string& ticketHash) {
    std::unique_ptr<Transaction> tx = _store.Begin();
    tx->DeleteSession(ticketHash);
    tx->Commit();
}

}  // namespace qv::service
