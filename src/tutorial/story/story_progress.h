// What has been seen of the story, and which sections of the heroes' backstories are open. The flags belong to the
// device, not to an account. An empty id is never stored, seen or unlocked.
#pragma once

#include <span>
#include <string_view>

namespace qv::StoryProgress {

struct KnownSequence {
    const char* id;
    const char* label;
};

// One for each chapter, in order.
std::span<const KnownSequence> ChapterIntros();
std::span<const KnownSequence> BossEncounters();

void MarkSeen(std::string_view sequenceId);
bool HasSeen(std::string_view sequenceId);
void ClearSeen(std::string_view sequenceId);

// Unlocks are never taken back.
void EvaluateBackstoryUnlocks(std::string_view heroId, int heroLevel, int highestChapterCleared);
// Section 0 is always open.
bool IsBackstorySectionUnlocked(std::string_view heroId, int sectionIndex);
void UnlockBackstorySection(std::string_view heroId, int sectionIndex);

}  // namespace qv::StoryProgress
