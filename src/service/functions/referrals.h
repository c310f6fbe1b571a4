// What of the referral program outlives a player: nothing of a deleted player's own, and no place on a friend's board.
#pragma once

#include <string>

namespace qv::service {

class Transaction;

// Frees the player's invite codes and takes the player off the board of whoever invited them; the rows keyed by the
// player's id go with the account's other rows.
void ForgetReferralsOf(Transaction& store, const std::string& playerId);

}  // namespace qv::service
