// One hero in the collection's grid: owned, with level and stars, or locked, with its shards and ACTIVATE.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/definitions/owned_hero.h"
#include "engine/ui/widget.h"

namespace qv {

class HeroCard : public Component, public PressHandler {
public:
    using ActivateCallback = std::function<void(const HeroData*)>;
    static constexpr float CARD_WIDTH = 280;
    static constexpr float CARD_HEIGHT = 360;
    static constexpr float CLICK_DRAG_THRESHOLD = 15;

    // Nothing for a locked card.
    const std::optional<OwnedHero>& Hero() const { return _hero; }
    void Setup(const OwnedHero& hero);
    void SetupLocked(const HeroData* hero, int currentShards, int requiredShards, ActivateCallback onActivate);
    // While any activation is in flight no card starts another; the target's card shows the label.
    void SetActivationRequestState(const HeroData* target, bool inFlight, const std::string& pendingLabel);

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

private:
    Widget BuildFace(const HeroData& hero, int stars);
    void BuildLockOverlay(const Widget& face, int shards, int required);
    void OnActivateClicked();

    std::optional<OwnedHero> _hero;
    const HeroData* _lockedHeroData = nullptr;
    ActivateCallback _lockedActivateCallback;
    Widget _lockActivateBtn;
    std::optional<Vec2> _pointerDownPosition;
};

}  // namespace qv
