// Leads the hub's Enter button to the selected mode, and lets it give way under a press.
#pragma once

#include "engine/ui/ui.h"

namespace qv {

class QVGameModesProButtonRouter : public Component, public PressHandler, public HoverHandler {
public:
    std::string targetSceneName;
    std::string targetChapterAssetPath;
    bool locked = false;
    float pressedScale = 0.965f;

    void Route();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override { GetNode().SetScale(_baseScale); }
    void OnPointerExit(const PointerEvent& event) override { GetNode().SetScale(_baseScale); }

    QV_RECORD(targetSceneName, targetChapterAssetPath, locked, pressedScale)

private:
    void OnCreate() override;
    bool SelectTargetChapter() const;

    Vec2 _baseScale;
};

}  // namespace qv
