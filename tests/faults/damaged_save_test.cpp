// Each key of a really played save is damaged in turn. The game must start, open its screens, keep what the player
// owns, and destroy no record that it could not read.
#include <gmock/gmock.h>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/json.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/profile/player_profile.h"
#include "faults/played_save.h"
#include "platform/prefs_file.h"

namespace qv {
namespace {

using Value = PrefsFile::Value;

// One way to spoil a stored value. The test is run once for each entry of kDamages, and each run
// tries its damage on every key in turn.
struct Damage {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Nothing for a value that cannot be damaged in this way.
    std::optional<Value> (*apply)(const Value& sound);
};

// GoogleTest finds this by argument lookup, which needs it in the namespace of Damage, and prints
// the name in place of the raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// True only for text that parses as a JSON object or array. A stored int or float, plain text, or
// a lone JSON number such as "7" is no record.
bool IsRecord(const Value& value) {
    const std::string* text = std::get_if<std::string>(&value);
    const std::optional<Json> json = text ? Json::Parse(*text) : std::nullopt;
    return json && (json->IsObject() || json->IsArray());
}

// Rebuilds the value recursively with each number replaced and the shape kept: {"a":5,"b":[1,"x"]}
// with 9 becomes {"a":9,"b":[9,"x"]}.
Json WithNumbers(const Json& json, const Json& number) {
    if (json.IsNumber()) return number;
    // An array starts empty because Push appends, and a copy would keep the old items in front. An
    // object may start as a copy, since Set replaces each member. Other values pass through as
    // they are.
    Json changed = json.IsArray() ? Json::Array() : json;
    for (const Json& item : json.Items()) changed.Push(WithNumbers(item, number));
    for (const auto& [key, value] : json.Members()) changed.Set(key, WithNumbers(value, number));
    return changed;
}

std::optional<Value> RecordWithNumbers(const Value& sound, const Json& number) {
    if (!IsRecord(sound)) return std::nullopt;
    return WithNumbers(*Json::Parse(std::get<std::string>(sound)), number).Dump();
}

constexpr Damage kDamages[] = {
    {"Empty", [](const Value&) -> std::optional<Value> { return ""; }},
    {"CutShort",
     [](const Value& sound) -> std::optional<Value> {
         const std::string* text = std::get_if<std::string>(&sound);
         if (!text) return std::nullopt;
         // Half of {"a":1} is its first three characters, which no longer parse. A text of one
         // character becomes empty.
         return text->substr(0, text->size() / 2);
     }},
    {"WrongType",
     [](const Value& sound) -> std::optional<Value> {
         // Text turns into an int, and an int or float turns into text.
         return std::holds_alternative<std::string>(sound) ? Value(7) : Value("seven");
     }},
    {"HugeNumbers",
     [](const Value& sound) -> std::optional<Value> {
         if (std::holds_alternative<int>(sound)) return std::numeric_limits<int>::max();
         if (std::holds_alternative<float>(sound)) return std::numeric_limits<float>::max();
         // Records stay valid JSON, but 1e300 fits no integer type. Text that is no record becomes
         // a number with more digits than 64 bits can hold.
         return RecordWithNumbers(sound, 1e300).value_or("99999999999999999999999");
     }},
    {"LargestReadableNumbers",
     [](const Value& sound) { return RecordWithNumbers(sound, std::numeric_limits<int>::max()); }},
};

class DamagedSaveTest : public test::GameTest, public testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        for (const test::Leg& leg : test::JourneyLegs()) {
            Launch([&] {
                Boot();
                test::FinishBoot(game);
                leg.play(game);
            });
        }
        // A visit with the sound save comes last, so that keys first written by these screens are
        // in the copy too and get their turn.
        Launch([&] { VisitTheScreens(); });
        test::CopySave(DataPath(), _played.Path());
        _playedAt = Clock::UtcNow();
    }

    // Gives a new object at each call, so the test does not hold the store while a launch or
    // Restore works on the same file.
    PrefsFile Store() const { return PrefsFile(DataPath() + "/prefs.sqlite"); }

    void Restore() {
        test::CopySave(_played.Path(), DataPath());
        // Moves the clock by the difference, back as well as forward, so each key is tried at the
        // same moment of the game.
        Clock::Advance(_playedAt - Clock::UtcNow());
    }

    // Most keys are read only by the screen that they belong to.
    void VisitTheScreens() {
        Boot();
        test::FinishBoot(game);
        test::OpenFirstMap(game);
        // The battle scene is loaded directly, without the steps in which a player picks a stage
        // and heroes, so both are set beforehand.
        CampaignContext::SelectStage(ChapterData::LoadStory(1)->StageAt(2));
        CampaignContext::SetParty("Archer_01", "", "");
        for (const char* scene : {SceneLoader::SCENE_GAMEMODES, SceneLoader::SCENE_HEROCOLLECTION,
                                  SceneLoader::SCENE_HEROSELECT, SceneLoader::SCENE_BATTLE}) {
            game.Load(scene);
            game.Wait(0.2);
        }
    }

    // Picks out the fields that must survive; changes in other profile fields are not compared. An
    // unreadable profile counts as an empty JSON value and so differs from the sound one, while a
    // profile stored as something other than text throws.
    static Json Possessions(const Value& profileText) {
        const Json profile = Json::Parse(std::get<std::string>(profileText)).value_or(Json());
        Json kept;
        for (const char* field : {"playerId", "playerLevel", "experience", "gold", "gems", "ownedHeroes", "stageStars",
                                  "claimedChapterStarRewards", "inventory", "ownedGear", "heroShards"}) {
            kept.Set(field, profile[field]);
        }
        return kept;
    }

private:
    test::TempFolder _played;
    DateTime _playedAt;
};

TEST_P(DamagedSaveTest, CostsThePlayerNothing) {
    const PrefsFile::Values sound = Store().ReadAll();
    // Guards against a pass that proves nothing, as the loop below would do little on a nearly
    // empty save.
    ASSERT_GT(sound.size(), 20u);
    fmt::print("{} keys\n", sound.size());
    for (const auto& [key, value] : sound) {
        const std::optional<Value> damaged = GetParam().apply(value);
        if (!damaged) continue;
        SCOPED_TRACE(key);
        // Restoring comes before the damage, so the spoiled key is the only difference from the
        // played save.
        Restore();
        Store().Commit({{key, damaged}});
        Launch([&] { VisitTheScreens(); });

        const PrefsFile::Values now = Store().ReadAll();
        // This holds for the profile's own key too: when that is the damaged one, the launch must
        // have brought the possessions back.
        EXPECT_EQ(Possessions(now.at(LocalMockBackend::PROFILE_KEY)).Dump(),
                  Possessions(sound.at(LocalMockBackend::PROFILE_KEY)).Dump());
        EXPECT_EQ(now.at(LocalMockBackend::PLAYER_ID_KEY), sound.at(LocalMockBackend::PLAYER_ID_KEY));
        // The profile's second copy is not read, only rewritten, while the profile itself is sound.
        const bool worthKeeping = IsRecord(value) && damaged != Value("") && !IsRecord(*damaged) &&
                                  key != LocalMockBackend::kLastGoodProfileKey;
        // A record cut in half must be kept, under its own key or one that begins with it. A
        // record with huge numbers still parses, and an empty value holds nothing to keep, so
        // neither is looked for.
        if (worthKeeping) {
            EXPECT_TRUE(AnyOf(now, [&](auto& kept) { return kept.first.starts_with(key) && kept.second == damaged; }))
                << "the damaged value is gone";
        }
        // Stops at the first key that fails, which the trace names.
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKey, DamagedSaveTest, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
