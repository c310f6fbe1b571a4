// One skill of a hero as its upgrade screens see it: what the next level changes and costs, and how far the player can
// pay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "economy/rules/tome_upgrade.h"

namespace qv {

struct HeroData;
struct SkillData;

struct SkillOffer {
    const HeroData* hero = nullptr;
    const SkillData* skill = nullptr;
    int skillIndex = 0;
    int level = 1;
    ItemCategory tome = ItemCategory::SkillTomeUncommon;
    TomeCost nextLevel;  // nothing at the cap
    int ownedTomes = 0;
    int64_t ownedGold = 0;
    int maxLevel = 1;  // the highest that is affordable

    // The hero must have that skill. Without a profile it is at level 1, with nothing to pay with.
    static SkillOffer For(const PlayerProfile* profile, const HeroData& hero, int skillIndex);

    bool IsMaxed() const;
    bool IsGoldShort() const { return !IsMaxed() && ownedGold < nextLevel.goldCost; }
    bool IsAffordable() const { return !IsMaxed() && !IsGoldShort() && ownedTomes >= nextLevel.tomeCost; }
    int MaxGain() const { return maxLevel - level; }
    TomeCost MaxCost() const;

    // What a tap on an upgrade that cannot act tells: the highest level, or what the next one lacks, tomes first.
    std::string LockedReason() const;
    // Tells the store, when the next level cannot be paid.
    void NoteIfBlocked(const PlayerProfile& profile, std::string_view source) const;
    // Asks whether to buy every affordable level.
    void ConfirmMaxUpgrade(Action onConfirm) const;
};

struct SkillPreview {
    struct Gain {
        std::string label;  // "Damage", "Heal" or an effect's
        int currentPercent = 0;
        int nextPercent = 0;
    };
    std::vector<Gain> gains;
    int currentCooldown = 0;
    int nextCooldown = 0;

    static SkillPreview OfNextLevel(const SkillData& skill, int level);
    bool ShortensCooldown() const { return nextCooldown < currentCooldown; }
};

// These three give markup. The first two are for a row of a list, the last for a popup.
std::string BuildUpgradePreviewLine(const SkillData& skill, int level);
std::string BuildDescriptionWithPreview(const SkillData& skill, int level, std::string_view color = "#e3dfef");
std::string BuildUpgradePreview(const SkillData& skill, int level);

}  // namespace qv
