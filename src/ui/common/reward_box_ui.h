// Reward tiles: a frame, an icon, an amount, a coloured name and, for an uncertain drop, its chance. A reward key is
// "Gold", "Gems", "Energy", an item's name or a hero shard key.
#pragma once

#include <string>
#include <string_view>

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv::RewardBoxUI {

// "RewardsGrid", with cells to suit that many tiles. The caller places it.
Widget BuildGrid(const Widget& parent, int entryCount);

// `chance` is a fraction; 1 shows none.
Widget BuildBox(const Widget& parent, std::string_view key, std::string_view amountText, float chance = 1);
Widget BuildBox(const Widget& parent, const SpriteSource& icon, std::string_view label, Color labelColor,
                Rarity frameRarity, std::string_view amountText, float chance = 1);
Widget BuildBox(const Widget& parent, const SpriteSource& icon, std::string_view label, Color labelColor,
                std::string_view framePath, std::string_view amountText, float chance = 1);

Sprite ResolveIcon(std::string_view key);
Color LabelColor(std::string_view key);
Color RarityColorFor(Rarity rarity);
// These two answer a sprite's key.
std::string FrameSpriteFor(std::string_view key);
std::string FramePathForRarity(Rarity rarity);
Sprite FrameSpriteForRarity(Rarity rarity);
Sprite LoadSprite(std::string_view path);

}  // namespace qv::RewardBoxUI
