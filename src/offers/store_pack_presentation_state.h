// Remembers what the player was short of, so that the store can lead with the pack that helps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"

namespace qv {

struct HeroData;
struct OwnedGearData;
struct PlayerProfile;

namespace StorePackPresentationState {

inline constexpr const char* CompletionPrefix = "storepack.completion.v1.presented.";

// The player id as stored; empty for a profile without one.
std::string OwnerKey(const PlayerProfile& profile);
std::string CompletionKey(std::string_view owner, std::string_view productId);
// True for every pack but a completion pack, which its owner must have been shown the need for.
bool ShouldPresentCompletionPack(const PlayerProfile& profile, std::string_view productId);
// The faction that the faction campaign's select screen shows, while it is the current screen.
std::optional<HeroFactionGroup> TryGetImmediateFactionSelection();
// Whether the shop lists a store pack for this profile; whether it was bought is asked apart.
bool ShouldDisplay(const PlayerProfile* profile, std::string_view productId);

// The completion pack of a hero's rarity (rare and up), and a hero's own pack; empty when there is none.
std::string CompletionProductFor(Rarity rarity);
std::string HeroPackProductFor(std::string_view heroName);
bool IsCompletionProduct(std::string_view productId);
// Unlocks the presentation of a completion pack for its owner, once; true when this call did.
bool ActivateCompletion(const PlayerProfile& profile, std::string_view productId, std::string_view trigger,
                        std::string_view reason, Rarity rarity, std::string_view source);

void NoteBlockedSkillUpgrade(const PlayerProfile& profile, Rarity heroRarity, int ownedTomes, int requiredTomes,
                             int64_t ownedGold, int requiredGold, std::string_view source);
void NoteBlockedGearUpgrade(const PlayerProfile& profile, const OwnedGearData& gear, std::string_view source);
void NoteBlockedStarUp(const PlayerProfile& profile, const HeroData& hero, int ownedShards, int requiredShards,
                       std::string_view source);

}  // namespace StorePackPresentationState
}  // namespace qv
