/*
 * Switches weather nodes so that the one of the chosen kind alone is active, and restarts its
 * emitters. The kind is remembered, and creation applies it again, so the nodes match it whatever
 * the scene had switched on.
 */
#include "battle/presentation/themed/weather_controller.h"

#include "engine/particles/particle_emitter.h"
#include "engine/scene_file/component_type.h"

namespace qv::Backgrounds {

QV_COMPONENT(WeatherController);

void WeatherController::OnCreate() {
    Apply(_current);
    lightVignette.Active(lightVignetteAlwaysOn);
}

void WeatherController::Apply(WeatherKind kind) {
    _current = kind;
    const std::pair<WeatherKind, Widget> weathers[] = {
        {WeatherKind::Snow, snow}, {WeatherKind::Rain, rain}, {WeatherKind::Embers, embers}, {WeatherKind::Fog, fog}};
    for (const auto& [own, node] : weathers) {
        node.Active(own == kind);
        // The chosen weather may have no node, in which case there are no particles to start.
        if (!node || own != kind) continue;
        for (ParticleEmitter* emitter : node->GetComponentsInChildren<ParticleEmitter>(Inactive::Include)) {
            // Old particles are cleared before playing, so that the weather begins empty even if
            // it was already showing.
            emitter->Clear();
            emitter->Play();
        }
    }
}

}  // namespace qv::Backgrounds
