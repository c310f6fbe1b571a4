/*
 * Writes stage numbers for display, replacing a faction chapter by its area; the text overload
 * splits the id and passes its numbers to the other one.
 */
#include "campaign/rules/stage_numbering.h"

#include <fmt/format.h>

#include "base/strings.h"
#include "campaign/rules/faction_campaign_progression.h"

namespace qv::StageNumbering {

std::string ForPlayer(int chapterNumber, int stageNumber) {
    const bool faction = FactionCampaignProgression::IsFactionChapter(chapterNumber);
    // Chapters 21 to 24 all show as 1, so the result cannot serve as an id: 21-4 and 23-4 both
    // read "1-4".
    const int shown = faction ? FactionCampaignProgression::AreaForChapter(chapterNumber) : chapterNumber;
    return fmt::format("{}-{}", shown, stageNumber);
}

std::string ForPlayer(std::string_view stageId) {
    const size_t dash = stageId.find('-');
    if (dash == std::string_view::npos) return std::string(stageId);
    const std::optional<int> chapter = ParseInt(stageId.substr(0, dash));
    const std::optional<int> stage = ParseInt(stageId.substr(dash + 1));
    return chapter && stage ? ForPlayer(*chapter, *stage) : std::string(stageId);
}

}  // namespace qv::StageNumbering
