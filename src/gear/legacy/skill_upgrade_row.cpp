/*
 * Builds one skill's row from an empty node: icon, name, level badge and description on the left,
 * two tome buttons on the right. The level comes from the caller, while the tome counts are read
 * from the profile as the buttons are built, so the row shows the state at Setup and needs another
 * Setup to change. A press only passes the skill index and the tome to the panel; the row itself
 * changes no profile.
 */
#include "gear/legacy/skill_upgrade_row.h"

#include "app/game_services.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/skill_upgrade_manager.h"
#include "gear/skill_offer.h"

namespace qv::legacy {
namespace {

constexpr float kRowHeight = 138;

// A level above the limit counts as maxed too, so no cost is asked for it.
bool IsMaxed(int level) { return level >= SkillUpgradeManager::MAX_SKILL_LEVEL; }

}  // namespace

void SkillUpgradeRow::Setup(const SkillData& skill, int skillIndex, int currentLevel, SkillUpgradePanel* panel) {
    _panel = panel;
    _skillIndex = skillIndex;
    const Widget row(this);
    // Clearing first lets Setup run again on the same row without doubling its parts.
    row->DestroyChildren();
    // Only the height is imposed; the width stays as it was.
    row->SetSize({row->Size().x, kRowHeight});
    row.MinSize({-1, kRowHeight}).Image(Color::Hex(0x0E0D14, 0.98f)).Outline(Color::Hex(0xB88CFF, 0.42f));
    BuildSkill(skill, currentLevel);
    // The two offsets lie 174 apart and a button is 162 wide, which leaves a gap of 12.
    BuildButton(ItemCategory::SkillTomeUncommon, "ui/button_orange", -300, currentLevel);
    BuildButton(ItemCategory::SkillTomeRare, "ui/button_blue", -126, currentLevel);
}

void SkillUpgradeRow::BuildSkill(const SkillData& skill, int level) {
    const Widget row(this);
    row.Add("AAA_LeftAccent").AlongLeft(7).Image(Color::Hex(0xFFBD3D, 0.95f));
    row.Add("AAA_SkillIconFrame")
        .Left({92, 92}, {28, 0})
        .Sliced("ui/slot_epic")
        .Add("Icon")
        .Stretch(14)
        .Icon(skill.icon);
    row.Add("SkillName")
        .Box(142, 22, 450, 38)
        .Text(skill.skillName, {.size = 27,
                                .color = Color::Hex(0xFFDB61),
                                .align = Align::Left,
                                .wrap = false,
                                .overflow = TextOverflow::Ellipsis});
    // The 5 in the badge is plain text and doesn't follow MAX_SKILL_LEVEL, which IsMaxed tests.
    row.Add("AAA_LevelBadgeBg")
        .Box(602, 22, 120, 36)
        .Image(Color::Hex(0x0B0F17, 0.94f))
        .Label(IsMaxed(level) ? "MAX" : fmt::format("LV {}/5", level),
               {.size = 17, .color = Color::Hex(IsMaxed(level) ? 0xFFDB57 : 0xBDE0FF), .wrap = false});
    row.Add("Description")
        .Box(142, 62, 650, 64)
        .Text(BuildDescriptionWithPreview(skill, level, "#d9d4e8"), {.size = 16,
                                                                     .color = Color::Hex(0xE0DBF2),
                                                                     .align = Align::TopLeft,
                                                                     .overflow = TextOverflow::Ellipsis,
                                                                     .maxLines = 3});
}

// Only the tomes decide whether it can be pressed: the panel refuses an upgrade that lacks gold.
void SkillUpgradeRow::BuildButton(ItemCategory tome, const char* face, float x, int level) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // There is no next level to price at the maximum, so the cost is asked only below it.
    const int cost = IsMaxed(level) ? 0 : SkillUpgradeManager::GetUpgradeCost(level);
    // With a cost of 4, a player holding 3 of this tome gets a greyed button that still names the
    // 4.
    const bool available = !IsMaxed(level) && profile && profile->GetItemCount(ToString(tome)) >= cost;
    const std::string label =
        IsMaxed(level) ? "MAX"
                       : fmt::format("{}\n<size=70%>{} TOME</size>", SkillUpgradeManager::GetTomeLabel(tome), cost);
    const auto upgrade = [this, tome] {
        if (_panel) _panel->TryUpgrade(_skillIndex, tome);
    };
    Widget(this)
        .Add(ToString(tome))
        .Right({162, 66}, {x, 0})
        .Sliced(face, available ? kWhite : Color::Hex(0x80808F, 0.64f))
        .Button(this, upgrade)
        .Interactable(available)
        .Label(label, {.size = 17, .color = available ? kWhite : Color::Hex(0xD1D1E0, 0.75f), .wrap = false}, {10, 4});
}

}  // namespace qv::legacy
