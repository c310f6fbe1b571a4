// The dungeons' weeks: which element each week has, and when the next begins.
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "campaign/dungeon_weekly_rotation.h"

namespace qv::DungeonWeeklyRotation {
namespace {

constexpr std::array Elements{Element::Water, Element::Fire, Element::Wind, Element::Dark};
constexpr int kDaysPerWeek = 7;

}  // namespace

DateTime RotationEpochUtc() { return {2026, 7, 27}; }

int GetWeekIndex(DateTime utc) {
    return static_cast<int>(FloorDivide((utc - RotationEpochUtc()).ticks, kDaysPerWeek * kTicksPerDay));
}

Element GetElementForWeek(int week) { return Elements[FloorModulo(week, Count(Elements))]; }
Element GetElement(DateTime utc) { return GetElementForWeek(GetWeekIndex(utc)); }
DateTime GetNextResetUtc(DateTime utc) { return RotationEpochUtc().AddDays(kDaysPerWeek * (GetWeekIndex(utc) + 1)); }

std::string FormatRemaining(DateTime utc) {
    const TimeSpan left = GetNextResetUtc(utc) - utc;
    if (left.Days() >= 1) return fmt::format("ACTIVE: {}D {}H", left.Days(), left.Hours());
    return fmt::format("ACTIVE: {}H {}M", left.Hours(), left.Minutes());
}

std::string GetDisplayName(Element element) { return ToUpper(ElementMatrix::GetDisplayName(element)); }
Color GetAccentColor(Element element) { return ElementMatrix::GetGroupColor(element).WithAlpha(1); }

}  // namespace qv::DungeonWeeklyRotation
