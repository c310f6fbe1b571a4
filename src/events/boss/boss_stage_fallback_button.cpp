/*
 * Builds a complete stage button in code: a tinted frame, the number, and a lock, glow or star
 * according to the stage's state. It attaches no tap handler and no StageButton component;
 * AddStageButton sets the handler on the result.
 */
#include <fmt/format.h>

#include "events/boss/boss_stage_select_controller.h"

namespace qv {

// A stage button for a scene without a stage template, tinted by the boss's tier.
Widget BossStageSelectController::AddFallbackStageButton(int stage, bool unlocked, bool cleared, Color tint) const {
    // Cleared is tested before unlocked, since a beaten stage is usually both. A white tint gives
    // {0.5, 0.75, 0.4} when cleared and {0.5, 0.3, 0.8} when only unlocked; a locked face ignores
    // the tint.
    const Color face = cleared    ? Color{0.3f + 0.2f * tint.r, 0.65f + 0.1f * tint.g, 0.3f + 0.1f * tint.b, 1}
                       : unlocked ? Color{0.1f + 0.4f * tint.r, 0.1f + 0.2f * tint.g, 0.2f + 0.6f * tint.b, 1}
                                  : Color{0.22f, 0.22f, 0.28f, 0.95f};
    const Widget button = stageGridContent.Add(fmt::format("Stage_{}", stage))
                              .Centered({220, 220})
                              .Icon("UISprites/StageFrame_01_Single_Defalut", face)
                              .Button();
    const bool open = unlocked || cleared;
    const Widget number =
        button.Add("StageNumber")
            .Stretch({0, 0, 0, -50})
            .Text(std::to_string(stage),
                  {.size = 78, .bold = true, .color = open ? kWhite : Color{0.85f, 0.85f, 0.9f, 0.7f}});
    if (!unlocked) {
        button.Add("LockedIcon")
            .Centered({80, 100}, {0, -10})
            .Icon("UISprites/Icon_Lock_m", {0.85f, 0.85f, 0.9f, 0.95f});
        number.Active(false);
    } else if (!cleared) {
        // The glow marks a stage that is open but not yet beaten. It reaches 25 units past the
        // button and goes to the back, behind the number.
        button.Add("Glow").Stretch(-25).Image("UISprites/Image_Glow_Oval_02", tint.WithAlpha(0.55f)).ToBack();
    }
    if (cleared) {
        button.Add("CompletedIcon")
            .TopRight({60, 60}, {-8, -8})
            .Icon("UISprites/Icon_Star_Grade_On", {0.35f, 0.95f, 0.45f, 1});
    }
    return button;
}

}  // namespace qv
