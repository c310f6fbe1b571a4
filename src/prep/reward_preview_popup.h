// The popup between choosing a stage and choosing a squad: what the stage asks for and what it pays.
#pragma once

#include "engine/scene/component.h"

namespace qv {

struct StageData;

class RewardPreviewPopup : public Component {
public:
    // The current scene's, shown or not; null when it has none.
    static RewardPreviewPopup* Instance();

    void Show(const StageData* stage, int chapterNumber, int stageNumber);
    void Hide();
};

}  // namespace qv
