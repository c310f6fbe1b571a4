// The reward cards of a sweep's result: their two shapes, their colours, and how they appear.
#pragma once

#include "core/enums.h"
#include "engine/ui/widget.h"

namespace qv::SweepCards {

enum class Frame { Plain, Rare, Epic };

struct Look {
    Color color;  // of the value
    Frame frame = Frame::Plain;
};

struct Card {
    std::string icon;
    std::string value;
    std::string label;
    Look look;
};

Look LookForRarity(Rarity rarity);
Look LookForMaterialKey(std::string_view key);

// The amount is the child "Value".
Widget SpawnRewardCard(const Widget& grid, const Card& card);
Widget SpawnTallCard(const Widget& grid, const Card& card);

// Fades the grid's cards in, one after the other.
void StaggerGrid(const Widget& grid, float startDelay, float delayBetween, float fadeDuration);
void TriggerParticleBurst(const Widget& anchor, Color tint, int count);

}  // namespace qv::SweepCards
