// Masks cut off what a node's descendants show, and where they can be tapped.
#pragma once

#include "engine/ui/ui_types.h"

namespace qv {

// Cuts to the node's upright rectangle. Much cheaper than a Mask.
class RectMask : public UiComponent {
public:
    RectMask() : UiComponent(Role::RectMask) {}

    Insets Padding() const { return _padding; }
    void SetPadding(Insets padding) { _padding = padding; }
    // Whether what it holds is cut at its edges rather than given a scissor of its own (see `DrawList::PushClip`).
    bool CutsTriangles() const { return _cutsTriangles; }
    void SetCutsTriangles(bool cuts) { _cutsTriangles = cuts; }

    QV_RECORD(_padding)

private:
    Insets _padding;
    bool _cutsTriangles = false;
};

// Cuts to the shape of the node's image.
class Mask : public UiComponent {
public:
    Mask() : UiComponent(Role::Mask) {}

    bool ShowsGraphic() const { return _showGraphic; }
    void SetShowGraphic(bool show) { _showGraphic = show; }

    QV_RECORD(_showGraphic)

private:
    bool _showGraphic = true;
};

}  // namespace qv
