/*
 * Holds the fixed contents of the supply drop, pays drops into a profile, checks drops and ids,
 * and words the result for the player. Grant is lenient and skips a drop it cannot pay, while
 * TryCloneDeterministicDrops rejects the whole list at the first drop that IsDeterministicDrop
 * refuses. Grant records no claim, so calling it twice pays twice; the caller must keep the drop
 * to one collection.
 */
#include "progression/rules/comeback_supply_drop.h"

#include <algorithm>

#include "base/format.h"
#include "base/strings.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"

namespace qv::ComebackSupplyDrop {
namespace {

bool IsIdCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

bool IsPlainText(std::string_view text, size_t least, size_t most) {
    // Sizes are in bytes, and any non-ASCII byte fails the character test.
    return text.size() >= least && text.size() <= most && std::ranges::all_of(text, IsIdCharacter);
}

}  // namespace

std::vector<ServerLootDrop> Drops() {
    return {{.key = "Gold", .amount = 1'500, .isGold = true},
            {.key = "Gems", .amount = 30, .isGems = true},
            {.key = "UpgradeIronOre", .amount = 10}};
}

void Grant(PlayerProfile& profile, const std::vector<ServerLootDrop>& drops) {
    for (const ServerLootDrop& drop : drops) {
        if (drop.amount < 1) continue;
        // Gold is tested first, so a drop flagged as both gold and gems pays gold only.
        if (drop.isGold) {
            profile.gold += drop.amount;
        } else if (drop.isGems) {
            profile.gems += drop.amount;
        } else if (!drop.isEnergy && !drop.key.empty()) {
            profile.AddItem(drop.key, drop.amount);
        }
    }
}

bool IsDeterministicDrop(const ServerLootDrop& drop) {
    if (drop.amount < 1 || drop.isEnergy) return false;
    // The flag and the key must agree, and a drop with both flags is refused.
    if (drop.isGold) return !drop.isGems && drop.key == "Gold";
    if (drop.isGems) return drop.key == "Gems";
    // "Gold" or "Gems" without its flag is refused, because Grant would add it to the inventory as
    // an item.
    return !drop.key.empty() && drop.key.size() <= 80 && drop.key != "Gold" && drop.key != "Gems";
}

bool TryCloneDeterministicDrops(const std::vector<ServerLootDrop>* source, std::vector<ServerLootDrop>& clone) {
    // Clearing comes first, so old contents are gone even when the source is refused. The source
    // must not be the same vector as the clone, or it would be emptied here.
    clone.clear();
    if (!source || source->empty() || source->size() > 16) return false;
    for (const ServerLootDrop& drop : *source) {
        if (!IsDeterministicDrop(drop)) return false;
        // Copies just the checked fields; any others keep their defaults.
        clone.push_back({.key = drop.key, .amount = drop.amount, .isGold = drop.isGold, .isGems = drop.isGems});
    }
    return true;
}

bool IsValidRequestId(std::string_view id) { return IsPlainText(id, 16, 64); }
bool IsSafeRewardPolicyId(std::string_view id) { return IsPlainText(id, 1, 80); }

std::string SummarizeDrops(const std::vector<ServerLootDrop>& drops) {
    std::vector<std::string> parts;
    for (const ServerLootDrop& drop : drops) {
        if (drop.amount <= 0) continue;
        const std::string name = drop.isGold ? "Gold" : drop.isGems ? "Gems" : ChestLootRoller::FriendlyName(drop.key);
        parts.push_back(Grouped(drop.amount) + " " + name);
    }
    return parts.empty() ? "Supply drop collected!" : "Supply drop: " + Join(parts, ", ");
}

std::string RemainingText(int seconds) {
    if (seconds < 1) return {};
    // 3,725 seconds split into 1, 2 and 5, shown as "1:02:05".
    const int hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    if (hours > 0) return fmt::format("{}:{:02}:{:02}", hours, minutes, rest);
    return fmt::format("{}:{:02}", minutes, rest);
}

}  // namespace qv::ComebackSupplyDrop
