// The dungeons' weeks: which element each week has, and when the next begins.
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "campaign/dungeon_weekly_rotation.h"

namespace qv::DungeonWeeklyRotation {
namespace {

// The order is the rotation: week 0 is Water, week 3 is Dark and week 4 is Water again. Reordering
// it changes the element of past weeks too.
constexpr std::array Elements{Element::Water, Element::Fire, Element::Wind, Element::Dark};
constexpr int kDaysPerWeek = 7;

}  // namespace

// The start of week 0. It is a Monday, so weeks turn over on Mondays.
DateTime RotationEpochUtc() { return {2026, 7, 27}; }

// Flooring rather than truncating puts the moment just before the epoch in week -1, not in week 0.
int GetWeekIndex(DateTime utc) {
    return static_cast<int>(FloorDivide((utc - RotationEpochUtc()).ticks, kDaysPerWeek * kTicksPerDay));
}

// The floored modulo keeps the index inside the array for negative weeks: -1 gives 3, Dark.
Element GetElementForWeek(int week) { return Elements[FloorModulo(week, Count(Elements))]; }
Element GetElement(DateTime utc) { return GetElementForWeek(GetWeekIndex(utc)); }
// Strictly later than the given time. Ten days after the epoch is week 1, so the reset falls on
// day 14; exactly at a reset the next one is seven days off.
DateTime GetNextResetUtc(DateTime utc) { return RotationEpochUtc().AddDays(kDaysPerWeek * (GetWeekIndex(utc) + 1)); }

std::string FormatRemaining(DateTime utc) {
    const TimeSpan left = GetNextResetUtc(utc) - utc;
    if (left.Days() >= 1) return fmt::format("ACTIVE: {}D {}H", left.Days(), left.Hours());
    return fmt::format("ACTIVE: {}H {}M", left.Hours(), left.Minutes());
}

std::string GetDisplayName(Element element) { return ToUpper(ElementMatrix::GetDisplayName(element)); }
Color GetAccentColor(Element element) { return ElementMatrix::GetGroupColor(element).WithAlpha(1); }

namespace {

struct Selection {
    const ChapterData* chapter;
    const StageData* stage;
    int week;
};

// One selection for the whole program, kept until the next freeze. Its pointers are only compared,
// never followed.
std::optional<Selection> frozenSelection;

EncounterSnapshot SnapshotOf(int week) { return {GetElementForWeek(week), week}; }

}  // namespace

void FreezeSelectionSnapshot(const ChapterData* chapter, const StageData* stage, int week) {
    frozenSelection.reset();
    if (chapter && stage && week >= 0) frozenSelection = {chapter, stage, week};
}

std::optional<EncounterSnapshot> TryGetSelectionSnapshot(const ChapterData* chapter, const StageData* stage) {
    if (!frozenSelection || frozenSelection->chapter != chapter || frozenSelection->stage != stage) return std::nullopt;
    return SnapshotOf(frozenSelection->week);
}

// Goes by the given time alone and ignores any frozen selection, unlike TryGetEncounterSnapshot.
std::optional<Element> TryGetBossElement(const ChapterData* chapter, const StageData* stage, DateTime utc) {
    if (!IsDungeonBossStage(chapter, stage)) return std::nullopt;
    return GetElement(utc);
}

std::optional<EncounterSnapshot> TryGetEncounterSnapshot(const ChapterData* chapter, const StageData* stage,
                                                         DateTime utc) {
    // Checked before the clock, so a reset after the selection cannot change its element.
    if (const auto frozen = TryGetSelectionSnapshot(chapter, stage)) return frozen;
    if (!IsDungeonBossStage(chapter, stage)) return std::nullopt;
    return SnapshotOf(GetWeekIndex(utc));
}

// "Dungeon_<week>_<stage>", or "Dungeon_<dungeon id>_<week>_<stage>".
std::optional<EncounterSnapshot> TryGetAuthoritySnapshot(std::string_view authorityStageId) {
    const std::vector<std::string> parts = Split(authorityStageId, '_');
    if ((parts.size() != 3 && parts.size() != 4) || parts.front() != "Dungeon") return std::nullopt;
    // The week is second from last in both forms: index 1 of "Dungeon_7_3", index 2 of the longer
    // one. Text that is no number becomes -1 and is refused below.
    const int week = ParseInt(parts[parts.size() - 2]).value_or(-1);
    if (week < 0) return std::nullopt;
    return SnapshotOf(week);
}

}  // namespace qv::DungeonWeeklyRotation
