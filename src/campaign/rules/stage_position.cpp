/*
 * Converts between a chapter and stage pair and its text id, accepting only text that Id() would
 * write again.
 */
#include "campaign/rules/stage_position.h"

#include "base/strings.h"

namespace qv {

std::optional<StagePosition> StagePosition::Parse(std::string_view id) {
    const std::vector<std::string> parts = Split(id, '-');
    if (parts.size() != 2) return std::nullopt;
    const std::optional<int> chapter = ParseInt(parts[0]);
    const std::optional<int> stage = ParseInt(parts[1]);
    if (!chapter || !stage) return std::nullopt;
    const StagePosition position{*chapter, *stage};
    // Writing the numbers back catches other spellings: "03-7" cannot pass, as Id() writes no
    // leading zero.
    if (position.Id() != id) return std::nullopt;
    return position;
}

std::string StagePosition::Id() const { return fmt::format("{}-{}", chapter, stage); }

}  // namespace qv
