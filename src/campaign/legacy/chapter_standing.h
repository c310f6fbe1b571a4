// How far a player has come in a chapter on the selected tier, as the chapter cards tell it.
// A null profile is a player who is not signed in yet.
#pragma once

#include <string>

#include "core/enums.h"

namespace qv {
struct ChapterData;
struct PlayerProfile;
}  // namespace qv

namespace qv::legacy {

struct ChapterStanding {
    ContentDifficultyTier tier = ContentDifficultyTier::Tier1;  // normal for a chapter that has no hard tier
    int expectedStages = 0;
    int clearedStages = 0;
    int earnedStars = 0;
    int maxStars = 0;

    static ChapterStanding Of(const ChapterData& chapter, const PlayerProfile* profile);
    bool IsHard() const { return tier == ContentDifficultyTier::Tier2; }
    bool IsMaxed() const { return earnedStars >= maxStars; }
};

// A story chapter by the selected tier's rule; any other once the chapter numbered before it is cleared.
bool IsChapterOpen(const ChapterData& chapter, const PlayerProfile* profile);
std::string ChapterHeading(int chapterNumber, bool hard);
std::string UnlockHint(int chapterNumber, bool hard);
// How many of a row of stars stand for the earned share: at least one for anything earned.
int LitStars(int earned, int maximum, int starsInRow);

}  // namespace qv::legacy
