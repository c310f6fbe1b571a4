// Opens a chest on the server. The request is journalled before it is sent and repeated under the same id until it has
// a final answer; meanwhile no other chest opens. The server grants the drops: they are handed back only to be shown.
#pragma once

#include <memory>
#include <string>

#include "engine/async/task.h"
#include "shop/chest_drops.h"

namespace qv {

// The open that must be repeated; both empty when there is none.
struct PendingChestOpen {
    std::string requestId;
    std::string chestKey;
};

// A failure is a fault whose message is for the player.
namespace TrustedChestOpener {

// For a chest from the inventory.
Task<ChestDrops> Open(const ItemData* chest, std::string source);
// For a chest that was just bought; the shop holds its own pending open.
Task<ChestDrops> OpenPurchased(const ItemData* chest, int priceGems, std::shared_ptr<PendingChestOpen> pending);
void ClearPending();

}  // namespace TrustedChestOpener
}  // namespace qv
