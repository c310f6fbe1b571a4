// Starts story sequences. Every call runs its continuation exactly once: when the sequence ends, or at once when none
// plays.
#pragma once

#include <string>

#include "base/event.h"

namespace qv::StoryTrigger {

// Whether the campaign stops for its story. While it does not, the three hooks below play nothing.
inline constexpr bool ForcedStoryEnabled = false;

void PlayById(const std::string& sequenceId, Action onComplete = {});
// Empty for a chapter that has none.
std::string BossSequenceForChapter(int chapter);

// True when a sequence has started.
bool TryPlayChapterIntro(int chapter, Action onComplete);
bool TryPlayBossDialog(int chapter, int stage, Action onComplete);
bool PlayIfUnseen(const std::string& sequenceId, Action onComplete);

}  // namespace qv::StoryTrigger
