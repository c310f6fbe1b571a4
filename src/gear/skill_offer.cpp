/*
 * Captures what upgrading one skill would cost and bring, and words it for the screens.
 * SkillOffer::For copies level, holdings and prices out of the profile, so an offer doesn't follow
 * later changes and must be made again after an upgrade. SkillPreview::OfNextLevel needs only the
 * skill and a level; the one-line and the multi-line preview are both formatted from its result,
 * after turning away the maximum level.
 */
#include "gear/skill_offer.h"

#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "economy/skill_upgrade_manager.h"
#include "offers/store_pack_presentation_state.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/locked_button.h"

namespace qv {
namespace {

namespace Rules = SkillUpgradeManager;

// Also the mark by which BuildUpgradePreviewLine recognises the damage gain and shortens it to
// dmg.
constexpr const char* kDamage = "Damage";

void AddMultiplierGain(SkillPreview& preview, const char* label, float multiplier, int level) {
    // Rounds to whole percent before comparing. With a skill multiplier of 1.5, level factors of
    // 1.0 and 1.1 give 150 and 165.
    const auto percentAt = [&](int at) { return RoundToInt(Rules::GetDamageMultiplier(at) * multiplier * 100.0f); };
    const int current = percentAt(level);
    const int next = percentAt(level + 1);
    // A skill without this part has multiplier 0 and adds nothing, and so does a step too small to
    // move the rounded number.
    if (multiplier > 0 && current < next) preview.gains.push_back({label, current, next});
}

void AddEffectGain(SkillPreview& preview, StatusEffectType effect, float magnitude, int level) {
    // No value means the next level doesn't change this effect's percentage, so no gain is listed.
    if (const auto upgrade = Rules::TryGetEffectPercentUpgrade(effect, magnitude, level)) {
        preview.gains.push_back({Rules::GetEffectUpgradeLabel(effect), upgrade->currentPercent, upgrade->nextPercent});
    }
}

}  // namespace

SkillOffer SkillOffer::For(const PlayerProfile* profile, const HeroData& hero, int skillIndex) {
    SkillOffer offer;
    // The offer points to the hero data and doesn't copy it, so that data must outlive the offer.
    offer.hero = &hero;
    offer.skill = hero.skills.at(skillIndex);
    offer.skillIndex = skillIndex;
    offer.tome = Rules::GetRequiredTome(hero.rarity);
    if (profile) {
        offer.level = profile->GetSkillLevel(hero.name, skillIndex);
        offer.ownedTomes = profile->GetItemCount(ToString(offer.tome));
        offer.ownedGold = profile->gold;
        // Never below the present level, whatever the affordable level comes to, so the gain can't
        // turn negative.
        offer.maxLevel =
            std::max(offer.level, Rules::GetMaxAffordableLevel(*profile, hero.name, skillIndex, offer.tome));
    }
    // The prices are looked up by the level being left: at level 2 they are those of the step to
    // 3. At the maximum they keep their initial values.
    if (!offer.IsMaxed()) offer.nextLevel = {Rules::GetUpgradeCost(offer.level), Rules::GetGoldCost(offer.level)};
    return offer;
}

bool SkillOffer::IsMaxed() const { return level >= Rules::MAX_SKILL_LEVEL; }

std::string SkillOffer::LockedReason() const {
    if (IsMaxed()) return "This skill is at its highest level.";
    // Meaningful only for an offer that is blocked: gold is blamed whenever the tomes suffice,
    // without testing it.
    return ownedTomes < nextLevel.tomeCost ? LockedButton::kNotEnoughTomes : LockedButton::kNotEnoughGold;
}

// The sum over all steps from the present level to maxLevel, not the price of the last one.
TomeCost SkillOffer::MaxCost() const { return Rules::GetAggregateCost(level, maxLevel); }

void SkillOffer::NoteIfBlocked(const PlayerProfile& profile, std::string_view source) const {
    // A maxed skill lacks nothing that could be bought, so it isn't reported as blocked.
    if (IsMaxed() || IsAffordable()) return;
    StorePackPresentationState::NoteBlockedSkillUpgrade(profile, hero->rarity, ownedTomes, nextLevel.tomeCost,
                                                        ownedGold, nextLevel.goldCost, source);
}

void SkillOffer::ConfirmMaxUpgrade(Action onConfirm) const {
    const TomeCost cost = MaxCost();
    ConfirmPopup::Show(
        {.title = "MAX SKILL UPGRADE",
         .message = fmt::format("Upgrade {} levels to Lv.{}?\n\nCost: {}x {} Skill Tome\n{} gold", MaxGain(), maxLevel,
                                cost.tomeCost, Rules::GetTomeLabel(tome), Grouped(cost.goldCost)),
         .confirmLabel = "UPGRADE",
         .cancelLabel = "CANCEL",
         .onConfirm = std::move(onConfirm)});
}

SkillPreview SkillPreview::OfNextLevel(const SkillData& skill, int level) {
    SkillPreview preview;
    // The order of these calls is the order in which the gains are shown.
    AddMultiplierGain(preview, kDamage, skill.damageMultiplier, level);
    AddMultiplierGain(preview, "Heal", skill.healMultiplier, level);
    AddEffectGain(preview, skill.targetEffect, skill.targetEffectMagnitude, level);
    AddEffectGain(preview, skill.selfOrAllyEffect, skill.selfOrAllyMagnitude, level);
    preview.currentCooldown = skill.GetEffectiveCooldown(level);
    // Asks for one level more than given, so the text builders here stop at the maximum before
    // coming this far.
    preview.nextCooldown = skill.GetEffectiveCooldown(level + 1);
    return preview;
}

std::string BuildUpgradePreviewLine(const SkillData& skill, int level) {
    if (level >= Rules::MAX_SKILL_LEVEL) return "<color=#ffd84a><b>MAX LEVEL</b></color>";
    const SkillPreview preview = SkillPreview::OfNextLevel(skill, level);
    std::vector<std::string> parts;
    parts.reserve(preview.gains.size());
    for (const SkillPreview::Gain& gain : preview.gains) {
        // A damage step from 150 to 165 reads 150% -> 165% dmg; other labels are put in lower
        // case.
        parts.push_back(fmt::format("<color=#ffd84a>{}%</color> -> <color=#79f0a2>{}%</color> {}", gain.currentPercent,
                                    gain.nextPercent, gain.label == kDamage ? "dmg" : ToLower(gain.label)));
    }
    if (preview.ShortensCooldown()) {
        parts.push_back(fmt::format("CD <color=#ffd84a>{}</color> -> <color=#79f0a2>{}</color>",
                                    preview.currentCooldown, preview.nextCooldown));
    }
    // The cooldown is added before this test, so a level that only shortens it still counts as a
    // change.
    if (parts.empty()) return "<color=#9eb8c4>Next: no stat change</color>";
    return "<b><color=#b8d7ff>NEXT LV:</color></b> " + Join(parts, "  |  ");
}

std::string BuildDescriptionWithPreview(const SkillData& skill, int level, std::string_view color) {
    // The colour goes into the tag as it stands, so it must be in a form the tag accepts, such as
    // #d9d4e8.
    return fmt::format("<color={}>{}</color>\n<size=88%>{}</size>", color, skill.GetDisplayDescription(level, false),
                       BuildUpgradePreviewLine(skill, level));
}

std::string BuildUpgradePreview(const SkillData& skill, int level) {
    if (level >= Rules::MAX_SKILL_LEVEL) {
        return "<b><color=#FFD84A>MAX LEVEL</color></b>\n<size=72%><color=#9FB4C8>Skill fully upgraded</color></size>";
    }
    const SkillPreview preview = SkillPreview::OfNextLevel(skill, level);
    std::vector<std::string> lines;
    lines.reserve(preview.gains.size());
    for (const SkillPreview::Gain& gain : preview.gains) {
        // Adds the difference in percentage points: from 150 to 165 the line ends in +15%.
        lines.push_back(
            fmt::format("<b><color=#FFD84A>{}%</color> <color=#DCE3EE>-></color> <color=#79F0A2>{}%</color></b>  {}  "
                        "<color=#79F0A2>+{}%</color>",
                        gain.currentPercent, gain.nextPercent, gain.label, gain.nextPercent - gain.currentPercent));
    }
    if (preview.ShortensCooldown()) {
        lines.push_back(
            fmt::format("<color=#DCE3EE>Cooldown</color>  <color=#FFD84A>{}</color> <color=#DCE3EE>-></color> "
                        "<color=#79F0A2>{}</color> turns",
                        preview.currentCooldown, preview.nextCooldown));
    }
    // Keeps the heading below from standing over an empty box.
    if (lines.empty()) lines.push_back("<color=#9EB8C4>No stat change at next level</color>");
    return fmt::format("<size=70%><color=#9FB4C8>NEXT LEVEL   (Lv {} -> {})</color></size>\n{}", level, level + 1,
                       Join(lines, "\n"));
}

}  // namespace qv
