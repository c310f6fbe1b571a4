// The popup that explains which element beats which. At most one is open, and it goes with its scene.
#pragma once

#include <optional>

#include "core/enums.h"
#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

class ElementTrianglePopup : public Singleton<ElementTrianglePopup> {
public:
    // On the root canvas of any widget.
    static void ShowFrom(const Widget& context, std::optional<Element> highlight = {});
    static void Show(const Widget& canvasRoot, std::optional<Element> highlight = {});
    static bool IsOpen() { return Instance() != nullptr; }
    static void Close();

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
};

}  // namespace qv
