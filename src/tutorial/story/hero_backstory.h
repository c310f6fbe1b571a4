// A hero's written story, in sections that open as the player progresses.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

struct BackstorySection {
    std::string title;
    std::string body;
    std::string unlockHint;
    QV_RECORD(title, body, unlockHint)
};

struct HeroBackstory {
    std::string heroId;  // names the unlock flags
    std::string tagline;
    std::vector<BackstorySection> sections = std::vector<BackstorySection>(3);
    QV_RECORD(heroId, tagline, sections)

    // Null when none has been written.
    static const HeroBackstory* LoadFor(const std::string& heroName);
};

}  // namespace qv
