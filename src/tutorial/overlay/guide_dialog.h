// The box in which the guide speaks, with her portrait. It is placed once for each step, clear of the step's target.
#pragma once

#include <string_view>

#include "tutorial/tutorial_step.h"

namespace qv {

class GuideDialog {
public:
    void Build(const Widget& canvas, Owner owner, Action onTap);
    void SetPortrait(const Sprite& portrait);
    // The canvas must be active.
    void Show(const TutorialStep& step, std::string_view speakerName);
    // Clear of the step's target and of what it keeps in view, where there is room.
    void Place(const TutorialStep& step);
    // The box or its portrait stands over that screen rectangle.
    bool Covers(Rect screenRect) const;

    const Widget& Root() const { return _root; }

private:
    void ResizeDialogToContent();
    void PositionDialogAvoidingHighlight(const Widget& target, Vec2 offset);
    void KeepInView(const std::vector<Widget>& widgets, const Widget& target);
    void ApplyDialogPlacement(bool top);
    // With the portrait, which sticks out.
    Rect GetDialogVisualScreenRect() const;
    void TranslateDialogByScreenDelta(Vec2 pixels);

    Widget _root;
    Widget _portrait;
    Ref<Text> _message;
    Ref<Text> _name;
    Widget _hint;
    bool _top = false;  // the portrait inside the box, as at the top of the screen
};

}  // namespace qv
