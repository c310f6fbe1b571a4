// Every word of the forge stays readable on a small landscape screen.
#include <gmock/gmock.h>

#include "base/strings.h"
#include "forge_fixture.h"

namespace qv {
namespace {

using test::MakeArtifact;

constexpr float kSmallestPixels = 18;

// The lines of the driver's `texts` whose size is under the smallest readable one.
std::vector<std::string> TooSmall(const std::string& texts) {
    std::vector<std::string> small;
    for (const std::string& line : Split(texts, '\n', EmptyParts::Drop)) {
        const size_t end = line.rfind("px");
        if (end == std::string::npos) continue;
        const size_t start = line.rfind(' ', end);
        const std::optional<double> pixels = ParseDouble(line.substr(start + 1, end - start - 1));
        if (pixels && *pixels < kSmallestPixels) small.push_back(line);
    }
    return small;
}

class ForgeTextSizes : public test::ForgeFixture {
protected:
    ForgeTextSizes() {
        OwnedGearData fang = MakeArtifact("fang", GearStatType::CritChance, Rarity::Legendary);
        fang.hasSecondaryStat = true;
        fang.secondaryStat = GearStatType::LifeSteal;
        fang.secondaryValue = 4;
        fang.level = 3;
        profile->ownedGear.push_back(fang);
        profile->ownedGear.push_back(MakeArtifact("heart"));
        profile->EquipGear("Zure", "fang");
        profile->EquipGear("Ruvo", "heart");
        Relic().level = 8;  // four materials in the bar
        Fund(9'000'000, 1500);
        game.Resize({1280, 720});
    }
};

TEST_F(ForgeTextSizes, NoTextIsUnder18PixelsAt1280x720) {
    Open();
    Tap("@CostChip_Material_3");
    Shot("forge_sizes_panel");
    EXPECT_TRUE(Sees("SOURCE: Drops from Pyralis the Eternal"));
    EXPECT_EQ(Join(TooSmall(game.Run("texts")), "\n"), "");

    Tap("@AccessorySlot");
    Shot("forge_sizes_picker");
    EXPECT_EQ(Join(TooSmall(game.Run("texts")), "\n"), "");
}

TEST_F(ForgeTextSizes, NothingIsCutOffAtAnySize) {
    for (const WindowSize size : {WindowSize{1920, 1080}, {1280, 720}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        game.Resize(size);
        Open();
        Shot(fmt::format("forge_sizes_{}", size.width));
        EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
        Tap("@AccessorySlot");
        Shot(fmt::format("forge_sizes_picker_{}", size.width));
        EXPECT_THAT(game.Run("texts"), testing::Not(testing::HasSubstr("(cut off)")));
    }
}

}  // namespace
}  // namespace qv
