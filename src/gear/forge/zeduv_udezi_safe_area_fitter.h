// Centres the forge's 1920 × 1080 root in the screen's safe area, and shrinks it to fit; it never enlarges it.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class ZeduvUdeziSafeAreaFitter : public Component {
public:
    static constexpr Vec2 ReferenceSize{1920, 1080};

    void Configure(const Widget& safeRoot, const Widget& canvas);
    void Apply();

private:
    // Setting an unchanged placement costs nothing, so this needs no memory of the last fit.
    void LateUpdate() override { Apply(); }

    Widget _safeRoot;
    Widget _canvas;
};

}  // namespace qv
