// The four factions that have a campaign, in the order of their cards, and who may enter each.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/color.h"

namespace qv {

struct PlayerProfile;

struct FactionSpec {
    const char* id;  // stored in the preferences and sent in telemetry
    const char* label;
    const char* heroId;  // of the hero on the card
    const char* heroLabel;
    const char* tagline;
    const char* backgroundPath;
    const char* portraitPath;
    const char* iconPath;
    int chapter;  // the core one
    const char* tokenItemTypeName;
    Color theme;
    const char* missingHeroLabel;
};

namespace FactionSpecs {

const std::array<FactionSpec, 4>& All();
// The first faction's for an unknown id.
int IndexOf(std::string_view id);

bool ProfileOwnsFactionHero(const PlayerProfile& profile, const FactionSpec& faction);
// `preferred` when the player has a hero of that faction, else the first of which they have one, else -1.
int FindOwnedFactionIndex(const PlayerProfile& profile, int preferred);

enum class Entry { Open, Unavailable, StoryLocked, NoHero };
Entry EntryFor(const PlayerProfile* profile, const FactionSpec& faction);
std::string EntryLabel(Entry entry, const FactionSpec& faction);

}  // namespace FactionSpecs
}  // namespace qv
