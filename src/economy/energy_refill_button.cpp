/*
 * Ties a button to EnergyRefillClaimService in both directions. A click sends the costs set on the
 * component to the service, and the service's request-state event comes back to disable the button
 * while a request runs. When a refill completes, the energy and gem texts around the button are
 * rewritten, unless a ResourceBar component above it already does that.
 */
#include "economy/energy_refill_button.h"

#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "ui/common/resource_bar.h"

namespace qv {
namespace {

// Takes the first child whose name contains the part, ignoring case, and gives an empty Widget
// when none does.
Widget ChipNamed(const Node& bar, std::string_view part) {
    for (Node* chip : bar.ChildList()) {
        if (ContainsIgnoreCase(chip->Name(), part)) return chip;
    }
    return {};
}

}  // namespace

QV_COMPONENT(EnergyRefillButton);

Ref<EnergyRefillButton> EnergyRefillButton::Bind(const Ref<Button>& button) {
    if (!button) return nullptr;
    auto& refill = Widget(button).With<EnergyRefillButton>();
    // Repeats the binding from OnEnable, so the click handler is in place whichever of the two
    // runs first.
    refill.EnsureBound();
    return refill;
}

bool EnergyRefillButton::CanRequestRefill() const {
    return IsActiveAndEnabled() && _button && _button->IsUsable() && EnergyRefillClaimService::CanRequestRefill();
}

bool EnergyRefillButton::TryRequestRefill() {
    if (!CanRequestRefill()) return false;
    return EnergyRefillClaimService::TryRequestRefill(
        {firstRefillCost, secondRefillCost, thirdPlusRefillCost, maxRefillsPerDay},
        [self = Ref<EnergyRefillButton>(this)](const PlayerProfile& profile) {
            // The purchase can finish long after the tap, when this button may be gone.
            if (self) self->RefreshNearbyTexts(profile);
        });
}

void EnergyRefillButton::OnEnable() {
    EnergyRefillClaimService::RequestStateChanged().Subscribe(this, &EnergyRefillButton::ApplyRequestState);
    EnsureBound();
}

void EnergyRefillButton::OnDisable() { EnergyRefillClaimService::RequestStateChanged().Unsubscribe(this); }

void EnergyRefillButton::EnsureBound() {
    _button = Widget(this);
    if (!_button) return;
    // Removing the old subscription first leaves a single handler however often this runs. Without
    // it, one tap could start several requests.
    _button->OnClick().Unsubscribe(this);
    _button->OnClick().Subscribe(this, &EnergyRefillButton::TryRequestRefill);
    // A request may have started while this button was not subscribed, so the current state is
    // read here instead of waiting for the next event.
    ApplyRequestState(EnergyRefillClaimService::IsRequestInFlight());
}

void EnergyRefillButton::ApplyRequestState(bool inFlight) {
    if (_button) _button->SetInteractable(!inFlight);
}

void EnergyRefillButton::RefreshNearbyTexts(const PlayerProfile& profile) const {
    // A live bar counts to the new values by itself.
    if (GetNode().GetComponentInParent<ResourceBar>()) return;
    const std::string energy = fmt::format("{}/{}", profile.energy, profile.maxEnergy);
    Widget(this).Parent().SetText(energy);
    // Looks for the nearest ancestor by node name, as no ResourceBar component was found above,
    // and stops after updating its two chips.
    for (const Node* above = GetNode().Parent(); above; above = above->Parent()) {
        if (above->Name() != "ResourceBar") continue;
        ChipNamed(*above, "Energy").SetText(energy);
        ChipNamed(*above, "Gem").SetText(ResourceBar::FormatNumber(profile.gems));
        return;
    }
}

}  // namespace qv
