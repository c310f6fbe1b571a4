// A burst of currency that flies to its counter in the top bar.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

class CurrencyPurchaseFX {
public:
    // Neither writes the counter, which may be absent, as may the icon.
    static void PlayToBar(const Widget& uiRoot, const Sprite& packIcon, bool gems, int amount, Ref<Text> barCounter,
                          Action onDone = {});
    static void PlayEnergyToBar(const Widget& uiRoot, const Sprite& packIcon, int amount, Ref<Text> barCounter,
                                Action onDone = {});
};

}  // namespace qv
