// What the Orrery screen writes, worked out with no window: percentages, countdowns, numbers, the pity and contract
// lines, the focus lines, the shard disclosure, the failure texts of a spin and the portrait crop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/geometry.h"
#include "summon/roulette_manager.h"

namespace qv {
struct HeroData;
struct OrreryEssenceOffer;
struct PlayerProfile;
struct RouletteSpinResult;
}  // namespace qv

namespace qv::RouletteScreenTexts {

// What a stake says while a spin waits to be sent again, and what a press says if the stake was changed meanwhile.
inline constexpr const char* kFinishThePendingSpin = "Retry the pending spin before changing the stake.";

// 0.02 is "2.0%", clamped to 0 … 100.
std::string PctOdds(float chance);
// 0.62 is "62%".
std::string Pct(float fraction);
// 0.7 is "70%", 0.015 "1.5%".
std::string PctFine(float fraction);
// "3D 5H", "5H 7M" or "42M".
std::string FormatRotationCountdown(TimeSpan remaining);
// 9,999; 12K; 1.2M.
std::string FormatNumber(int64_t value);
std::string OfferDisplayName(const OrreryEssenceOffer* offer);

struct PityTexts {
    std::string label, count, detail;
    float fill = 0;  // 0 … 1
};
// Without a count of its own, the label carries the count and the detail stays on one line.
PityTexts Pity(const PlayerProfile* profile, bool separateCount = true);

struct RosterTexts {
    std::string name, week, countdown;
};
RosterTexts Roster(const RouletteManager::RotationMetadata& rotation, DateTime now);

struct ContractTexts {
    std::string promise, progress;
    float fill = 0;
};
ContractTexts Contract(const PlayerProfile* profile);
std::string SigilText(const PlayerProfile* profile);
std::string EssenceChipText(int balance);
std::string EssencePopupBalance(int balance);
std::string EssenceOfferLabel(const OrreryEssenceOffer* offer);

struct FocusTexts {
    std::string name, reward, progress;
    float fill = 0;
};
// For the selected hero, or none when every hero is funded.
FocusTexts Focus(const HeroData* hero, const PlayerProfile* profile);

std::string ShardDisclosure();

// The older side-panel layout's focus lines and its shard table with the next pull's chance of each hero.
FocusTexts SidePanelFocus(const HeroData* hero, const PlayerProfile* profile);
std::string ShardOddsDisclosure(const PlayerProfile* profile);

// The spin button's cost line and whether the gem icon shows beside it.
struct SpinCost {
    std::string text;
    bool gemIcon = false;
};
SpinCost SpinCostFor(const PlayerProfile* profile, RouletteManager::Stake stake);

bool IsDefiniteRouletteRequestFailure(std::string_view errorCode);
std::string BuildRouletteFailureMessage(const RouletteSpinResult* result);

// A portrait in a clipping viewport: its size and where it sits, so that a tall one shows its upper part.
struct Crop {
    Vec2 size, position;
};
Crop PortraitCrop(Vec2 spriteSize, float width, float viewportHeight, float verticalBias);

}  // namespace qv::RouletteScreenTexts
