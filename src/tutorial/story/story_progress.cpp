/*
 * Stores each fact about the story as one boolean preference, under a key built from a prefix and
 * an id. Marking and unlocking write through Onboarding::SaveFlag, while clearing deletes the key
 * and saves the preferences itself. The two fixed tables supply the ids and their display labels,
 * and the boss table also serves StoryTrigger as its lookup from chapter to sequence.
 */
#include "tutorial/story/story_progress.h"

#include <fmt/format.h>

#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"

namespace qv::StoryProgress {
namespace {

constexpr const char* SEEN_PREFIX = "story_seen_";
constexpr const char* BACKSTORY_UNLOCK_PREFIX = "backstory_unlocked_";
constexpr int kSecondSectionLevel = 30;
constexpr int kThirdSectionChapter = 7;

// StoryTrigger builds these ids from the chapter number, as in ch3_intro, so an id of another form
// would not match the flag that is stored for it.
constexpr KnownSequence kChapterIntros[] = {
    {"ch1_intro", "Chapter 1 — Ashes of Ashgrove"},  {"ch2_intro", "Chapter 2 — Mountain Pass"},
    {"ch3_intro", "Chapter 3 — Volcanic Crater"},    {"ch4_intro", "Chapter 4 — Sunken Marsh"},
    {"ch5_intro", "Chapter 5 — Sunscorched Wastes"}, {"ch6_intro", "Chapter 6 — Eldergrove"},
    {"ch7_intro", "Chapter 7 — Cursed Vale"},        {"ch8_intro", "Chapter 8 — Demonic Citadel"},
    {"ch9_intro", "Chapter 9 — Heart of Frost"},
};

// The order matters: chapter N takes entry N - 1, so moving or inserting an entry gives later
// chapters a different boss.
constexpr KnownSequence kBossEncounters[] = {
    {"boss_alpha", "Boss — The Alpha"},
    {"boss_frost_warden", "Boss — Frost Warden"},
    {"boss_volcano_voice", "Boss — Volcano Voice"},
    {"boss_drowned", "Boss — The Drowned"},
    {"boss_desert_sentinel", "Boss — Desert Sentinel"},
    {"boss_bug_queen", "Boss — Corrupted Daughter"},
    {"boss_shadow_hound", "Boss — Shadow Hound"},
    {"boss_demon_lord", "Boss — The Demon Lord"},
    {"boss_pyralis", "Boss — Pyralis"},
};

std::string SeenKey(std::string_view sequenceId) { return fmt::format("{}{}", SEEN_PREFIX, sequenceId); }

// Hero Zirezo with section 2 gives backstory_unlocked_Zirezo_2.
std::string UnlockKey(std::string_view heroId, int sectionIndex) {
    return fmt::format("{}{}_{}", BACKSTORY_UNLOCK_PREFIX, heroId, sectionIndex);
}

}  // namespace

std::span<const KnownSequence> ChapterIntros() { return kChapterIntros; }
std::span<const KnownSequence> BossEncounters() { return kBossEncounters; }

void MarkSeen(std::string_view sequenceId) {
    if (!sequenceId.empty()) Onboarding::SaveFlag(SeenKey(sequenceId));
}

bool HasSeen(std::string_view sequenceId) { return !sequenceId.empty() && Prefs::GetBool(SeenKey(sequenceId)); }

void ClearSeen(std::string_view sequenceId) {
    Prefs::DeleteKey(SeenKey(sequenceId));
    Prefs::Save();
}

// The two conditions are independent: a hero at level 12 with chapter 8 cleared gets section 2 but
// not section 1.
void EvaluateBackstoryUnlocks(std::string_view heroId, int heroLevel, int highestChapterCleared) {
    if (heroLevel >= kSecondSectionLevel) UnlockBackstorySection(heroId, 1);
    if (highestChapterCleared >= kThirdSectionChapter) UnlockBackstorySection(heroId, 2);
}

bool IsBackstorySectionUnlocked(std::string_view heroId, int sectionIndex) {
    return !heroId.empty() && (sectionIndex == 0 || Prefs::GetBool(UnlockKey(heroId, sectionIndex)));
}

void UnlockBackstorySection(std::string_view heroId, int sectionIndex) {
    if (!heroId.empty() && sectionIndex > 0) Onboarding::SaveFlag(UnlockKey(heroId, sectionIndex));
}

}  // namespace qv::StoryProgress
