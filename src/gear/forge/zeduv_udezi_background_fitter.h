// Sizes the forge's backdrop so that it covers the canvas at its picture's own shape.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class ZeduvUdeziBackgroundFitter : public Component {
public:
    void Configure(const Widget& background, const Widget& canvas);
    void Apply();

private:
    void LateUpdate() override { Apply(); }

    Widget _background;
    Widget _canvas;
};

}  // namespace qv
