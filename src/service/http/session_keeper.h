// Session tickets: 32 bytes of the system's secure random source, handed out once as hexadecimal text and kept only
// as their SHA-256, with an expiry. A ticket that is unknown, expired or malformed answers InvalidSessionTicket.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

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
    // Forgets what it remembers of the player's tickets (a deleted account).
    void Forget(const std::string& playerId);
    // Ends the session whose ticket the `Authorization` header carries (a sign-out). Another service on the same
    // database stops taking it once it checks it again.
    void End(std::string_view authorization);

private:
    struct Known {
        std::string playerId;
        int64_t expiresMs = 0;
        int64_t checkedMs = 0;
    };

    Store& _store;
    std::mutex _mutex;
    std::unordered_map<std::string, Known> _known;  // by ticket hash
};

}  // namespace qv::service
