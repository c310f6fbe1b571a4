// Putting a squad together on the squad screen by taps, whatever squad the screen kept from the last battle: a slot
// that holds another hero is emptied first, since the picker refuses a hero who is already in the squad.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "drive/driver.h"
#include "engine/scene/scenes.h"
#include "engine/ui/text.h"

namespace qv::test {

inline std::string SlotName(std::size_t slot) { return slot == 0 ? "LeaderSlot" : fmt::format("SquadSlot{}", slot); }

// Empty for an empty slot.
inline std::string HeroInSlot(std::size_t slot) {
    const Node* name = Scenes::Find(SlotName(slot) + "/Filled/Name");
    const Text* text = name && name->IsActiveInHierarchy() ? name->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : "";
}

// The leader first; the slots beyond the squad keep what they hold, so that no squad at all fights with the one that
// the screen offers.
inline void ChooseSquad(Driver& game, const std::vector<std::string>& squad) {
    for (std::size_t slot = 0; slot < squad.size(); ++slot) {
        const std::string held = HeroInSlot(slot);
        if (!held.empty() && held != squad[slot]) game.Run(fmt::format("tap @{}/Delete \n wait 1", SlotName(slot)));
    }
    for (std::size_t slot = 0; slot < squad.size(); ++slot) {
        if (HeroInSlot(slot) == squad[slot]) continue;
        game.Run(fmt::format("tap @{} \n wait 1 \n tap @Card_{} \n wait 1", SlotName(slot), squad[slot]));
    }
}

}  // namespace qv::test
