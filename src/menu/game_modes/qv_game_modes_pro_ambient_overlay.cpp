// The hub's decoration: every picture below this node pulses and drifts, each out of step with the others.
#include "base/math.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

class QVGameModesProAmbientOverlay : public Component {
public:
    // Cycles per second for the brightness pulse, because Update multiplies the phase by a full
    // turn: 0.16 gives one pulse every 6.25 seconds.
    float speed = 0.16f;
    float alphaAmplitude = 0.18f;
    float driftPixels = 7;
    QV_RECORD(speed, alphaAmplitude, driftPixels)

private:
    struct Piece {
        Ref<Graphic> graphic;
        Color color;
        Vec2 position;
    };

    // Colours and positions are recorded once, as the rest state. Update offsets from these rather
    // than from the current values, so the drift cannot accumulate; graphics added later are not
    // animated.
    void OnCreate() override {
        for (Graphic* graphic : GetNode().GetComponentsInChildren<Graphic>(Inactive::Include)) {
            _pieces.push_back({graphic, graphic->GetColor(), graphic->GetNode().Position()});
        }
    }

    void Update() override {
        float phase = Time::UnscaledNow() * speed;
        for (const auto& [graphic, color, position] : _pieces) {
            // With the default amplitude the factor swings between 0.82 and 1.18. The max matters
            // only for amplitudes above 1, where the factor would turn negative.
            graphic->SetColor(color.Faded(std::max(0.0f, 1 + std::sin(kTau * phase) * alphaAmplitude)));
            graphic->GetNode().SetPosition(position +
                                           Vec2{std::sin(1.7f * phase), 0.55f * std::cos(1.3f * phase)} * driftPixels);
            phase += 0.87f;
        }
    }

    std::vector<Piece> _pieces;
};

}  // namespace

QV_COMPONENT(QVGameModesProAmbientOverlay);

}  // namespace qv
