/*
 * Looks the account up through the caller's transaction and subtracts its creation time from the
 * time the caller passes in.
 */
#include "service/functions/account_age.h"

#include "service/store/store.h"

namespace qv::service {

double AccountAgeDays(Transaction& store, const std::string& playerId, DateTime now) {
    const auto account = store.FindAccount(playerId);
    if (!account || account->createdMs <= 0) return 0;
    return (now - DateTime::FromUnixMilliseconds(account->createdMs)).TotalDays();
}

}  // namespace qv::service
