/*
 * Turns a battle's rewards into lines for the result row. BuildRewardLines writes gold and
 * experience itself, then passes each drop to a Haul, which tells its kind from the wording of its
 * name and adds it to a running total. Only when all drops are in does AppendLines write the
 * totals, so the order of the boxes is fixed by kind and not by the order of the drops.
 * FactionProgressLine stands apart and words the way to the next faction token.
 */
#include "battle/scene/result/reward_lines.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/stage_reward_calculator.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "engine/render/text/text_layout.h"

namespace qv {
namespace {

constexpr const char* CompactRelicShardLabel = "<color=#FFB060>RELIC SHARD</color>";
// These names count as artifacts even when no boss artifact in the gear database bears them.
constexpr std::string_view DungeonArtifactNames[] = {
    "Fangblade Charm",      "Bloodthirst Chalice",      "Aegis Crest",    "Heartstone Crystal",
    "Oracle Eye of Akhmor", "Scepter of the Last Dawn", "Gloam Moonseal", "Dawnheart Pendant"};

struct Material {
    std::string_view name;
    Rarity tier;
    ItemCategory category;
};

// A drop must match a name here exactly to count as a material. Haul keeps pointers to these rows,
// which stay valid because the table is static.
constexpr Material kMaterials[] = {
    {"Stardust", Rarity::Legendary, ItemCategory::UpgradeStardust},
    {"Mythril Shard", Rarity::Epic, ItemCategory::UpgradeMythrilShard},
    {"Ethereal Gemstone", Rarity::Epic, ItemCategory::UpgradeMaterial},
    {"Steel Ingot", Rarity::Rare, ItemCategory::UpgradeSteelIngot},
    {"Iron Ore", Rarity::Common, ItemCategory::UpgradeIronOre},
};

struct Token {
    std::string_view name;
    const char* color;
    ItemCategory category;
};

constexpr Token kTokens[] = {
    {"Valor Mark", "#6FA8FF", ItemCategory::FactionTokenValorMark},
    {"Grave Oath", "#C08CFF", ItemCategory::FactionTokenGraveOath},
    {"Dawn Seed", "#7FE39A", ItemCategory::FactionTokenDawnSeed},
    {"Forge Ember", "#FFB067", ItemCategory::FactionTokenForgeEmber},
    {"Exalted Valor Mark", "#9CCBFF", ItemCategory::FactionTokenExaltedValorMark},
    {"Exalted Grave Oath", "#DBB4FF", ItemCategory::FactionTokenExaltedGraveOath},
    {"Exalted Dawn Seed", "#A9F5BB", ItemCategory::FactionTokenExaltedDawnSeed},
    {"Exalted Forge Ember", "#FFD08A", ItemCategory::FactionTokenExaltedForgeEmber},
};

// Takes the table by reference, so that its length is deduced and the answer points into the table
// itself. Null if no row has the name.
template <class Row, size_t Count>
const Row* Named(const Row (&table)[Count], std::string_view name) {
    const Row* found = std::ranges::find(table, name, &Row::name);
    return found == std::end(table) ? nullptr : found;
}

std::string Colored(std::string_view color, std::string_view name) {
    return fmt::format("<color={}>{}</color>", color, ToUpper(name));
}

std::string Times(int count) { return "x" + Grouped(count); }

std::string ItemIcon(ItemCategory category) {
    const ItemData* item = ItemDatabase::GetItem(category);
    return OrElse(item ? item->icon : "", "icon/gift");
}

// The face, since a whole figure is too small to know in a box.
std::string HeroIcon(const HeroData* hero) {
    // Three steps down: the bust if that picture exists, else the hero's portrait, else the common
    // shard icon, which also serves an unknown hero.
    if (!hero) return "icon/hero_shard";
    const std::string bust = "bust/" + hero->battlePrefab;
    return Assets::Has(bust) ? bust : OrElse(hero->portrait, "icon/hero_shard");
}

// Common for a name that starts with no other rarity.
Rarity RarityByPrefix(std::string_view name) {
    for (const Rarity rarity : {Rarity::Legendary, Rarity::Epic, Rarity::Rare, Rarity::Uncommon}) {
        if (name.starts_with(ToString(rarity))) return rarity;
    }
    return Rarity::Common;
}

Rarity Better(Rarity a, Rarity b) { return RarityRank(a) > RarityRank(b) ? a : b; }

const GearTemplate* FindBossArtifact(std::string_view name) {
    for (const GearTemplate* gear : GearDatabase::GetAllTemplates()) {
        if (gear->bossArtifact && gear->gearName == name) return gear;
    }
    return nullptr;
}

bool IsDungeonArtifactName(std::string_view name) {
    return std::ranges::count(DungeonArtifactNames, name) > 0 || FindBossArtifact(name);
}

// The drops so far, by kind.
class Haul {
public:
    void Add(const std::string& name, int count);
    void AppendLines(std::vector<RewardLine>& lines) const;

private:
    void AddMaterial(const Material& material, int count);
    RewardLine GearLine() const;
    RewardLine RelicShardLine() const;
    RewardLine HeroShardLine() const;

    int _tomes = 0, _gear = 0, _relicShards = 0, _tokens = 0, _heroShards = 0;
    // For tomes and relic shards the best rarity met so far is kept, whichever drop came last.
    Rarity _tomeRarity = Rarity::Common;
    Rarity _relicRarity = Rarity::Common;
    // The last gear's name decides the label of the gear box, while the icon comes from the first
    // boss artifact found.
    std::string _lastGear, _artifactIcon, _heroName;
    const Token* _token = nullptr;
    std::vector<std::pair<const Material*, int>> _materials;
};

void Haul::Add(const std::string& name, int count) {
    // The order of these tests matters. "Mythril Shard" contains "Shard" and would count as a
    // hero's shard if materials were not tried first, and so would a relic shard. What no test
    // claims is gear. The totals are added with saturation, so a huge count stops at the limit and
    // does not wrap.
    if (name.ends_with("Relic Shard")) {
        _relicShards = SaturatingAdd(_relicShards, count);
        _relicRarity = Better(_relicRarity, RarityByPrefix(name));
    } else if (const Material* material = Named(kMaterials, name)) {
        AddMaterial(*material, count);
    } else if (const Token* token = Named(kTokens, StageRewardCalculator::FactionTokenDisplayName(name))) {
        // All faction tokens share one total and one box, which takes its name, colour and icon
        // from the latest.
        _tokens = SaturatingAdd(_tokens, count);
        _token = token;
    } else if (ContainsText(name, "Tome")) {
        _tomes = SaturatingAdd(_tomes, count);
        _tomeRarity = Better(_tomeRarity, RarityByPrefix(name));
    } else if (ContainsText(name, "Shard")) {
        _heroShards = SaturatingAdd(_heroShards, count);
        // "Aria Shard" gives "Aria". A name with nothing before " Shard" leaves the hero found
        // earlier in place.
        const size_t end = name.find(" Shard");
        if (end != std::string::npos && end > 0) _heroName = name.substr(0, end);
    } else {
        _gear = SaturatingAdd(_gear, count);
        _lastGear = name;
        const GearTemplate* artifact = FindBossArtifact(name);
        if (artifact && _artifactIcon.empty()) _artifactIcon = artifact->icon;
    }
}

void Haul::AddMaterial(const Material& material, int count) {
    // Rows are compared by address, which is enough because each material comes from kMaterials. A
    // new one goes to the end, so the boxes keep the order in which materials first dropped.
    for (auto& [known, total] : _materials) {
        if (known != &material) continue;
        total = SaturatingAdd(total, count);
        return;
    }
    _materials.emplace_back(&material, count);
}

RewardLine Haul::GearLine() const {
    const auto line = [this](const char* label, Rarity tier) -> RewardLine {
        // Without an artifact's icon the tier picks a chest: Epic gives "icon/gear/chest_epic".
        return {"GearBox", Times(_gear), label, OrElse(_artifactIcon, "icon/gear/chest_" + ToLower(ToString(tier))),
                tier};
    };
    // Asked before the rarity, since an artifact's name need not start with one and would end as
    // common gear.
    if (IsDungeonArtifactName(_lastGear)) return line("<color=#FFD060>ARTIFACT</color>", Rarity::Uncommon);
    switch (RarityByPrefix(_lastGear)) {
        case Rarity::Epic: return line("<color=#D880FF>EPIC GEAR</color>", Rarity::Epic);
        case Rarity::Rare: return line("<color=#80C0FF>RARE GEAR</color>", Rarity::Rare);
        case Rarity::Legendary: return line("<color=#FFD060>LEG GEAR</color>", Rarity::Legendary);
        default: return line("<color=#CCCCCC>COMMON</color>", Rarity::Common);
    }
}

RewardLine Haul::RelicShardLine() const {
    // A common shard borrows the uncommon icon, but its line still carries the common rarity.
    const ItemCategory category = _relicRarity == Rarity::Legendary ? ItemCategory::RelicShardLegendary
                                  : _relicRarity == Rarity::Epic    ? ItemCategory::RelicShardEpic
                                  : _relicRarity == Rarity::Rare    ? ItemCategory::RelicShardRare
                                                                    : ItemCategory::RelicShardUncommon;
    return {"RelicShardBox", Times(_relicShards), CompactRelicShardLabel, ItemIcon(category), _relicRarity};
}

RewardLine Haul::HeroShardLine() const {
    // The hero may be unknown, or no name may have been found. The box then falls back to the word
    // HERO, the shard icon and the legendary rarity, each on its own.
    const HeroData* hero = HeroDatabase::GetByDisplayName(_heroName);
    return {"ShardBox", Times(_heroShards), Colored("#FFD060", EscapeMarkup(OrElse(_heroName, "HERO"))), HeroIcon(hero),
            hero ? hero->rarity : Rarity::Legendary};
}

void Haul::AppendLines(std::vector<RewardLine>& lines) const {
    if (_tomes > 0) {
        lines.push_back({"TomeBox", Times(_tomes), "TOME", "icon/tome_" + ToLower(ToString(_tomeRarity)), _tomeRarity});
    }
    if (_gear > 0) lines.push_back(GearLine());
    for (size_t i = 0; i < _materials.size(); ++i) {
        const auto [material, total] = _materials[i];
        // The first material is "MaterialsBox", the second "MaterialsBox_Extra0", the third
        // "MaterialsBox_Extra1". The subtraction happens only past the first, so the unsigned
        // index cannot wrap.
        lines.push_back({i == 0 ? "MaterialsBox" : "MaterialsBox_Extra" + std::to_string(i - 1), Times(total),
                         Colored("#FFD080", material->name), ItemIcon(material->category), material->tier});
    }
    if (_relicShards > 0) lines.push_back(RelicShardLine());
    // A total above zero means that Add has also set the token, so the pointer can be followed
    // here.
    if (_tokens > 0) {
        lines.push_back({"FactionTokenBox", Times(_tokens), Colored(_token->color, _token->name),
                         ItemIcon(_token->category), Rarity::Rare});
    }
    if (_heroShards > 0) lines.push_back(HeroShardLine());
}

}  // namespace

std::vector<RewardLine> BuildRewardLines(int gold, int xp, const std::vector<std::string>& dropNames,
                                         const std::vector<int>& dropCounts) {
    std::vector<RewardLine> lines;
    if (gold > 0) lines.push_back({"GoldBox", "+" + Grouped(gold), "GOLD", "icon/coins"});
    if (xp > 0) lines.push_back({"XpBox", "+" + Grouped(xp), "XP", "icon/xp"});

    Haul haul;
    for (size_t i = 0; i < dropNames.size(); ++i) {
        // A blank name would match no kind and be counted as gear, so it is logged and dropped.
        if (IsBlank(dropNames[i])) {
            Log::Warning("[VictoryResultPanel] Ignored an empty authoritative reward name.");
        } else {
            // The counts may be fewer than the names: three names with the counts {5, 2} give 5, 2
            // and 1. Counts beyond the last name are ignored.
            haul.Add(dropNames[i], i < dropCounts.size() ? dropCounts[i] : 1);
        }
    }
    haul.AppendLines(lines);
    return lines;
}

std::string FactionProgressLine(int winsTowardNext, int winsRequired, int tokensEarned,
                                std::string_view tokenItemTypeName, bool defeat) {
    // Without a goal there is no line. This also keeps the upper bound of the clamp below from
    // falling under zero.
    if (winsRequired < 1) return {};
    const std::string token = StageRewardCalculator::FactionTokenDisplayName(tokenItemTypeName);
    const std::string name = EscapeMarkup(ToUpper(IsBlank(token) ? "Faction Token" : token));
    // The count stays below the goal: with 5 wins required, 7 is shown as 4/5 and -1 as 0/5.
    const std::string wins = fmt::format("{}/{} WINS", Clamp(winsTowardNext, 0, winsRequired - 1), winsRequired);
    // A defeat is answered first, so its line names no tokens even if some are passed in.
    if (defeat) return fmt::format("\nONLY WINS ADVANCE • {} {}", name, wins);
    if (tokensEarned <= 0) return fmt::format("\n{} {}", name, wins);
    // Two Valor Marks with 1 win of 5 toward the next read "+2 VALOR MARK • NEXT 1/5 WINS". Like
    // the other answers it starts with a line break, ready to follow other text.
    return fmt::format("\n+{} {} • NEXT {}", tokensEarned, name, wins);
}

}  // namespace qv
