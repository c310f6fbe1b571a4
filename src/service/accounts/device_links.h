// Which of an account's devices may still sign in by their custom id. A password's reset cuts every device linked
// before it: one may be a thief's, linked while the old password was known, and the service cannot tell it from the
// player's own. A cut device is not made a new guest either: it is refused until it signs in with the address and the
// new password and links itself again, which a protected account allows only with its password. Kept in rows of the
// player's ("device_links"), which go with the account.
#pragma once

#include <string>

namespace qv::service {

class Transaction;

inline constexpr const char* kDeviceLinks = "device_links";

// Cuts every device linked to the account so far, in the caller's transaction.
void CutDeviceLinks(Transaction& tx, const std::string& playerId);
// Notes that the device of `customId` was linked with the account's current password, so that it outlives no reset
// but the next.
void NoteProvedDeviceLink(Transaction& tx, const std::string& playerId, const std::string& customId);
// Whether the device of `customId`, bound to the account, was linked before the account's last reset and has not
// proved the password since.
bool IsDeviceLinkCut(Transaction& tx, const std::string& playerId, const std::string& customId);

}  // namespace qv::service
