/*
 * Holds a fixed table of talent nodes and works out from a player profile what rank a hero has in
 * a node, whether one more may be bought, and what the ranks add to the hero's stats. Ranks live
 * in the profile's heroTalentLevels list; the class itself keeps nothing but the table. An offline
 * purchase runs CanUpgrade, takes the tokens, writes the rank through SetRank and then raises an
 * event. Reads go through GetRank, which settles duplicate and oversized entries, so code that
 * reads the list directly may see other values.
 */
#include "core/heroes/hero_talent_system.h"

#include "base/collections.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/heroes/faction_feature_gate.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"

namespace qv {

namespace {

using Talents = HeroTalentSystem;

constexpr const char* kIconFolder = "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/";
constexpr const char* HeartIcon = "Icon_ItemIcons/NoShadow/128/icon_heart.png";
constexpr const char* ShieldIcon = "Icon_PictoIcons/128/function_icon_shield.png";
constexpr const char* MagicShieldIcon = "Icon_PictoIcons/128/function_icon_shield_magic.png";
constexpr const char* SwordIcon = "Icon_ItemIcons/NoShadow/128/icon_equip_sword.png";
constexpr const char* SwordsIcon = "Icon_ItemIcons/NoShadow/128/icon_equip_swords.png";
constexpr const char* FlagSwordIcon = "Icon_ItemIcons/NoShadow/128/icon_flag_sword.png";
constexpr const char* BootsIcon = "IconMisc/IconSet_Equip_Boots.png";
constexpr const char* MagicIcon = "Icon_PictoIcons/128/function_icon_magic.png";
constexpr const char* StarIcon = "Icon_ItemIcons/NoShadow/128/icon_star.png";

// Rows must stay grouped by tree in the enum's order, six to a tree, because GetDefinitions cuts
// the table by position: the tree with value 1 gets rows 6 to 11. Bonuses are basis points per
// rank, so 75 means 0.75%, and the description beside them is plain text that has to be changed by
// hand along with them.
std::vector<HeroTalentNodeDefinition> BuildNodes() {
    using enum HeroTalentTree;
    // The numbers are HP, attack, defence and speed.
    std::vector<HeroTalentNodeDefinition> nodes = {
        {Defense, 0, "VITALITY", "+1% HP per rank", HeartIcon, 100, 0, 0, 0},
        {Defense, 1, "IRON SKIN", "+1% Defense per rank", ShieldIcon, 0, 0, 100, 0},
        {Defense, 2, "AEGIS", "+1% HP and Defense per rank", MagicShieldIcon, 100, 0, 100, 0},
        {Defense, 3, "BASTION", "+0.75% HP per rank", HeartIcon, 75, 0, 0, 0},
        {Defense, 4, "ADAMANT", "+0.75% Defense per rank", ShieldIcon, 0, 0, 75, 0},
        {Defense, 5, "ETERNAL GUARD", "+0.5% HP and Defense per rank", MagicShieldIcon, 50, 0, 50, 0},
        {Offense, 0, "BATTLE FURY", "+1% Attack per rank", SwordIcon, 0, 100, 0, 0},
        {Offense, 1, "RELENTLESS", "+1% Speed per rank", SwordsIcon, 0, 0, 0, 100},
        {Offense, 2, "EXECUTIONER", "+1% Attack and Speed per rank", FlagSwordIcon, 0, 100, 0, 100},
        {Offense, 3, "OVERPOWER", "+0.75% Attack per rank", SwordIcon, 0, 75, 0, 0},
        {Offense, 4, "QUICKENED EDGE", "+0.25% Speed per rank", SwordsIcon, 0, 0, 0, 25},
        {Offense, 5, "WAR ASCENDANT", "+0.5% Attack and +0.25% Speed per rank", FlagSwordIcon, 0, 50, 0, 25},
        {Utility, 0, "FLEET-FOOTED", "+1% Speed per rank", BootsIcon, 0, 0, 0, 100},
        {Utility, 1, "ENDURANCE", "+1% HP per rank", MagicIcon, 100, 0, 0, 0},
        {Utility, 2, "VETERAN INSTINCT", "+0.5% to all stats per rank", StarIcon, 50, 50, 50, 50},
        {Utility, 3, "SECOND WIND", "+0.75% HP per rank", HeartIcon, 75, 0, 0, 0},
        {Utility, 4, "BATTLE RHYTHM", "+0.25% Speed per rank", BootsIcon, 0, 0, 0, 25},
        {Utility, 5, "MASTER OF FATE", "+0.25% to all stats per rank", StarIcon, 25, 25, 25, 25},
    };
    // The rows hold paths relative to the icon folder. The prefix is added here, once, so a new
    // row must not carry it already.
    for (HeroTalentNodeDefinition& node : nodes) node.iconPath.insert(0, kIconFolder);
    return nodes;
}

// Ties a faction to its two currencies, each with an inventory key and a name for the screen. A
// faction without a row gets empty token keys, which CanUpgrade turns into a refusal.
struct FactionTokens {
    HeroFactionGroup group;
    const char* plainKey;
    const char* exaltedKey;
    const char* plainName;
    const char* exaltedName;
};

constexpr FactionTokens kTokens[] = {
    {HeroFactionGroup::Human, Talents::HumanTokenKey, Talents::HumanExaltedTokenKey, "Valor Mark",
     "Exalted Valor Mark"},
    {HeroFactionGroup::Elves, Talents::ElvesTokenKey, Talents::ElvesExaltedTokenKey, "Dawn Seed", "Exalted Dawn Seed"},
    {HeroFactionGroup::Undead, Talents::UndeadTokenKey, Talents::UndeadExaltedTokenKey, "Grave Oath",
     "Exalted Grave Oath"},
    {HeroFactionGroup::Dwarves, Talents::DwarvesTokenKey, Talents::DwarvesExaltedTokenKey, "Forge Ember",
     "Exalted Forge Ember"},
};

bool IsNode(int nodeIndex) { return nodeIndex >= 0 && nodeIndex < Talents::NodeCountPerTree; }

// Hero ids must match exactly, while the tree name may differ in case, so an entry saved as
// "Defense" still counts for "defense".
bool IsRankOf(const HeroTalentRank& entry, std::string_view heroId, HeroTalentTree tree, int nodeIndex) {
    return entry.talentNode == nodeIndex && entry.heroId == heroId &&
           EqualsIgnoreCase(entry.talentTree, Talents::TreeKey(tree));
}

// The rank that the node before nodeIndex must have reached. Nodes 1 and 4 open at rank 3 and the
// others at full rank, so nodes 1 to 5 ask for 3, 5, 5, 3 and 5.
int RankNeededBefore(int nodeIndex) { return nodeIndex == 1 || nodeIndex == 4 ? 3 : Talents::MaxRank; }

Talents::Verdict Refusal(std::string reason) { return {false, std::move(reason)}; }

}  // namespace

std::string HeroTalentNodeDefinition::Key() const { return fmt::format("{}|{}", Talents::TreeKey(tree), nodeIndex); }

// A value other than Defense and Offense comes out as "utility". CanUpgrade therefore looks up the
// definition, which fails for an undefined tree, before it touches any rank.
std::string HeroTalentSystem::TreeKey(HeroTalentTree tree) {
    if (tree == HeroTalentTree::Defense) return "defense";
    return tree == HeroTalentTree::Offense ? "offense" : "utility";
}

std::optional<HeroTalentTree> HeroTalentSystem::TryParseTree(std::string_view text) {
    return ParseEnum<HeroTalentTree>(Trim(text), Case::Ignore);
}

std::span<const HeroTalentNodeDefinition> HeroTalentSystem::Definitions() {
    // Built on the first call and kept until the program ends, so the spans and pointers handed
    // out from it stay valid.
    static const std::vector<HeroTalentNodeDefinition> nodes = BuildNodes();
    return nodes;
}

std::span<const HeroTalentNodeDefinition> HeroTalentSystem::GetDefinitions(HeroTalentTree tree) {
    // The check has to come before the cast, since an undefined value would put the offset outside
    // the table.
    if (!IsDefined(tree)) return {};
    return Definitions().subspan(static_cast<size_t>(tree) * NodeCountPerTree, NodeCountPerTree);
}

// Null for an undefined tree as well as for an index outside 0 to 5, so one call validates both.
const HeroTalentNodeDefinition* HeroTalentSystem::GetDefinition(HeroTalentTree tree, int nodeIndex) {
    const auto nodes = GetDefinitions(tree);
    return FindBy(nodes, &HeroTalentNodeDefinition::nodeIndex, nodeIndex);
}

std::string HeroTalentSystem::TokenKeyForFaction(HeroFactionGroup group) {
    const FactionTokens* tokens = FindBy(kTokens, &FactionTokens::group, group);
    return tokens ? tokens->plainKey : "";
}

std::string HeroTalentSystem::ExaltedTokenKeyForFaction(HeroFactionGroup group) {
    const FactionTokens* tokens = FindBy(kTokens, &FactionTokens::group, group);
    return tokens ? tokens->exaltedKey : "";
}

// An empty key means either a bad node index or a faction without tokens. CanUpgrade rules out the
// first beforehand and can read an empty key as the second.
std::string HeroTalentSystem::TokenKeyForHero(const HeroData& hero, int nodeIndex) {
    if (!IsNode(nodeIndex)) return {};
    const HeroFactionGroup group = hero.GetFactionGroup();
    return UsesExaltedToken(nodeIndex) ? ExaltedTokenKeyForFaction(group) : TokenKeyForFaction(group);
}

// Nodes 0 to 2 take plain tokens, nodes 3 to 5 exalted ones.
bool HeroTalentSystem::UsesExaltedToken(int nodeIndex) {
    return IsNode(nodeIndex) && nodeIndex >= CoreNodeCountPerTree;
}

// Zero stands for "no such rank", not for a free one, so a caller must rule out a full node first.
// At one token per rank, a whole tree takes 15 plain and 15 exalted tokens.
int HeroTalentSystem::TokenCostForRank(int nodeIndex, int nextRank) {
    return IsNode(nodeIndex) && nextRank >= 1 && nextRank <= MaxRank ? TokenCostPerRank : 0;
}

std::string HeroTalentSystem::TokenDisplayName(std::string_view tokenKey) {
    for (const FactionTokens& tokens : kTokens) {
        if (tokenKey == tokens.plainKey) return tokens.plainName;
        if (tokenKey == tokens.exaltedKey) return tokens.exaltedName;
    }
    return "Faction Token";
}

// Duplicate entries resolve to the highest, so ranks 2 and 4 for the same node count as 4. The
// result stays within 0 to 5 whatever number the profile holds.
int HeroTalentSystem::GetRank(const PlayerProfile& profile, std::string_view heroId, HeroTalentTree tree,
                              int nodeIndex) {
    if (heroId.empty() || !IsNode(nodeIndex)) return 0;
    int rank = 0;
    for (const HeroTalentRank& entry : profile.heroTalentLevels) {
        if (IsRankOf(entry, heroId, tree, nodeIndex)) rank = std::max(rank, entry.talentRank);
    }
    return std::min(rank, MaxRank);
}

// Leaves at most one entry for the node: a positive rank replaces or adds it, zero or less removes
// it. It can also lower a rank, and it checks neither tokens nor dependencies. As heroId is a
// copy, it may come from an entry that is erased here.
void HeroTalentSystem::SetRank(PlayerProfile& profile, std::string heroId, HeroTalentTree tree, int nodeIndex,
                               int rank) {
    if (heroId.empty() || !IsNode(nodeIndex)) return;
    const HeroTalentRank updated{heroId, TreeKey(tree), nodeIndex, std::min(rank, MaxRank)};
    std::vector<HeroTalentRank>& entries = profile.heroTalentLevels;

    // The last entry of the node keeps its place; any others go.
    bool pending = rank > 0;
    // Going backwards, an erase shifts only entries that were already visited.
    for (int i = Count(entries) - 1; i >= 0; --i) {
        if (!IsRankOf(entries[i], heroId, tree, nodeIndex)) continue;
        // True once at most: the first match takes the new rank and further matches are erased.
        // With rank 0 it starts out false, so all matches go.
        if (std::exchange(pending, false)) {
            entries[i] = updated;
        } else {
            entries.erase(entries.begin() + i);
        }
    }
    if (pending) entries.push_back(updated);
    // The version is only raised here, so a profile that already carries a higher one keeps it.
    if (rank > 0) profile.talentDataVersion = std::max(profile.talentDataVersion, DataVersion);
}

// Looks a single node back, since buying that node needed its own predecessor in turn. Node 5, for
// example, asks for rank 5 in node 4 and does not look at node 3.
bool HeroTalentSystem::DependencyMet(const PlayerProfile& profile, std::string_view heroId, HeroTalentTree tree,
                                     int nodeIndex) {
    return nodeIndex <= 0 || GetRank(profile, heroId, tree, nodeIndex - 1) >= RankNeededBefore(nodeIndex);
}

bool HeroTalentSystem::ProfileOwnsHero(const PlayerProfile& profile, std::string_view heroId) {
    return profile.FindOwnedHero(heroId) != nullptr;
}

// The first check that fails supplies the reason, so the order decides what the player reads when
// several things are missing.
HeroTalentSystem::Verdict HeroTalentSystem::CanUpgrade(const PlayerProfile& profile, const HeroData& hero,
                                                       HeroTalentTree tree, int nodeIndex) {
    if (!FactionFeatureGate::IsAvailableFor(profile)) return Refusal("Faction talents are unavailable right now.");
    if (!GetDefinition(tree, nodeIndex)) return Refusal("Talent is unavailable.");
    if (!ProfileOwnsHero(profile, hero.name)) return Refusal("Hero is not unlocked.");
    const std::string tokenKey = TokenKeyForHero(hero, nodeIndex);
    if (tokenKey.empty()) return Refusal("This hero has no faction campaign yet.");
    const int rank = GetRank(profile, hero.name, tree, nodeIndex);
    // Must precede the cost check: beyond rank 5 the cost is 0, which even an empty balance would
    // meet.
    if (rank >= MaxRank) return Refusal("Talent is at maximum rank.");
    if (!DependencyMet(profile, hero.name, tree, nodeIndex)) {
        return Refusal(RankNeededBefore(nodeIndex) == MaxRank ? "Max the previous talent first."
                                                              : "Reach rank 3 in the previous talent first.");
    }
    if (profile.GetItemCount(tokenKey) < TokenCostForRank(nodeIndex, rank + 1)) {
        return Refusal(fmt::format("Not enough {}.", TokenDisplayName(tokenKey)));
    }
    return {true};
}

// Runs the full check itself, so a caller need not ask CanUpgrade first.
HeroTalentSystem::Verdict HeroTalentSystem::TrySpendLocal(PlayerProfile& profile, const HeroData& hero,
                                                          HeroTalentTree tree, int nodeIndex) {
    if (Verdict verdict = CanUpgrade(profile, hero, tree, nodeIndex); !verdict) return verdict;
    const int nextRank = GetRank(profile, hero.name, tree, nodeIndex) + 1;
    // Tokens go before the rank is written, so a failed removal leaves the rank as it was.
    if (!profile.RemoveItem(TokenKeyForHero(hero, nodeIndex), TokenCostForRank(nodeIndex, nextRank))) {
        return Refusal("Token balance changed. Try again.");
    }
    SetRank(profile, hero.name, tree, nodeIndex, nextRank);
    // Raised once the rank is stored, so a handler that looks at the profile finds the new one.
    ProfileEvents::HeroUpgraded().Raise(profile, "talent_upgrade", 0, 1);
    return {true};
}

HeroTalentSystem::StatBonuses HeroTalentSystem::GetStatBonusesBasisPoints(const PlayerProfile& profile,
                                                                          std::string_view heroId) {
    StatBonuses bonuses;
    // The profile's own gate, not the signed-in player's: the service plays other players' fights from what they froze.
    if (!FactionFeatureGate::IsAvailableFor(profile)) return bonuses;
    // Vitality at 3, Iron Skin at 5 and Aegis at 2 give 3 x 100 + 2 x 100 = 500 HP (5%) and 5 x
    // 100 + 2 x 100 = 700 defence (7%). With all nodes full, HP comes to 2875.
    for (const HeroTalentNodeDefinition& node : Definitions()) {
        const int rank = GetRank(profile, heroId, node.tree, node.nodeIndex);
        bonuses.hp += rank * node.hpBonusBpPerRank;
        bonuses.attack += rank * node.attackBonusBpPerRank;
        bonuses.defense += rank * node.defenseBonusBpPerRank;
        bonuses.speed += rank * node.speedBonusBpPerRank;
    }
    return bonuses;
}

}  // namespace qv
