// A chapter as it is authored: 1 to 9 are the story, 10 and 11 the weekly dungeons, 21 to 28 the faction campaigns.
// Art is held as catalogue keys.
#pragma once

#include <string>
#include <vector>

#include "base/color.h"
#include "base/record.h"
#include "core/enums.h"

namespace qv {

struct StageData;

struct ChapterData {
    static constexpr bool kNamedByKey = true;

    std::string name;  // of the asset
    int chapterNumber = 1;
    std::string chapterName = "Forest of Shadows";
    std::string description = "An ancient forest filled with dark creatures";
    std::string cardImage;
    std::string battleBackground;
    std::vector<std::string> parallaxLayers;
    std::vector<float> parallaxSpeeds;
    Color themeColor{0.4f, 0.2f, 0.6f, 1};
    std::vector<const StageData*> stages;
    bool configuredStagesOnly = false;  // the map shows only these stages, not always ten
    std::string stageSelectTitleOverride;
    int gameplayChapterNumberOverride = 0;  // counts from 1
    bool unlockAllStagesForTesting = false;
    std::string dungeonId;
    bool usesHardCampaignBalance = false;
    int dungeonOrder = 0;
    std::string dungeonUnlockStageId;
    bool restrictToFaction = false;
    HeroFactionGroup requiredFaction = HeroFactionGroup::Human;
    int requiredPlayerLevel = 1;
    int requiredPreviousChapterCleared = 0;

    // Each is null when its asset is missing.
    static const ChapterData* Load(std::string_view assetPath);
    static const ChapterData* LoadStory(int chapterNumber);
    static std::string StoryAssetPath(int chapterNumber);

    // The number that energy prices and balance go by.
    int GameplayChapterNumber() const;
    // Counting from 1; null past the list.
    const StageData* StageAt(int stageNumber) const;

    QV_RECORD(name, chapterNumber, chapterName, description, cardImage, battleBackground, parallaxLayers,
              parallaxSpeeds, themeColor, stages, configuredStagesOnly, stageSelectTitleOverride,
              gameplayChapterNumberOverride, unlockAllStagesForTesting, dungeonId, usesHardCampaignBalance,
              dungeonOrder, dungeonUnlockStageId, restrictToFaction, requiredFaction, requiredPlayerLevel,
              requiredPreviousChapterCleared)
};

}  // namespace qv
