#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/strings.h"
#include "engine/assets/asset_files.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::HasSubstr;

constexpr const char* kBox = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"><?default c="#ff0000"?>
    <rect id="part-left" data-pivot="6 7" x="4" y="4" width="12" height="6" fill="${c|dark .5}"/>
    <g id="part-empty"/></svg>)";

// Runs the real baker on a small project of its own.
class Baker : public testing::Test {
protected:
    Baker() { Write("assets/art/box.svg", kBox); }

    void Write(const fs::path& file, const std::string& content) {
        fs::create_directories((_root / file).parent_path());
        std::ofstream(_root / file) << content;
    }

    std::string Read(const fs::path& file) {
        return (std::ostringstream() << std::ifstream(_root / file).rdbuf()).str();
    }

    bool Bake(const std::string& entries) {
        Write("assets/catalogue/test.json", R"({"entries": {)" + entries + "}}");
        const fs::path baker = fs::path(AssetFiles::PathOf("../quorvane-bake")).lexically_normal();
        const std::string command =
            "cd '" + _root.string() + "' && '" + baker.string() + "' --cache cache --out out 2>errors";
        return std::system(command.c_str()) == 0;
    }

    // Key, kind, file and details; nothing for an unknown key.
    std::vector<std::string> Row(const std::string& key) {
        for (const std::string& line : Split(Read("out/catalogue.tsv"), '\n'))
            if (line.starts_with(key + "\t")) return Split(line, '\t');
        return {};
    }

    test::TempFolder _folder;
    fs::path _root = _folder.Path();
};

TEST_F(Baker, SmallSpritesShareAPageAndLargeOnesHaveTheirOwn) {
    ASSERT_TRUE(Bake(R"("a": {"svg": "box.svg", "border": 3}, "b": {"like": "a", "scale": 2},
                        "big": {"like": "a", "size": [900, 450]}, "same": "b")"));
    EXPECT_EQ(Row("a").at(2), Row("b").at(2));
    EXPECT_THAT(Row("b").at(3), EndsWith(" 80 40 2 0.5 0.5 3 3 3 3"));
    EXPECT_THAT(Row("big").at(3), testing::StartsWith("900 450 0 0 900 450 "));
    EXPECT_EQ(Row("same").at(3), Row("b").at(3));
}

TEST_F(Baker, APartIsTrimmedAndKeepsItsPivot) {
    ASSERT_TRUE(Bake(R"("rig": {"svg": "box.svg", "parts": true})"));
    EXPECT_THAT(Row("rig/left").at(3), HasSubstr(" 16 10 1 0.25 0.5 "));
    EXPECT_TRUE(Row("rig/empty").empty());
}

TEST_F(Baker, RebakesWhatChangedAndRemovesWhatIsGone) {
    const std::string entries = R"("a": {"svg": "outer.svg"})";
    Write("assets/art/outer.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"><?include box.svg?></svg>)");
    Write("assets/data/old.json", "{}");
    ASSERT_TRUE(Bake(entries));
    const fs::path page = _root / "out" / Row("a").at(2);
    const auto written = fs::last_write_time(page);
    ASSERT_TRUE(Bake(entries));
    EXPECT_EQ(fs::last_write_time(page), written);
    EXPECT_EQ(Read("out/data/old.json"), "{}");

    Write("assets/art/box.svg", Replace(kBox, "#ff0000", "#00ff00"));
    fs::remove(_root / "assets/data/old.json");
    ASSERT_TRUE(Bake(entries));
    EXPECT_TRUE(fs::exists(_root / "out" / Row("a").at(2)));
    EXPECT_FALSE(fs::exists(page));
    EXPECT_FALSE(fs::exists(_root / "out/data/old.json"));
}

TEST_F(Baker, LeavesAFolderOfOtherFilesAlone) {
    Write("out/letter.txt", "keep me");
    EXPECT_FALSE(Bake(""));
    EXPECT_EQ(Read("out/letter.txt"), "keep me");
}

TEST_F(Baker, AFaultNamesFileKeyAndCause) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("a": {"svg": "box.svg", "colour": 1})", "unknown field \"colour\""},
        {R"("a": {"svg": "lost.svg"})", "lost.svg"},
        {R"("a": {"svg": "box.svg", "params": {"c": "${nope}"}})", "unknown parameter \"nope\""},
        {R"("a": {"svg": "box.svg", "params": {"c": "red"}})", "not a #rrggbb colour"},
        {R"("a": {"like": "a"})", "circle"},
        {R"("a": "b", "b": "a")", "there is no asset"},
    };
    for (const auto& [entries, cause] : cases) {
        EXPECT_FALSE(Bake(entries)) << entries;
        EXPECT_THAT(Read("errors"), testing::AllOf(HasSubstr("test.json: \"a\""), HasSubstr(cause)));
    }
}

}  // namespace
}  // namespace qv
