#include "summon/rules/roulette_reveal_cards.h"

#include "base/collections.h"
#include "base/enum.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"

namespace qv::RouletteReveal {
namespace {

using RouletteManager::SpinReward;

struct ThemeRow {
    const char* key;  // a part of the hero's name, or empty for an element's row
    Element element;
    RewardRevealTheme theme;
};

RewardRevealTheme Theme(const char* banner, Color primary, Color secondary, Color glow, float tilt, float sparkle,
                        float pulse, float kick, float swirl, float floatBy, bool sharp, bool soft) {
    return {primary, secondary, glow, banner, tilt, sparkle, pulse, kick, swirl, floatBy, sharp, soft};
}

const std::vector<ThemeRow>& Themes() {
    static const std::vector<ThemeRow> rows{
        {"diza",
         {},
         Theme("PRECISION SHOT", {0.36f, 0.82f, 1}, {1, 0.88f, 0.34f}, {0.07f, 0.2f, 0.34f}, 34, 1.38f, 0.86f, 1.06f,
               1.35f, 10, true, false)},
        {"dedadev",
         {},
         Theme("EARTH IMPACT", {0.84f, 0.48f, 0.22f}, {0.54f, 0.84f, 0.34f}, {0.18f, 0.08f, 0.02f}, 18, 0.9f, 1.12f,
               1.24f, 0.7f, 3, false, false)},
        {"cassian",
         {},
         Theme("HEALING AURA", {0.55f, 0.86f, 1}, {1, 0.88f, 0.34f}, {0.08f, 0.14f, 0.22f}, 12, 0.84f, 1.34f, 0.92f,
               0.92f, 7, false, true)},
        {"garrik",
         {},
         Theme("BERSERK IMPACT", {1, 0.45f, 0.18f}, {0.72f, 0.9f, 0.32f}, {0.25f, 0.06f, 0.02f}, 21, 1.06f, 1.18f, 1.3f,
               0.78f, 2, false, false)},
        {"divov",
         {},
         Theme("WIND STRIKE", {0.38f, 1, 0.72f}, {0.56f, 0.86f, 1}, {0.03f, 0.18f, 0.12f}, 42, 1.55f, 0.78f, 1.02f,
               1.72f, 13, true, false)},
        {"ruvo",
         {},
         Theme("LIGHT BLESSING", {1, 0.86f, 0.44f}, {1, 0.58f, 0.78f}, {0.18f, 0.1f, 0.02f}, 10, 0.82f, 1.42f, 0.9f,
               0.85f, 8, false, true)},
        {"seraphine",
         {},
         Theme("ARCANE VEIL", {0.78f, 0.34f, 1}, {0.34f, 0.74f, 1}, {0.11f, 0.03f, 0.2f}, 27, 1.2f, 1.08f, 1, 1.18f, 6,
               false, false)},
        {"zirezo",
         {},
         Theme("SOUL RIFT", {0.36f, 1, 0.62f}, {0.64f, 0.28f, 1}, {0.02f, 0.15f, 0.08f}, 31, 1.26f, 1.16f, 1.08f, 1.22f,
               4, false, false)},
        {"duzoror",
         {},
         Theme("HOLY ASCENT", {1, 0.8f, 0.24f}, {1, 0.96f, 0.68f}, {0.24f, 0.13f, 0.02f}, 16, 1.12f, 1.52f, 1.18f,
               1.04f, 9, false, true)},
        {"aeryn",
         {},
         Theme("TIDAL SPELL", {0.3f, 0.78f, 1}, {0.44f, 0.56f, 1}, {0.03f, 0.12f, 0.2f}, 24, 1.1f, 1.08f, 1, 1.1f, 7,
               false, true)},
        {"ruvavir",
         {},
         Theme("DARK VIGIL", {0.52f, 0.32f, 0.82f}, {0.22f, 0.86f, 0.58f}, {0.06f, 0.02f, 0.12f}, 29, 1.16f, 1.12f,
               1.06f, 1.14f, 3, false, false)},
        // The rest of the heroes that a weekly roster can hold, and the contract's.
        {"morgrim",
         {},
         Theme("ETERNAL WATCH", {0.62f, 0.7f, 0.55f}, {0.8f, 0.74f, 0.5f}, {0.08f, 0.1f, 0.06f}, 18, 0.9f, 1.1f, 1.2f,
               0.75f, 3, false, false)},
        {"skarn",
         {},
         Theme("DEAD EYE", {0.55f, 0.95f, 0.6f}, {0.62f, 0.32f, 0.9f}, {0.04f, 0.12f, 0.06f}, 36, 1.3f, 0.9f, 1.04f,
               1.3f, 5, true, false)},
        {"kragg",
         {},
         Theme("CRYPT BRAWL", {0.86f, 0.55f, 0.28f}, {0.6f, 0.82f, 0.38f}, {0.16f, 0.08f, 0.02f}, 20, 0.95f, 1.15f,
               1.28f, 0.72f, 2, false, false)},
        {"torvald",
         {},
         Theme("STONE GUARD", {0.72f, 0.62f, 0.42f}, {0.95f, 0.82f, 0.45f}, {0.12f, 0.09f, 0.03f}, 14, 0.85f, 1.2f,
               1.22f, 0.7f, 2, false, false)},
        {"runa",
         {},
         Theme("FORGE BLESSING", {1, 0.55f, 0.24f}, {1, 0.85f, 0.45f}, {0.2f, 0.08f, 0.02f}, 14, 0.9f, 1.36f, 0.95f,
               0.9f, 7, false, true)},
        {"corvin",
         {},
         Theme("HUNTER'S MARK", {1, 0.4f, 0.2f}, {0.85f, 0.78f, 0.62f}, {0.2f, 0.05f, 0.02f}, 32, 1.3f, 0.92f, 1.05f,
               1.2f, 6, true, false)},
        {"zure",
         {},
         Theme("TIDE QUEEN", {0.3f, 0.8f, 1}, {0.75f, 0.95f, 1}, {0.03f, 0.12f, 0.2f}, 22, 1.15f, 1.4f, 1.1f, 1.15f, 9,
               false, true)},
        {"ignaris",
         {},
         Theme("DUELIST'S FLAME", {1, 0.42f, 0.14f}, {1, 0.8f, 0.3f}, {0.22f, 0.06f, 0.01f}, 30, 1.25f, 1.1f, 1.2f,
               1.1f, 5, true, false)},
        {"", Element::Fire,
         Theme("HERO REWARD", {1, 0.44f, 0.16f}, {1, 0.78f, 0.22f}, {0.2f, 0.05f, 0.01f}, 24, 1.22f, 1.06f, 1.12f,
               1.04f, 4, false, false)},
        {"", Element::Water,
         Theme("HERO REWARD", {0.36f, 0.78f, 1}, {0.7f, 0.94f, 1}, {0.03f, 0.11f, 0.2f}, 24, 1.1f, 1.05f, 1, 1.1f, 7,
               false, true)},
        {"", Element::Earth,
         Theme("HERO REWARD", {0.68f, 0.56f, 0.3f}, {0.52f, 0.86f, 0.36f}, {0.12f, 0.08f, 0.02f}, 22, 1, 1, 1.08f,
               0.95f, 4, false, false)},
        {"", Element::Dark,
         Theme("HERO REWARD", {0.62f, 0.3f, 1}, {0.35f, 0.9f, 0.66f}, {0.07f, 0.02f, 0.12f}, 28, 1.18f, 1.08f, 1.05f,
               1.15f, 4, false, false)},
        {"", Element::Wind,
         Theme("HERO REWARD", {0.45f, 1, 0.72f}, {0.56f, 0.88f, 1}, {0.03f, 0.15f, 0.09f}, 38, 1.42f, 0.88f, 1, 1.45f,
               11, true, false)},
    };
    return rows;
}

int WedgeOf(const HeroData* hero, const RouletteManager::Roster& roster) { return IndexOf(roster, hero); }

std::string Hex(Color color) { return "#" + color.ToHex(); }

std::string ClaimsSuffix(int claims) { return claims >= 2 ? fmt::format(" ×{}", claims) : ""; }

std::string Title(const ResultRevealEntry& entry) {
    const SpinReward& reward = entry.reward;
    if (entry.isEssenceSummary) return "ORRERY ESSENCE";
    if (entry.isContractReward) return "IGNARIS CONTRACT";
    if (entry.isFocusReward) return "FOCUS REWARD";
    if (reward.convertedToOrreryEssence && reward.shardsAwarded < 1) return "ESSENCE CONVERSION";
    if (reward.convertedToFocusProgress) return "FOCUS CONVERSION";
    if (reward.hero->rarity == Rarity::Legendary) return "LEGENDARY SHARDS";
    return "HERO SHARDS";
}

std::string Gold(const std::string& text) { return "<color=#FFE37C>" + text + "</color>"; }

// Each "1:1" below is held to the word before it by a space that does not break: alone on a line it reads as nothing.

std::string Badge(const ResultRevealEntry& entry, const RewardRevealTheme& theme, Color secondary) {
    const SpinReward& reward = entry.reward;
    if (entry.isEssenceSummary) return "<color=#BEEBFF>BANKED FOCUS AND OLD EXCESS STAY VALUABLE</color>";
    if (entry.isContractReward) {
        const int last = std::max(1, entry.contractCycleNumber);
        const int first = std::max(0, last - std::max(1, entry.rewardClaims)) + 1;
        const std::string cycle =
            entry.rewardClaims <= 1 ? fmt::format("CYCLE {}", last) : fmt::format("CYCLES {}–{}", first, last);
        if (reward.isNewUnlock) return Gold(cycle + " • IGNARIS UNLOCKED");
        return Gold(cycle + " COMPLETE • " +
                    (reward.convertedToOrreryEssence ? "EXCESS BECAME ESSENCE" : "SHARDS EARNED"));
    }
    if (entry.isFocusReward) {
        if (reward.isNewUnlock) return Gold("FOCUS METER • NEW HERO");
        return Gold("FOCUS METER COMPLETE" + ClaimsSuffix(entry.rewardClaims));
    }
    if (reward.isNewUnlock) return Gold("NEW HERO UNLOCKED FROM SHARDS");
    if (reward.convertedToOrreryEssence)
        return Gold(reward.shardsAwarded > 0 ? "USEFUL SHARDS KEPT • EXCESS CONVERTED"
                                             : "EXCESS SHARDS CONVERTED\u00A01:1");
    if (reward.convertedToFocusProgress) return Gold("MAXED HERO SHARDS CONVERTED");
    if (reward.hero->rarity == Rarity::Legendary)
        return Gold(reward.hitHardPity ? "LEGENDARY PITY SHARD DROP" : "LEGENDARY SHARD DROP");
    return "<color=" + Hex(secondary) + ">" + theme.bannerText + "</color>";
}

std::string Shards(const ResultRevealEntry& entry, Color secondary) {
    const SpinReward& r = entry.reward;
    const std::string suffix = ClaimsSuffix(entry.rewardClaims);
    // The summary's first line at the size of every other card's source line: smaller, it does not read at 1280 × 720.
    if (entry.isEssenceSummary)
        return fmt::format(
            "<size=80%><color=#BEEBFF>FOCUS IS BANKED • EXCESS CONVERTED\u00A01:1</color></size>\n"
            "<size=124%><color=#DDF7FF>+{}</color></size> <size=76%><color=#BEEBFF>ORRERY ESSENCE</color></size>",
            r.essenceAwarded);
    if (r.convertedToOrreryEssence) {
        const char* source = entry.isContractReward ? "60-PULL CONTRACT"
                             : entry.isFocusReward  ? "FOCUS BONUS"
                                                    : "SHARD REWARD";
        return BuildOrrerySplitRewardText(source, r.shardsAwarded, r.essenceAwarded, r.nominalShards);
    }
    const auto amount = [&](const char* what) {
        return fmt::format("\n<size=124%><color=#FFE7A3>+{}</color></size> <size=82%><color=#FFF4C8>{}</color></size>",
                           r.shardsAwarded, what);
    };
    if (entry.isContractReward)
        return "<size=72%><color=#FFE37C>60-PULL CONTRACT REWARD" + suffix + "</color></size>" +
               amount("IGNARIS SHARDS");
    if (entry.isFocusReward)
        return "<size=72%><color=#FFE37C>FOCUS BONUS" + suffix + "</color></size>" + amount("HERO SHARDS");
    if (r.convertedToFocusProgress)
        return fmt::format(
            "<size=68%><color=#FFE37C>MAXED HERO • CONVERTED</color></size>\n<size=124%><color=#FFE7A3>+{}"
            "</color></size> <size=78%><color=#FFF4C8>FOCUS PROGRESS</color></size>",
            r.overflowFocusProgressAwarded);
    return "<size=72%><color=" + Hex(secondary) + ">HERO SHARDS</color></size>" +
           (r.hitHardPity ? "   <size=62%><color=#FFE37C>PITY</color></size>" : "") + amount("SHARDS");
}

}  // namespace

std::vector<ResultRevealEntry> BuildEntries(const RouletteManager::SpinResult& batch,
                                            const RouletteManager::Roster& roster) {
    std::vector<ResultRevealEntry> entries;
    for (const SpinReward& reward : batch.rewards)
        if (reward.hero) entries.push_back({.reward = reward});
    if (entries.empty() && batch.hero) {
        entries.push_back({.reward = {.hero = batch.hero,
                                      .segmentIndex = batch.segmentIndex,
                                      .shardsAwarded = batch.shardsAwarded,
                                      .nominalShards = batch.shardsAwarded,
                                      .isNewUnlock = batch.isNewUnlock,
                                      .hitHardPity = batch.hitHardPity}});
    }
    std::vector<RouletteManager::FocusReward> focus = batch.focusRewards;
    if (focus.empty() && batch.focusReward) focus.push_back(*batch.focusReward);
    for (const RouletteManager::FocusReward& f : focus) {
        if (!f.hero) continue;
        entries.push_back({.reward = {.pullIndex = Count(entries),
                                      .hero = f.hero,
                                      .segmentIndex = WedgeOf(f.hero, roster),
                                      .shardsAwarded = f.shardsAwarded,
                                      .nominalShards = f.nominalShards,
                                      .essenceAwarded = f.essenceAwarded,
                                      .convertedToOrreryEssence = f.convertedToOrreryEssence,
                                      .shardsNeededAfter = f.shardsNeededAfter,
                                      .shardBalance = f.shardBalance,
                                      .isNewUnlock = f.isNewUnlock},
                           .isFocusReward = true,
                           .rewardClaims = std::max(1, f.claimCount)});
    }
    if (const auto& c = batch.contractReward; c && c->hero) {
        entries.push_back({.reward = {.pullIndex = Count(entries),
                                      .hero = c->hero,
                                      .segmentIndex = -1,
                                      .shardsAwarded = c->shardsAwarded,
                                      .nominalShards = c->nominalShards,
                                      .essenceAwarded = c->essenceAwarded,
                                      .convertedToOrreryEssence = c->convertedToOrreryEssence,
                                      .shardsNeededAfter = c->shardsNeededAfter,
                                      .shardBalance = c->shardBalance,
                                      .isNewUnlock = c->isNewUnlock},
                           .isContractReward = true,
                           .rewardClaims = std::max(1, c->claimCount),
                           .contractCycleNumber = std::max(1, c->cycleNumber)});
    }
    if (batch.preexistingExcessConvertedToEssence > 0 && !batch.rewards.empty() && batch.rewards.front().hero) {
        entries.push_back({.reward = {.pullIndex = Count(entries),
                                      .hero = batch.rewards.front().hero,
                                      .segmentIndex = -1,
                                      .essenceAwarded = batch.preexistingExcessConvertedToEssence,
                                      .convertedToOrreryEssence = true},
                           .isEssenceSummary = true});
    }
    return entries;
}

RewardRevealTheme RewardThemeFor(const HeroData* hero) {
    const std::string name = hero ? ToLower(OrElse(hero->heroName, hero->name)) : "";
    for (const ThemeRow& row : Themes())
        if (*row.key && name.find(row.key) != std::string::npos) return row.theme;
    if (hero)
        for (const ThemeRow& row : Themes())
            if (!*row.key && row.element == hero->element) return row.theme;
    return Theme("HERO REWARD", {1, 0.84f, 0.36f}, {1, 0.96f, 0.68f}, {0.18f, 0.1f, 0.02f}, 16, 1, 1.26f, 1, 1, 8,
                 false, true);
}

float RarityRevealPower(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return 1.04f;
        case Rarity::Epic: return 1.18f;
        case Rarity::Legendary: return 1.38f;
        default: return 0.88f;
    }
}

float RarityTier01(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return 0.18f;
        case Rarity::Rare: return 0.42f;
        case Rarity::Epic: return 0.7f;
        case Rarity::Legendary: return 1;
        default: return 0.05f;
    }
}

float RevealDuration(Rarity rarity, bool batchOfMany) {
    switch (rarity) {
        case Rarity::Rare: return batchOfMany ? 0.68f : 1.98f;
        case Rarity::Epic: return batchOfMany ? 0.82f : 2.28f;
        case Rarity::Legendary: return batchOfMany ? 1.05f : 2.72f;
        default: return batchOfMany ? 0.68f : 1.86f;
    }
}

Color RarityColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Uncommon: return Color::Hex(0x6BC766);
        case Rarity::Rare: return Color::Hex(0x4C94F5);
        case Rarity::Epic: return Color::Hex(0xB266ED);
        case Rarity::Legendary: return Color::Hex(0xFAC742);
        default: return Color::Hex(0x9E9E9E);
    }
}

Color RarityPanelColor(Rarity rarity, float alpha) {
    const Color base{0.06f, 0.08f, 0.14f, 1};
    const float t = rarity == Rarity::Legendary ? 0.62f : 0.44f;
    Color mixed = Lerp(base, RarityColor(rarity), t);
    mixed.a = alpha;
    return mixed;
}

Color OrreryWedgeColor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Rare: return Color::Hex(0x0F40A3);
        case Rarity::Epic: return Color::Hex(0x611794);
        case Rarity::Legendary: return Color::Hex(0xA86B0D);
        case Rarity::Uncommon: return Color::Hex(0x126B2E);
        default: return Color::Hex(0x383D4C);
    }
}

Color PrimaryTint(const RewardRevealTheme& theme, Rarity rarity) {
    return Lerp(theme.primary, RarityColor(rarity), rarity == Rarity::Legendary ? 0.24f : 0.14f);
}

Color SecondaryTint(const RewardRevealTheme& theme, Rarity rarity) {
    return Lerp(theme.secondary, RarityColor(rarity), rarity == Rarity::Legendary ? 0.16f : 0.08f);
}

CardTexts TextsFor(const ResultRevealEntry& entry, int index, int count) {
    const HeroData* hero = entry.reward.hero;
    const RewardRevealTheme theme = RewardThemeFor(hero);
    const Color secondary = SecondaryTint(theme, hero->rarity);
    CardTexts texts;
    texts.title = Title(entry) + fmt::format("  <size=58%><color=#D6CDEA>{} / {}</color></size>", index + 1, count);
    texts.badge = Badge(entry, theme, secondary);
    texts.rarity = entry.isEssenceSummary ? "<color=#BEEBFF>ENDGAME CURRENCY</color>"
                                          : "<color=" + Hex(RarityColor(hero->rarity)) + ">" +
                                                ToUpper(ToString(hero->rarity)) + "</color>";
    texts.heroName = entry.isEssenceSummary ? "ORRERY ESSENCE" : hero->heroName;
    texts.shards = Shards(entry, secondary);
    texts.tap = index + 1 < count ? "tap for next reward" : "tap to continue";
    return texts;
}

std::string BuildOrrerySplitRewardText(const std::string& source, int shardsAwarded, int essenceAwarded,
                                       int nominalShards) {
    const int e = std::max(0, essenceAwarded), s = std::max(0, shardsAwarded);
    const int n = std::max(nominalShards, s + e);
    const std::string amount =
        s < 1 ? fmt::format("<color=#BEEBFF>+{}</color> <size=76%><color=#DDF7FF>ORRERY ESSENCE</color></size>", e)
              : fmt::format("<color=#FFE7A3>+{}</color> <size=78%><color=#FFF4C8>SHARDS</color></size>  "
                            "<color=#BEEBFF>• +{}</color> <size=70%><color=#DDF7FF>ORRERY ESSENCE</color></size>",
                            s, e);
    return "<size=80%><color=#FFE37C>" + source + " • EXCESS CONVERTS\u00A01:1" +
           (n >= 1 ? fmt::format(" • {} OFFERED", n) : "") + "</color></size>\n<size=112%>" + amount + "</size>";
}

}  // namespace qv::RouletteReveal
