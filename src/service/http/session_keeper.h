// Session tickets: 32 bytes of the system's secure random source, handed out once as hexadecimal text and kept only
// as their SHA-256, with an expiry. A ticket that is unknown, expired or malformed answers InvalidSessionTicket, and an
// expired one is deleted as it is refused, so that no clock behind the one that refused it takes it again.
//
// Every call reads its ticket's row from the store, and no service keeps a ticket in memory: a session that a
// sign-out, a password's reset or the account's deletion ended refuses the next call on every service that shares
// the store as soon as the ending is answered.
#pragma once

#include <string>
#include <string_view>

#include "base/date_time.h"

namespace qv::service {

class Store;
class Transaction;

class SessionKeeper {
public:
    static constexpr int64_t kLifetimeMs = 24LL * 60 * 60 * 1000;

    explicit SessionKeeper(Store& store) : _store(store) {}

    // A new ticket for the player, written in the transaction (valid once it commits).
    std::string Open(Transaction& tx, const std::string& playerId, DateTime now);
    // The player whose ticket the `Authorization` header carries. Throws ServiceFailure: NotAuthenticated without a
    // ticket, InvalidSessionTicket for a ticket that is not a live one.
    std::string PlayerOf(std::string_view authorization, DateTime now);
    // Ends the session whose ticket the `Authorization` header carries (a sign-out).
    void End(std::string_view authorization);

private:
    void Delete(const std::string& ticketHash);

    Store& _store;
};

}  // namespace qv::service
