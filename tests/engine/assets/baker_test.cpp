#include <gmock/gmock.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/asset_files.h"
#include "base/strings.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::HasSubstr;

constexpr const char* kBox = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"><?default c="#ff0000"?>
    <rect id="part-left" data-pivot="6 7" x="4" y="4" width="12" height="6" fill="${c|dark .5}"/>
    <g id="part-empty"/></svg>)";

// 1 dB below full scale: what the decoder adds to a sound must still leave room for the mix.
constexpr int kHeadroomPeak = 29163;
// A step no larger than this at either end of a sound is well below hearing.
constexpr int kQuietStep = 66;

struct DecodedSound {
    int channels = 0;
    int rate = 0;
    std::vector<short> samples;  // interleaved

    int Peak() const {
        int peak = 0;
        for (const short sample : samples) peak = std::max(peak, std::abs(int{sample}));
        return peak;
    }
    int Frames() const { return static_cast<int>(samples.size()) / channels; }
    int At(int frame, int channel) const { return samples[static_cast<size_t>(frame * channels + channel)]; }
    // The largest change from one sample to the next, the joint of a loop aside.
    int LargestStep() const {
        int step = 0;
        for (int frame = 1; frame < Frames(); ++frame)
            for (int channel = 0; channel < channels; ++channel)
                step = std::max(step, std::abs(At(frame, channel) - At(frame - 1, channel)));
        return step;
    }
    // The change from the last sample to the first, which a loop makes each time round.
    int JointStep() const {
        int step = 0;
        for (int channel = 0; channel < channels; ++channel)
            step = std::max(step, std::abs(At(0, channel) - At(Frames() - 1, channel)));
        return step;
    }
    int LargestEnd() const {
        int end = 0;
        for (int channel = 0; channel < channels; ++channel)
            end = std::max({end, std::abs(At(0, channel)), std::abs(At(Frames() - 1, channel))});
        return end;
    }
};

DecodedSound Decode(const std::string& file) {
    DecodedSound sound;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_filename(file.c_str(), &sound.channels, &sound.rate, &samples);
    if (frames <= 0) return {};
    sound.samples.assign(samples, samples + static_cast<ptrdiff_t>(frames) * sound.channels);
    std::free(samples);
    return sound;
}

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
    // Side by side on cells of 8 pixels, each with 4 to spare round it, on a page no wider than they reach.
    EXPECT_THAT(Row("a").at(3), testing::StartsWith("136 48 4 "));
    EXPECT_THAT(Row("b").at(3), EndsWith(" 80 40 2 0.5 0.5 3 3 3 3"));
    EXPECT_THAT(Row("big").at(3), testing::StartsWith("900 450 0 0 900 450 "));
    EXPECT_EQ(Row("same").at(3), Row("b").at(3));
}

TEST_F(Baker, APartIsTrimmedAndKeepsItsPivot) {
    ASSERT_TRUE(Bake(R"("rig": {"svg": "box.svg", "parts": true}, "large": {"like": "rig", "scale": 50})"));
    EXPECT_THAT(Row("rig/left").at(3), HasSubstr(" 16 10 1 0.25 0.5 "));
    EXPECT_TRUE(Row("rig/empty").empty());
    // Too large for a page, on a texture of its own grown to whole cells of 8, the part in its bottom-left corner.
    EXPECT_THAT(Row("large/left").at(3), testing::StartsWith("608 304 0 0 604 304 50 "));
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

// A held note whose release runs past the end of the loop, and whose waves do not fit the loop a whole number of times:
// cut off at the end instead of laid over the start, it would jump at the joint.
TEST_F(Baker, ALoopJoinsWithoutAStep) {
    Write("assets/audio/instruments.json", R"({"pad": [{"attack": 0.3, "sustain": 1, "release": 1}]})");
    Write("assets/audio/loop.json",
          R"({"loop": 2, "reverb": 0.3, "room": 1, "tracks": [{"instrument": "pad", "notes": "B3:2"}]})");
    ASSERT_TRUE(Bake(R"("loop": {"sound": "loop.json"})")) << Read("errors");
    const DecodedSound loop = Decode((_root / "out" / Row("loop").at(2)).string());
    ASSERT_EQ(loop.Frames(), 88200);
    EXPECT_LE(loop.JointStep(), 2 * loop.LargestStep());
}

// Every sound of the game, as the engine will decode it.
TEST(BakedSounds, KeepHeadroomAndTheEngineFormatAndEffectsStartAndEndOnSilence) {
    int count = 0;
    for (const std::string& line : Split(AssetFiles::Read("catalogue.tsv").value_or(""), '\n')) {
        const std::vector<std::string> row = Split(line, '\t');
        if (row.size() < 3 || row[1] != "sound") continue;
        ++count;
        const DecodedSound sound = Decode(AssetFiles::PathOf(row[2]));
        ASSERT_GT(sound.Frames(), 0) << row[0];
        EXPECT_EQ(sound.rate, 44100) << row[0];
        EXPECT_EQ(sound.channels, 2) << row[0];
        EXPECT_LT(sound.Peak(), kHeadroomPeak) << row[0];
        if (!row[0].starts_with("Assets/Audio/Music/")) EXPECT_LE(sound.LargestEnd(), kQuietStep) << row[0];
    }
    EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace qv
