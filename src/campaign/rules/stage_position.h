// Where a stage stands in the game, and the plain id ("3-7") made of that.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct StagePosition {
    int chapter = 0;
    int stage = 0;

    // Only an id exactly as Id() writes it: no blanks, signs or leading zeros.
    static std::optional<StagePosition> Parse(std::string_view id);
    std::string Id() const;
    bool operator==(const StagePosition&) const = default;
};

}  // namespace qv
