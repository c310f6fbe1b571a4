// Buys one rank of a faction talent. Online the request is journalled before it is sent, and one that an earlier run
// left unconfirmed is finished in place of the new one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/game_services.h"
#include "core/enums.h"
#include "economy/durable_pending_economy.h"

namespace qv {

struct HeroData;
struct TrustedUpgradeRequest;
struct TrustedUpgradeResult;

namespace TalentUpgrade {

inline constexpr const char* TalentEconomyFlow = "faction_talent";
inline constexpr const char* TalentEconomyAction = "upgrade";

struct Order {
    AccountFence account;
    const HeroData* hero = nullptr;
    HeroTalentTree tree = HeroTalentTree::Defense;
    int node = 0;
    std::optional<DurablePendingEconomy::Entry> parked = {};
    // Asked when the answer comes: whether the player is looking at that hero's talents.
    std::function<bool(const std::string& heroId)> isHeroOnScreen = {};
};

// Nothing when the upgrade is refused; the player has then been told why.
std::optional<Order> Prepare(const HeroData& hero, HeroTalentTree tree, int node);
// Tells the player how it ended, and never fails.
Task<> RunAsync(Order order);
// The request's tree, when it is a well-formed talent upgrade that belongs to the entry.
std::optional<HeroTalentTree> IsValidDurableTalentRequest(const DurablePendingEconomy::Entry& entry,
                                                          const TrustedUpgradeRequest& request);
// A request sent again from the journal that the server refused for good was never made, though the player was told
// that it was being confirmed: says so and why, and answers whether it did. A rank that the server already holds was
// made, and says nothing.
bool TellIfReplayRefused(const TrustedUpgradeRequest& request, const TrustedUpgradeResult& result);

}  // namespace TalentUpgrade
}  // namespace qv
