// The first time that an account does each of a few things. A milestone is stored before it is sent, and settled only
// when the backend has it.
#pragma once

#include <array>
#include <string_view>

namespace qv {

class EventBody;

namespace RetentionMilestones {

// In the order of delivery. Older versions knew the first six.
inline constexpr std::array<std::string_view, 13> DurableMilestones{
    "first_frame_presented", "first_battle_started",    "first_battle_completed",   "first_victory",
    "tutorial_complete",     "first_hero_unlocked",     "first_gear_guide_started", "first_gear_guide_completed",
    "first_stage_1_2_clear", "first_stage_1_3_started", "first_stage_1_3_clear",    "first_non_starter_hero_unlocked",
    "dedadev_unlocked"};

// Records, for the current player, those that the event stands for.
void Observe(std::string_view eventName, const EventBody& body);
void DrainPendingMilestones(std::string_view playerId);
// The caller saves the store.
void Settle(std::string_view ownerKey, std::string_view milestone);

}  // namespace RetentionMilestones
}  // namespace qv
