/*
 * Keeps one fixed record of text keys, icon and accent colour for each kind of limited event and
 * hands out references to them. A lookup by wire text is parsed into a kind first and then takes
 * the lookup by kind, so both routes end at the same two objects. The records are function-local
 * statics, built on the first call and kept until the program exits, which lets the popup hold a
 * plain pointer to one.
 */
#include "events/limited_progress_event_catalog.h"

namespace qv {

const LimitedProgressEventPresentation& LimitedProgressEventCatalog::Get(LimitedProgressEventKind kind) {
    static const LimitedProgressEventPresentation expedition{
        .kind = LimitedProgressEventKind::Expedition,
        .wireKind = "expedition",
        .eventIdPrefix = "astral_expedition_",
        .titleKey = "limited_event.expedition.title",
        .rowSubtitleKey = "limited_event.expedition.row_subtitle",
        .instructionKey = "limited_event.expedition.instruction",
        .loreKey = "limited_event.expedition.lore",
        .rulesKey = "limited_event.expedition.rules",
        .scoreLabelKey = "limited_event.expedition.score_label",
        .iconPath = ExpeditionIconPath,
        .accent = {0.38f, 0.72f, 1, 1},
    };
    static const LimitedProgressEventPresentation ascension{
        .kind = LimitedProgressEventKind::Ascension,
        .wireKind = "ascension",
        .eventIdPrefix = "hall_of_ascension_",
        .titleKey = "limited_event.ascension.title",
        .rowSubtitleKey = "limited_event.ascension.row_subtitle",
        .instructionKey = "limited_event.ascension.instruction",
        .loreKey = "limited_event.ascension.lore",
        .rulesKey = "limited_event.ascension.rules",
        .scoreLabelKey = "limited_event.ascension.score_label",
        .iconPath = AscensionIconPath,
        .accent = {0.82f, 0.42f, 1, 1},
    };
    // A value outside the enum also lands on the expedition, so there is no failure path.
    return kind == LimitedProgressEventKind::Ascension ? ascension : expedition;
}

const LimitedProgressEventPresentation& LimitedProgressEventCatalog::Get(std::string_view wireKind) {
    return Get(TryParseKind(wireKind).value_or(LimitedProgressEventKind::Expedition));
}

// Text that names no kind gives an empty optional, so a caller can tell "unknown" from
// "expedition" and pick its own fallback.
std::optional<LimitedProgressEventKind> LimitedProgressEventCatalog::TryParseKind(std::string_view wireKind) {
    return ParseEnum<LimitedProgressEventKind>(wireKind, Case::Ignore);
}

}  // namespace qv
