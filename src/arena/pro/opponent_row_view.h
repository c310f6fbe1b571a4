// One opponent row of the arena screen: rank, name, power, the three defenders, the difficulty, the arena clash's
// bounty and the attack button.
#pragma once

#include <vector>

#include "arena/pro/arena_opponent_data.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class OpponentRowView : public Component {
public:
    struct HeroThumb {
        Ref<Image> portrait;
        Ref<Image> frame;
        Ref<Text> levelChip;
        std::vector<Ref<Image>> stars;
        QV_RECORD(portrait, frame, levelChip, stars)
    };

    Ref<Image> rankCrest;
    Ref<Text> rankLabel;
    Ref<Text> opponentName;
    Ref<Text> powerLabel;
    std::vector<HeroThumb> heroes;
    Ref<Image> difficultyIcon;
    Ref<Text> difficultyLabel;
    Ref<Text> difficultySub;
    Ref<Button> attackButton;
    Ref<Image> attackButtonBg;
    Ref<Text> attackLabel;
    Color easyColor{0.27f, 0.82f, 0.48f, 1};
    Color normalColor{0.88f, 0.71f, 0.32f, 1};
    Color hardColor{1, 0.42f, 0.42f, 1};
    Sprite attackGold;
    Sprite attackDisabled;
    Sprite starOn;
    Sprite starOff;
    Color attackTextGold{0.35f, 0.23f, 0.07f, 1};
    Color attackTextGray{0.42f, 0.45f, 0.5f, 1};
    QV_RECORD(rankCrest, rankLabel, opponentName, powerLabel, heroes, difficultyIcon, difficultyLabel, difficultySub,
              attackButton, attackButtonBg, attackLabel, easyColor, normalColor, hardColor, attackGold, attackDisabled,
              starOn, starOff, attackTextGold, attackTextGray)

    void Setup(const ArenaController::OpponentData& data, ArenaController::Difficulty difficulty);
    void SetAttack(Action onAttack, bool enabled, Action onUnavailable, const std::string& disabledLabel);
    void SetAttack(Action onAttack, bool enabled) { SetAttack(std::move(onAttack), enabled, {}, ""); }
    void SetAttackEnabled(bool enabled);
    // The label under the difficulty that shows the bounty, made the first time it is asked for.
    Ref<Text> EnsureBountyLabel();

private:
    void SetupHero(HeroThumb& thumb, const ArenaController::OpponentData& data, size_t index);
    void ShowEnabled(bool enabled);
};

}  // namespace qv
