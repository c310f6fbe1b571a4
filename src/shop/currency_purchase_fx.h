// A burst of currency that flies to its counter. One plays at a time, a tap skips it, and it changes no balance.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace qv {

// The counter and the icon may be absent. `onDone` runs at once when nothing can play, and never when the scene ends
// first.
class CurrencyPurchaseFX : public Component {
public:
    static bool IsPlaying();

    // Counts the counter up from one value to the other.
    static void Play(const Widget& uiRoot, const Sprite& packIcon, bool gems, int amount, Ref<Text> headerCounter,
                     int64_t fromValue, int64_t toValue, Action onDone = {});
    // These two only bounce the counter.
    static void PlayToBar(const Widget& uiRoot, const Sprite& packIcon, bool gems, int amount, Ref<Text> barCounter,
                          Action onDone = {});
    static void PlayEnergyToBar(const Widget& uiRoot, const Sprite& packIcon, int amount, Ref<Text> barCounter,
                                Action onDone = {});

    struct Currency {
        const char* icon;
        Color accent;
        const char* unit;
    };

private:
    // Null when nothing can play.
    static CurrencyPurchaseFX* Start(const Widget& uiRoot, const Sprite& packIcon, const Currency& currency, int amount,
                                     Ref<Text> counter, Action onDone);
    void Build(const Sprite& packIcon, const Currency& currency, int amount);
    Routine Run(Sprite particle);
    float LaunchParticles(const Sprite& particle);
    void ShowCount(int64_t value);
    void OnTap();
    void Close();

    Widget _backdrop;
    Widget _icon;
    Widget _amountLabel;
    Ref<Text> _headerCounter;
    int64_t _fromValue = 0;
    int64_t _toValue = 0;
    bool _ownsCounter = false;
    bool _done = false;
    Action _onDone;
    RoutineHandle _run;
};

}  // namespace qv
