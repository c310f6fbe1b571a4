// Whether a player accepted the community rules of the current version, which the service asks before it publishes
// anything that player wrote for others to see: a chat message, a new guild, an announcement.
#pragma once

#include <string>

namespace qv::service {

class Transaction;

bool AcceptedCurrentTerms(Transaction& store, const std::string& playerId);

}  // namespace qv::service
