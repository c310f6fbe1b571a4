// The scenery agrees with the code that lays buttons over it, and a battle's pictures stay affordable.
#include <fstream>
#include <sstream>

#include "base/data_assets.h"
#include "battle/rules/stage_data.h"
#include "campaign/map/campaign_stage_map_layout.h"
#include "campaign/map/faction_stage_map_layout.h"
#include "campaign/rules/chapter_data.h"
#include "engine/assets/assets.h"

namespace qv {
namespace {

// The size of the map drawing in its own units, used to turn node positions into fractions.
constexpr Vec2 kMapSize{1920, 1080};

// Chapters from both folders in one list. The dungeon chapters lie in "Chapters", so they are
// included.
std::vector<const ChapterData*> AllChapters() {
    std::vector<const ChapterData*> chapters = DataAssets::LoadAll<ChapterData>("Chapters");
    for (const ChapterData* chapter : DataAssets::LoadAll<ChapterData>("FactionChapters")) chapters.push_back(chapter);
    return chapters;
}

// The clearings of the chapter's map, as fractions of the picture from its bottom-left corner.
std::vector<Vec2> PaintedNodes(const ChapterData& chapter) {
    // The part after the last slash names the drawing. Without a slash, rfind gives npos, and
    // adding 1 wraps to 0, which keeps the whole string.
    const std::string theme = chapter.cardImage.substr(chapter.cardImage.rfind('/') + 1);
    std::ifstream file(QV_PROJECT_DIR "/assets/art/scenery/maps/" + theme + ".svg");
    std::string quoted;
    // Splitting at quotation marks yields markup and attribute values in turn. The loop stops at
    // the piece that ends in nodes=, so the next read is that attribute's value. If the file does
    // not open, no node is returned and the caller's count check fails.
    while (std::getline(file, quoted, '"') && !quoted.ends_with("nodes=")) {
    }
    std::getline(file, quoted, '"');

    std::istringstream points(quoted);
    std::vector<Vec2> nodes;
    Vec2 point;
    // Reads "x,y" pairs separated by white space until one fails to parse. SVG counts y downwards,
    // hence the flip: "960,270" becomes (0.5, 0.75).
    for (char comma; points >> point.x >> comma >> point.y;)
        nodes.push_back({point.x / kMapSize.x, 1 - point.y / kMapSize.y});
    return nodes;
}

TEST(SceneryTest, EveryStageButtonStandsOnAPaintedClearing) {
    int maps = 0;
    for (const ChapterData* chapter : AllChapters()) {
        const int number = chapter->chapterNumber;
        const auto nodeUv = FactionStageMapLayout::IsFactionChapter(number) ? FactionStageMapLayout::TryGetNodeUv
                                                                            : CampaignStageMapLayout::TryGetNodeUv;
        // A chapter without a position for its first stage has no laid-out map and is skipped.
        if (!nodeUv(number, 1)) continue;
        ++maps;
        const std::vector<Vec2> painted = PaintedNodes(*chapter);
        ASSERT_EQ(std::ssize(painted), CampaignStageMapLayout::StagesPerChapter) << "chapter " << number;
        for (int stage = 1; stage <= std::ssize(painted); ++stage) {
            // Painted nodes must be listed in stage order. The tolerance of 0.002 is just under 4
            // units across the 1920 and about 2 up the 1080.
            EXPECT_NEAR(painted[stage - 1].x, nodeUv(number, stage)->x, 0.002) << number << "-" << stage;
            EXPECT_NEAR(painted[stage - 1].y, nodeUv(number, stage)->y, 0.002) << number << "-" << stage;
        }
    }
    // Keeps the skip above honest: if the layouts stopped answering, the loop would check nothing
    // and still pass.
    EXPECT_EQ(maps, 17);
}

TEST(SceneryTest, EveryChaptersBackdropHasASpeedForEachLayerAndFitsItsMemoryBudget) {
    // At four bytes a pixel, a 1920x1080 picture takes 8,294,400 bytes. Three of them come to
    // 24,883,200 and fit within the 26,214,400 allowed, while a fourth would not.
    constexpr float kBudgetBytes = 25 * 1024 * 1024;
    for (const ChapterData* chapter : AllChapters()) {
        SCOPED_TRACE(chapter->chapterName);
        EXPECT_FALSE(chapter->parallaxLayers.empty());
        EXPECT_EQ(chapter->parallaxSpeeds.size(), chapter->parallaxLayers.size());
        std::vector<std::string> pictures = chapter->parallaxLayers;
        // The battle background counts towards the same budget as the layers.
        pictures.push_back(chapter->battleBackground);
        float bytes = 0;
        for (const std::string& key : pictures) {
            const Vec2 size = Assets::LoadTexture(key).Size();
            bytes += 4 * size.x * size.y;
        }
        EXPECT_LE(bytes, kBudgetBytes);
    }
}

}  // namespace
}  // namespace qv
