/*
 * Finds chapter definitions by asset path and supplies the chapter values that need a fallback or
 * a range check. A story chapter's number becomes a path, and Load turns that into the catalogue
 * key.
 */
#include "campaign/rules/chapter_data.h"

#include "base/collections.h"
#include "base/data_assets.h"
#include "battle/rules/stage_data.h"

namespace qv {

// "Assets/Data/Chapters/Chapter_01.asset" is the definition "Chapters/Chapter_01".
const ChapterData* ChapterData::Load(std::string_view assetPath) {
    constexpr std::string_view kRoot = "Assets/Data/";
    constexpr std::string_view kExtension = ".asset";
    // Each part is cut only where present, so a bare key passes through unchanged.
    if (assetPath.starts_with(kRoot)) assetPath.remove_prefix(kRoot.size());
    if (assetPath.ends_with(kExtension)) assetPath.remove_suffix(kExtension.size());
    return DataAssets::Load<ChapterData>(assetPath);
}

const ChapterData* ChapterData::LoadStory(int chapterNumber) { return Load(StoryAssetPath(chapterNumber)); }

std::string ChapterData::StoryAssetPath(int chapterNumber) {
    // Padded to two digits: 3 gives "Chapter_03".
    return fmt::format("Assets/Data/Chapters/Chapter_{:02}.asset", chapterNumber);
}

int ChapterData::GameplayChapterNumber() const {
    // The default of 0 means no override.
    return gameplayChapterNumberOverride >= 1 ? gameplayChapterNumberOverride : chapterNumber;
}

const StageData* ChapterData::StageAt(int stageNumber) const {
    return stageNumber >= 1 && stageNumber <= Count(stages) ? stages[stageNumber - 1] : nullptr;
}

}  // namespace qv
