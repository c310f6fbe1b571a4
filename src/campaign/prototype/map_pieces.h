// The small components that the prototype stage map is put together from. Any of their parts may be absent.
#pragma once

#include <vector>

#include "campaign/prototype/chapter_data.h"
#include "engine/scene_file/component_type.h"

namespace qv::prototype {

class StageNode : public Component {
public:
    Ref<Image> background;
    Sprite clearedSprite, currentSprite, lockedSprite;
    Ref<Text> numberLabel;
    Widget lockIcon, starsGroup;
    std::vector<Ref<Image>> stars;
    Sprite starFilled, starEmpty;
    int stageIndex = 0;
    Event<int> onClicked;
    QV_RECORD(background, clearedSprite, currentSprite, lockedSprite, numberLabel, lockIcon, starsGroup, stars,
              starFilled, starEmpty, stageIndex)
    QV_ACTIONS(HandleClick)

    void Setup(int index, int displayNumber, StageState state, int starsEarned);
    void HandleClick() { onClicked.Raise(stageIndex); }
};

// A bar between two siblings that are anchored like itself.
class StageConnector : public Component {
public:
    Widget from, to;
    float thickness = 8;
    QV_RECORD(from, to, thickness)

    void Connect(const Widget& start, const Widget& end);
    void Refresh();
};

class RewardSlot : public Component {
public:
    Ref<Image> icon;
    Widget lockedOverlay;
    float lockedAlpha = 0.4f;
    QV_RECORD(icon, lockedOverlay, lockedAlpha)

    void SetUnlocked(bool unlocked, const SpriteSource& sprite);
};

class StarRewardTrack : public Component {
public:
    Widget headerLabel, countLabel;
    Ref<Image> fillBar;
    Widget nextLabel;
    std::vector<Ref<RewardSlot>> slots;
    QV_RECORD(headerLabel, countLabel, fillBar, nextLabel, slots)

    void Setup(const ChapterData& chapter);
};

class ResourcePill : public Component {
public:
    Ref<Image> icon;
    Widget valueLabel;
    QV_RECORD(icon, valueLabel)

    void Set(const Sprite& sprite, std::string_view value);
};

class BattleBar : public Component {
public:
    Widget nextStageLabel, powerLabel;
    Ref<Button> battleButton;
    Event<> onBattle;
    QV_RECORD(nextStageLabel, powerLabel, battleButton)

    void Set(std::string_view stageCode, int power);

private:
    void OnCreate() override;
};

// Leaves the image as it is when either is absent.
void ShowIfGiven(const Ref<Image>& image, const SpriteSource& sprite);

}  // namespace qv::prototype
