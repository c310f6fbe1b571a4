/*
 * Puts gear on a hero or takes it off, and answers with the profile that results.
 * AnswerGearEquipment checks the hero, Act makes the change or gives a refusal, and only a change
 * raises the revision and gets a snapshot.
 */
#include "service/functions/gear_equipment.h"

#include <algorithm>
#include <variant>

#include "core/enums.h"
#include "core/profile/player_profile.h"
#include "core/records/upgrade_records.h"
#include "gear/rules/gear_list.h"
#include "service/functions/trusted_snapshot.h"

namespace qv::service {
namespace {

FunctionAnswer Refuse(const TrustedUpgradeRequest& request, std::string code, std::string message) {
    TrustedUpgradeResult result = AnswerTo(request);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return FunctionAnswer::Result(ToJson(result));
}

// The request carries a plain number, which is checked against the known slots before it is cast
// to GearSlot.
bool IsGearSlot(int slot) {
    return std::ranges::any_of(kGearSlots, [&](GearSlot known) { return static_cast<int>(known) == slot; });
}

// What the action changes, as the number of slots it filled or emptied; a refusal when it cannot be done.
std::variant<int, FunctionAnswer> Act(PlayerProfile& profile, const TrustedUpgradeRequest& request) {
    // The count comes from the rule and is passed on as it is; even 0 is answered as a success.
    if (request.action == "gear_equip_best") return GearList::EquipBestLocal(profile, request.heroId);
    if (request.action == "gear_unequip") {
        if (!IsGearSlot(request.gearSlot)) return Refuse(request, "invalid_slot", "There is no such gear slot");
        profile.UnequipSlot(request.heroId, static_cast<GearSlot>(request.gearSlot));
        return 1;
    }
    // Whatever is not one of the two actions above is treated as "gear_equip", so callers should
    // ask IsGearEquipmentAction first.
    if (!profile.GetGearByInstanceId(request.gearInstanceId))
        return Refuse(request, "gear_not_owned", "Gear is no longer available");
    profile.EquipGear(request.heroId, request.gearInstanceId);
    return 1;
}

}  // namespace

bool IsGearEquipmentAction(std::string_view action) {
    return action == "gear_equip" || action == "gear_unequip" || action == "gear_equip_best";
}

FunctionAnswer AnswerGearEquipment(FunctionCall& call, const TrustedUpgradeRequest& request) {
    PlayerProfile& profile = call.profile;
    if (!profile.FindOwnedHero(request.heroId)) return Refuse(request, "hero_not_owned", "Hero is not unlocked");
    std::variant<int, FunctionAnswer> acted = Act(profile, request);
    // A refusal leaves before the revision is raised.
    if (auto* refusal = std::get_if<FunctionAnswer>(&acted)) return std::move(*refusal);
    AdvanceRevision(profile);
    TrustedUpgradeResult result = AnswerTo(request);
    result.success = true;
    result.fullyApplied = true;
    result.equippedCount = std::get<int>(acted);
    result.finalGold = profile.gold;
    result.progressionRevision = profile.progressionRevision;
    // Taken after the change and the new revision, so the snapshot matches the other fields of the
    // answer.
    result.trustedProfile = std::make_shared<TrustedProfileSnapshot>(TrustedSnapshotOf(profile, call.now));
    return FunctionAnswer::Result(ToJson(result));
}

}  // namespace qv::service
