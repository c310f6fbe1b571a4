// The chests' loot tables: rolling them, granting the drops, and naming them on screen. A loot key is "Gold", "Gems",
// an inventory key, or "HeroShard:" followed by a hero's display name or by a rarity (for a random hero).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/enums.h"

namespace qv {

struct HeroData;
struct PlayerProfile;
struct ServerLootDrop;

class ChestLootRoller {
public:
    static constexpr std::string_view HeroShardPrefix = "HeroShard:";

    struct LootEntry {
        std::string key;
        int minAmount = 0;
        int maxAmount = 0;
        float chance = 1;

        bool IsGold() const { return key == "Gold"; }
        bool IsGems() const { return key == "Gems"; }
    };

    struct LootDrop {
        std::string key;  // empty for rolled gold and gems
        int amount = 0;
        bool isGold = false;
        bool isGems = false;

        static LootDrop Gold(int amount) { return {{}, amount, true, false}; }
        static LootDrop Gems(int amount) { return {{}, amount, false, true}; }
    };

    static std::vector<LootEntry> GetLootTable(std::string_view chestName);
    // Shard drops come out with their hero named.
    static std::vector<LootDrop> Roll(std::string_view chestName);
    static void Grant(PlayerProfile& profile, const std::vector<LootDrop>& drops);
    static std::vector<LootDrop> FromServerDrops(const std::vector<ServerLootDrop>& drops);

    static std::string FriendlyName(std::string_view key);
    // The name of a material, tome or relic shard by its key; null for any other key.
    static const char* MaterialName(std::string_view key);
    static bool IsHeroShardKey(std::string_view key);
    static std::string HeroShardKey(Rarity rarity);
    static std::string HeroShardKey(std::string_view heroName);
    // Only a random-hero key has one.
    static std::optional<Rarity> TryGetHeroShardRarity(std::string_view key);
    static std::string HeroShardOddsDisclosure(std::string_view key);
    static Rarity RarityForHeroShardKey(std::string_view key);
    static const HeroData* PreviewHeroForShardKey(std::string_view key);
    static const HeroData* FindHeroByName(std::string_view name);
};

}  // namespace qv
