/*
 * Makes ids for new heroes and gear, and lets callers reach a hero's seven equipment fields by
 * slot number. Both slot accessors go through one table of member pointers.
 */
#include "core/profile/profile_records.h"

#include "base/collections.h"
#include "base/random.h"

namespace qv {

namespace {

using SlotField = std::string HeroEquipment::*;

// Null for a number that names no slot, which stored data may hold.
SlotField FieldOf(GearSlot slot) {
    // A field's position is the slot's numeric value: 0 to 6 find a field, -1 and 7 give null.
    // Reordering GearSlot without this table would read and write the wrong slot.
    static constexpr SlotField kFields[] = {&HeroEquipment::weaponInstanceId,  &HeroEquipment::helmetInstanceId,
                                            &HeroEquipment::chestInstanceId,   &HeroEquipment::glovesInstanceId,
                                            &HeroEquipment::bootsInstanceId,   &HeroEquipment::accessoryInstanceId,
                                            &HeroEquipment::artifactInstanceId};
    const int index = static_cast<int>(slot);
    return index >= 0 && index < Count(kFields) ? kFields[index] : nullptr;
}

}  // namespace

OwnedHeroData OwnedHeroData::CreateNew(std::string heroId) {
    return {.heroId = std::move(heroId), .instanceId = Guid::New().substr(0, 16)};
}

std::string OwnedGearData::NewInstanceId() { return Guid::New().substr(0, 12); }

std::string HeroEquipment::GetInstanceIdForSlot(GearSlot slot) const {
    const SlotField field = FieldOf(slot);
    return field ? this->*field : std::string();
}

void HeroEquipment::SetInstanceIdForSlot(GearSlot slot, std::string instanceId) {
    // An unknown slot drops the id without a report.
    if (const SlotField field = FieldOf(slot)) this->*field = std::move(instanceId);
}

}  // namespace qv
