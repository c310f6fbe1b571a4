// Keeps the faction screen fitted to the safe area: the top bar's title, back button and resource bar share its
// width, and the card row scales to the room under it.
#pragma once

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

class FactionScreenLayout : public Component {
public:
    // On the safe root; the content holds the card row.
    void Setup(Widget topBar, Widget content, Widget cardRow);

private:
    void LateUpdate() override;
    // How many canvas units stand for one of a screen 1080 high: the top bar keeps its share of the height at any
    // shape.
    float TopBarScale() const;
    // `width`: the safe area's width in those units.
    void FitTopBar(float width, float scale) const;
    void FitCardRow() const;

    Widget _topBar;
    Widget _content;
    Widget _cardRow;
    Vec2 _lastSize{-1, -1};
    float _lastTopBarScale = 0;
};

}  // namespace qv
