// Turns the button on its node into a paid energy refill button, greyed out while a refill is in flight.
#pragma once

#include "economy/energy_refill_claim_service.h"
#include "engine/ui/button.h"

namespace qv {

class EnergyRefillButton : public Component {
public:
    int firstRefillCost = EnergyRefillClaimService::DefaultFirstRefillCost;
    int secondRefillCost = EnergyRefillClaimService::DefaultSecondRefillCost;
    int thirdPlusRefillCost = EnergyRefillClaimService::DefaultThirdPlusRefillCost;
    int maxRefillsPerDay = EnergyRefillClaimService::DefaultMaxRefillsPerDay;
    QV_RECORD(firstRefillCost, secondRefillCost, thirdPlusRefillCost, maxRefillsPerDay)

    // False for no button. Binding twice is harmless.
    static Ref<EnergyRefillButton> Bind(const Ref<Button>& button);

    bool CanRequestRefill() const;
    bool TryRequestRefill();

private:
    void OnEnable() override;
    void OnDisable() override;
    void EnsureBound();
    void ApplyRequestState(bool inFlight);
    void RefreshNearbyTexts(const PlayerProfile& profile) const;

    Ref<Button> _button;
};

}  // namespace qv
