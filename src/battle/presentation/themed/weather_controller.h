// Shows one of four weather nodes at a time. Each of them is optional.
#pragma once

#include "battle/presentation/themed/background_set.h"
#include "engine/ui/widget.h"

namespace qv::Backgrounds {

class WeatherController : public Component {
public:
    Widget snow, rain, embers, fog;
    Widget lightVignette;
    bool lightVignetteAlwaysOn = true;
    QV_RECORD(snow, rain, embers, fog, lightVignette, lightVignetteAlwaysOn)

    // Also starts that weather's particles afresh.
    void Apply(WeatherKind kind);
    WeatherKind Current() const { return _current; }

private:
    void OnCreate() override;

    WeatherKind _current = WeatherKind::None;
};

}  // namespace qv::Backgrounds
