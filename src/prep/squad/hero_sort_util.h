// The order of the hero picker, and the bar that changes it. The choice is kept on the device, in the two entries that
// the hero collection uses too.
#pragma once

#include <array>
#include <vector>

#include "base/event.h"
#include "core/definitions/owned_hero.h"
#include "core/enums.h"

namespace qv {

class Widget;

namespace HeroSortUtil {

inline constexpr const char* SortKeyPref = "QV_HeroSortKey";
inline constexpr const char* SortAscPref = "QV_HeroSortAsc";
inline constexpr std::array Labels{"POWER", "RARITY", "LEVEL"};
inline constexpr float CaptionHeight = 26;
inline constexpr float InnerGap = 4;
inline constexpr float ButtonRowHeight = 62;
inline constexpr float BarHeight = CaptionHeight + InnerGap + ButtonRowHeight;

// An index into Labels.
int Key();
bool Asc();
// A new key starts descending; the current one turns round.
void Choose(int key);
void Sort(std::vector<OwnedHero>& heroes);

// In the order that the picker lists them.
enum class Matchup { Strong, Gloam, None };
Matchup BossMatchupPriority(const OwnedHero& hero, Element bossElement);
void PrioritizeBossMatchups(std::vector<OwnedHero>& heroes, Element bossElement);

// "HeroSortBar", along the parent's top edge.
Widget BuildBar(const Widget& parent, Action onChanged);

}  // namespace HeroSortUtil
}  // namespace qv
