// The modes of the game-modes hub as its scene lists them, and the rules that lock them and their chapters.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

struct ChapterData;

// One position of the chapter stepper. Art is held as catalogue keys.
struct HubChapter {
    int number = 0;
    std::string name;
    std::string description;  // blank for the mode's, as is the art
    std::string detailArt;
    std::string campaignChapterAssetPath;  // blank for the one that the number implies
    int stageCount = 10;
    QV_RECORD(number, name, description, detailArt, campaignChapterAssetPath, stageCount)
};

struct HubMode {
    std::string id;
    std::string displayName;
    std::string subtitle;
    std::string subtitleLocked = "Clear to Unlock";
    std::string icon;
    std::string detailArt;
    std::string description;
    std::string lockNote;
    bool locked = false;
    bool crimsonTab = false;
    std::vector<std::string> rewardIcons;  // for a slot that the mode's own rule leaves empty
    std::vector<HubChapter> chapters;
    std::string sceneName;
    QV_RECORD(id, displayName, subtitle, subtitleLocked, icon, detailArt, description, lockNote, locked, crimsonTab,
              rewardIcons, chapters, sceneName)

    bool Is(std::string_view modeId) const;
    const std::string& ShownSubtitle() const { return locked ? subtitleLocked : subtitle; }

    // Brings the lock and its texts up to date with the current player.
    void RefreshLock();

    // The functions below take an index into `chapters`.
    std::string ResolveChapterAssetPath(int index) const;
    const ChapterData* LoadChapter(int index) const;
    bool IsChapterUnlocked(int index) const;
    bool HasClaimableStarRewards(int index) const;
    // "Clear Chapter 1 • Stage 10 to unlock"
    std::string ChapterLockHint(int index) const;
    // What a tap on the locked Enter tells: the mode's lock note, or what opens the chapter, as its stage map says it.
    std::string EnterLockedReason(int index) const;
    // The highest open chapter.
    int InitialChapterIndex() const;
    void RememberChapter(int index) const;
};

}  // namespace qv
