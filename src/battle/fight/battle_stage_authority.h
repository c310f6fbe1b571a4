// The id under which the backend approves and settles a battle of a chapter's stage.
#pragma once

#include <string>

namespace qv {

class IBackendService;
struct ChapterData;
struct PlayerProfile;
struct StageData;

class BattleStageAuthority {
public:
    // "3-7", "Hard_3-7" or "Dungeon_12_4"; empty when the stage cannot be fought now. Any argument may be null.
    static std::string Resolve(const ChapterData* chapter, const StageData* stage, const IBackendService* backend,
                               const PlayerProfile* profile);
    // Negative when no week is known. Without a profile, the current player's is used.
    static int ResolveDungeonWeek(const PlayerProfile* profile, const IBackendService* backend);
};

}  // namespace qv
