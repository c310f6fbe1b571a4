/*
 * Checks that the balances reported for one upgrade agree with the local profile, from which later
 * queued upgrades have already reserved their costs. Those reservations are subtracted from the
 * server's numbers first: 1000 final gold with 300 reserved behind the head must match 700 in the
 * profile. One mismatch fails the whole check.
 */
#include <algorithm>
#include <set>

#include "core/profile/player_profile.h"
#include "economy/upgrade_queue.h"

namespace qv::OptimisticUpgradeCoordinator {
namespace {

// The transactions behind the head that work on its profile.
std::vector<const UpgradeTransaction*> TailOf(const UpgradeTransaction& head) {
    std::vector<const UpgradeTransaction*> tail;
    const std::vector<TransactionPtr>& pending = State().Pending;
    // Index 0 is the head's own place, so its reservation is not counted in the tail.
    for (size_t i = 1; i < pending.size(); ++i) {
        if (pending[i]->Profile() == head.Profile()) tail.push_back(pending[i].get());
    }
    return tail;
}

}  // namespace

bool MatchesProjectedBalances(const UpgradeTransaction& head, const TrustedUpgradeResult& result) {
    const std::vector<TransactionPtr>& pending = State().Pending;
    const auto inQueue = std::find_if(pending.begin(), pending.end(),
                                      [&](const TransactionPtr& queued) { return queued.get() == &head; });
    if (!head.Profile() || inQueue == pending.end()) return false;
    const PlayerProfile& profile = *head.Profile();
    const std::vector<const UpgradeTransaction*> tail = TailOf(head);

    int64_t tailGold = 0;
    for (const UpgradeTransaction* later : tail) tailGold += later->GoldReserved();
    // Negative final gold passes as "not reported", but not if the head itself reserved gold.
    if (result.finalGold < 0) {
        if (head.GoldReserved() >= 1) return false;
    } else if (result.finalGold - tailGold < 0 || result.finalGold - tailGold != profile.gold) {
        return false;
    }

    std::set<std::string, std::less<>> reported;
    for (const TrustedItemBalance& item : result.itemBalances) {
        // An item without a key or listed twice makes the answer unusable.
        if (item.itemKey.empty() || !reported.insert(item.itemKey).second) return false;
        int tailItems = 0;
        for (const UpgradeTransaction* later : tail) tailItems += later->GetReservedItem(item.itemKey);
        const int expected = item.balance - tailItems;
        if (expected < 0 || expected != profile.GetItemCount(item.itemKey)) return false;
    }
    // Each item that the head reserved must appear in the answer.
    for (const std::string& key : head.ReservedItemKeys()) {
        if (head.GetReservedItem(key) > 0 && !reported.contains(key)) return false;
    }
    return true;
}

}  // namespace qv::OptimisticUpgradeCoordinator
