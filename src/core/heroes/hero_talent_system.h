// Faction talents: three trees of six nodes per hero, whose ranks are bought with faction tokens and give lasting
// stat bonuses.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include "core/enums.h"

namespace qv {

struct HeroData;
struct PlayerProfile;

struct HeroTalentNodeDefinition {
    HeroTalentTree tree = HeroTalentTree::Defense;
    int nodeIndex = 0;
    std::string name;
    std::string description;
    std::string iconPath;
    int hpBonusBpPerRank = 0;
    int attackBonusBpPerRank = 0;
    int defenseBonusBpPerRank = 0;
    int speedBonusBpPerRank = 0;

    std::string Key() const;
};

class HeroTalentSystem {
public:
    static constexpr int NodeCountPerTree = 6;
    static constexpr int CoreNodeCountPerTree = 3;
    static constexpr int MaxRank = 5;
    static constexpr int TokenCostPerRank = 1;
    static constexpr int DataVersion = 1;
    static constexpr int ContentVersion = 2;

    static constexpr const char* HumanTokenKey = "FactionTokenValorMark";
    static constexpr const char* ElvesTokenKey = "FactionTokenDawnSeed";
    static constexpr const char* UndeadTokenKey = "FactionTokenGraveOath";
    static constexpr const char* DwarvesTokenKey = "FactionTokenForgeEmber";
    static constexpr const char* HumanExaltedTokenKey = "FactionTokenExaltedValorMark";
    static constexpr const char* ElvesExaltedTokenKey = "FactionTokenExaltedDawnSeed";
    static constexpr const char* UndeadExaltedTokenKey = "FactionTokenExaltedGraveOath";
    static constexpr const char* DwarvesExaltedTokenKey = "FactionTokenExaltedForgeEmber";

    struct Verdict {
        bool success = false;
        std::string reason;  // for the player; empty on success

        explicit operator bool() const { return success; }
    };

    // In basis points.
    struct StatBonuses {
        int hp = 0;
        int attack = 0;
        int defense = 0;
        int speed = 0;
    };

    // The form in which the profile and requests name a tree.
    static std::string TreeKey(HeroTalentTree tree);
    static std::optional<HeroTalentTree> TryParseTree(std::string_view text);
    static std::span<const HeroTalentNodeDefinition> Definitions();
    static std::span<const HeroTalentNodeDefinition> GetDefinitions(HeroTalentTree tree);
    static const HeroTalentNodeDefinition* GetDefinition(HeroTalentTree tree, int nodeIndex);

    // Empty for a faction that has no campaign, and so no talents.
    static std::string TokenKeyForFaction(HeroFactionGroup group);
    static std::string ExaltedTokenKeyForFaction(HeroFactionGroup group);
    static std::string TokenKeyForHero(const HeroData& hero, int nodeIndex = 0);
    static bool UsesExaltedToken(int nodeIndex);
    static int TokenCostForRank(int nodeIndex, int nextRank);
    static std::string TokenDisplayName(std::string_view tokenKey);

    static int GetRank(const PlayerProfile& profile, std::string_view heroId, HeroTalentTree tree, int nodeIndex);
    static void SetRank(PlayerProfile& profile, std::string heroId, HeroTalentTree tree, int nodeIndex, int rank);
    static bool DependencyMet(const PlayerProfile& profile, std::string_view heroId, HeroTalentTree tree,
                              int nodeIndex);
    static bool ProfileOwnsHero(const PlayerProfile& profile, std::string_view heroId);
    static Verdict CanUpgrade(const PlayerProfile& profile, const HeroData& hero, HeroTalentTree tree, int nodeIndex);
    // The offline upgrade by one rank. Saving is up to the caller.
    static Verdict TrySpendLocal(PlayerProfile& profile, const HeroData& hero, HeroTalentTree tree, int nodeIndex);

    // All zero while faction features are closed.
    static StatBonuses GetStatBonusesBasisPoints(const PlayerProfile& profile, std::string_view heroId);
};

}  // namespace qv
