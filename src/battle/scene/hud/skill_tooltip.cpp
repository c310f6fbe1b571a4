/*
 * Fills one shared panel with a skill's text for the given level, fits its height to that text and
 * sets it above the held widget.
 */
#include "battle/scene/hud/skill_tooltip.h"

#include "core/definitions/skill_data.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(SkillTooltip);

namespace {

constexpr float kWidth = 560;
constexpr float kScreenMargin = 24;

}  // namespace

void SkillTooltip::Show(const SkillData& skill, const Widget& anchor, int skillLevel) {
    std::string body = skill.GetDisplayDescription(skillLevel);
    if (const int cooldown = skill.GetEffectiveCooldown(skillLevel); cooldown > 0) {
        body += fmt::format("\n<color=#FFD060>Cooldown: {} turns</color>", cooldown);
    }
    _titleText->SetText(skill.skillName);
    _bodyText->SetText(body);

    // The size delta is minus the margins around the text, so the sign is turned before they are
    // added.
    const Vec2 frame = -Widget(_bodyText)->SizeDelta();
    const float height = Clamp(_bodyText->PreferredSize(body, kWidth - frame.x).y + frame.y, 170.0f, 470.0f);
    const Rect held = anchor->WorldRect();
    const Vec2 above = GetNode().WorldToLocal({held.Center().x, held.Max().y});
    // How far sideways the panel may go: on a node 1920 wide, (1920 - 560) / 2 - 24 = 656 either
    // way.
    const float reach = (GetNode().Size().x - kWidth) / 2 - kScreenMargin;
    _panel.Size({kWidth, height}).Active(true)->SetLocalPosition({Clamp(above.x, -reach, reach), above.y + 44});
}

}  // namespace qv
