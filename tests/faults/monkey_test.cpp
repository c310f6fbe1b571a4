// Random taps on the real game. QV_TAPS=5000 QV_SEED=7 plays a long run, which also judges the memory and
// must reach every scene. Every run prints where it has been.
#include <sanitizer/allocator_interface.h>

#include <random>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "battle/fight/battle_manager.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "drive/screen_reader.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "faults/trial_size.h"
#include "journeys/online_journey.h"
#include "support/game_test.h"

namespace qv {
namespace {

constexpr int kTapsUntilStuck = 700;
constexpr int kTapsOfALongRun = 5000;
constexpr double kGrowthLimitMib = 6;
constexpr double kWatchedFrameSeconds = 0.1;
constexpr const char* kResult = "a battle's result";
// A dungeon boss's three waves take a veteran's squad about three minutes.
constexpr int kWatchedFrames = 3000;
constexpr int kFramesBetweenWaves = 30;
constexpr const char* kFeatureScenes[] = {
    SceneLoader::SCENE_BOSSES,   SceneLoader::SCENE_SHOP, SceneLoader::SCENE_BATTLEPASS,
    SceneLoader::SCENE_MISSIONS, "QV_Arena_Pro",          "Guild"};

std::vector<std::string> NegativeBalances(const PlayerProfile& player) {
    std::vector<std::string> negative;
    const auto look = [&](const std::string& name, int64_t balance) {
        if (balance < 0) negative.push_back(fmt::format("{} is {}", name, balance));
    };
    look("gold", player.gold);
    look("gems", player.gems);
    look("energy", player.energy);
    look("experience", player.experience);
    look("faction orders", player.factionOrders);
    for (const ItemStack& stack : player.inventory) look(stack.itemTypeName, stack.count);
    for (const HeroShardCount& shards : player.heroShards) look(shards.heroId, shards.count);
    return negative;
}

// Every chapter is won, most heroes are owned, and there is plenty to spend.
void MakeVeteran(PlayerProfile& player) {
    int number = 0;
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        player.AddShards(hero->heroName, 120);
        if (player.FindOwnedHero(hero->name) || ++number % 4 == 0) continue;
        OwnedHeroData& owned = player.ownedHeroes.emplace_back(OwnedHeroData::CreateNew(hero->name));
        owned.level = 50;
        owned.stars = 4;
        StarterGearGranter::GrantStarterGearAndRelic(player, hero->name);
    }
    for (int stage = 0; stage < 90; ++stage) {
        player.ApplyVerifiedStageProgress(fmt::format("{}-{}", stage / 10 + 1, stage % 10 + 1), 3);
    }
    for (const auto& category : EnumTable::Of<ItemCategory>().Entries()) player.AddItem(category.name, 150);
    for (const char* id : {"first", "second"}) {
        player.ownedGear.push_back(
            {.instanceId = id, .templateName = "Artifact_HP", .slot = GearSlot::Artifact, .primaryValue = 10});
    }
    player.playerLevel = 60;
    player.gold = 400'000;
    player.gems = 3000;
    player.tutorialComplete = true;
    player.tutorialStep = 100;
}

// Over the device's own backend, or over a service that the test starts.
template <class Base>
class Monkey : public Base {
protected:
    template <class... Arguments>
    explicit Monkey(Arguments... arguments) : Base(arguments...) {
        Random::Seed(_seed);
    }

    void Roam(const Action& beforeEachTap = [] {}) {
        Driver monkey(Driver::kDefaultSize, _seed);
        Scene scene;
        int tapsHere = 0;
        for (int tap = 0; tap < _taps; ++tap) {
            beforeEachTap();
            if (scene != Scenes::Active()) {
                scene = Scenes::Active();
                tapsHere = 0;
                ++_visits[scene.name];
                if (scene.name == SceneLoader::SCENE_BATTLE && OneIn(2)) WatchTheFight();
            }
            if (OneIn(150)) LeaveForAWhile();
            monkey.Monkey(1);
            NoteOpenPanels();
            _heapMib.push_back(static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1 << 20));

            ASSERT_LT(++tapsHere, kTapsUntilStuck) << "tap " << tap << ": " << ScreenReader::NotSeen("a way out");
            if (const auto player = GameServices::Player()) {
                ASSERT_THAT(NegativeBalances(*player), testing::IsEmpty()) << "tap " << tap << " in " << scene.name;
            }
        }
        Report();
    }

    // A feature's own screen, whose deeper pages taps alone would reach only now and then. The features are dealt in
    // rounds, each once a round in an order of chance: a long run makes some thirty drops, and drawn one at a time a
    // feature now and then had none, since online a seed does not replay the service's own chance.
    void DropIntoAFeature() {
        if (!GameServices::Player() || !GameServices::Player()->tutorialComplete || SceneLoader::IsLoading()) return;
        if (_featuresLeft.empty()) DealTheFeatures();
        this->game.Load(_featuresLeft.back());
        _featuresLeft.pop_back();
    }

    // By taps alone it would seldom get beyond the nearest chapter, or as far as a fight with a full squad.
    void DropIntoTheCampaign() {
        if (!GameServices::Player() || !GameServices::Player()->tutorialComplete || SceneLoader::IsLoading()) return;
        if (OneIn(5)) return this->game.Load(SceneLoader::SCENE_FACTIONS);
        const char* const dungeons[] = {"Chapters/Chapter_Dungeon_Test", "Chapters/Chapter_Dungeon_SunkenSun"};
        const ChapterData* chapter =
            OneIn(4) ? ChapterData::Load(dungeons[_chance() % 2]) : ChapterData::LoadStory(1 + _chance() % 9);
        CampaignContext::SelectChapter(chapter);
        // Energy returns so fast over a run that the ways out of an empty bar would seldom be offered.
        const bool outOfEnergy = OneIn(3);
        if (outOfEnergy) GameServices::Player()->energy = 0;
        if (OneIn(2)) return this->game.Load(SceneLoader::SCENE_STAGESELECT);
        CampaignContext::SelectStage(chapter->StageAt(1 + _chance() % 10));
        const std::vector<OwnedHeroData>& heroes = GameServices::Player()->ownedHeroes;
        const auto member = [&, first = _chance() % 100](size_t n) {
            return heroes[(first + n) % heroes.size()].heroId;
        };
        CampaignContext::SetParty(member(0), member(1), member(2));
        this->game.Load(outOfEnergy || OneIn(2) ? SceneLoader::SCENE_HEROSELECT : SceneLoader::SCENE_BATTLE);
        if (outOfEnergy) TryToStartWithNoEnergy();
    }

    // Among a squad screen's many buttons the monkey would seldom press the start before anything else.
    void TryToStartWithNoEnergy() {
        try {
            this->game.UntilScene(SceneLoader::SCENE_HEROSELECT);
            this->game.Tap("@BattleButton");
        } catch (const DriverError&) {
            // Something else stands over the squad, and the monkey goes on from there.
        }
    }

    bool OneIn(unsigned cases) { return _chance() % cases == 0; }

    // The features' screens, and the overlays that the menu opens over itself.
    void ExpectEveryFeatureSeen() const {
        for (const char* scene : kFeatureScenes) {
            EXPECT_TRUE(_visits.contains(scene)) << "the monkey never saw " << scene;
        }
        for (const char* panel : {"[RouletteController]", "ChatOverlay", "ReferralPopup", "MainMenuEventHubPopup"}) {
            EXPECT_TRUE(_panels.contains(panel)) << "the monkey never opened " << panel;
        }
    }

    const int _taps = test::TrialSetting("QV_TAPS", 400);
    std::map<std::string, int> _visits;
    // Online the session that the sign-in opened lasts a day, and a running game does not sign in again.
    int _longestLeaveSeconds = 86'400;
    std::set<std::string> _panels;

private:
    // The standard shuffle differs between libraries; the generator does not.
    void DealTheFeatures() {
        _featuresLeft.assign(std::begin(kFeatureScenes), std::end(kFeatureScenes));
        for (std::size_t i = _featuresLeft.size() - 1; i > 0; --i)
            std::swap(_featuresLeft[i], _featuresLeft[_chance() % (i + 1)]);
    }

    // Left to itself the monkey backs out of every fight, and would never see a result.
    void WatchTheFight() {
        this->game.Wait(1);
        for (int frame = 0, framesOver = 0; frame < kWatchedFrames; ++frame) {
            BattleManager* battle = BattleManager::Instance();
            if (!battle) return;
            framesOver = battle->IsOver() ? framesOver + 1 : 0;
            if (framesOver > kFramesBetweenWaves) return void(++_visits[kResult]);
            battle->autoAttack = true;
            Application::Step(kWatchedFrameSeconds);
        }
    }

    // Long enough, over a run, for energy to return and for days and weeks to turn.
    void LeaveForAWhile() {
        Application::SetPaused(true);
        Clock::Advance(TimeSpan::FromSeconds(static_cast<double>(_chance() % _longestLeaveSeconds)));
        Application::SetPaused(false);
    }

    // Popups and pages are roots, or children of one.
    void NoteOpenPanels() {
        for (const Node* root : Scenes::Roots()) {
            for (const Node* child : root->ChildList()) {
                if (!child->IsActiveInHierarchy() || !child->GetComponentInChildren<Selectable>()) continue;
                _panels.insert(root->Name().starts_with("Canvas") ? child->Name() : root->Name());
            }
        }
    }

    // Scenes differ in size, so the floor of one stretch is compared with the floor of a later one.
    double HeapFloor(int quarter) const {
        return *std::min_element(_heapMib.begin() + _taps * (quarter - 1) / 4, _heapMib.begin() + _taps * quarter / 4);
    }

    void Report() const {
        for (const auto& [scene, count] : _visits) fmt::print("{} x{}, ", scene, count);
        fmt::print("\npanels: {}\n", Join(std::vector(_panels.begin(), _panels.end()), " "));
        if (_taps < kTapsOfALongRun) return;
        fmt::print("heap by quarter: {:.1f} {:.1f} {:.1f} {:.1f} MiB\n", HeapFloor(1), HeapFloor(2), HeapFloor(3),
                   HeapFloor(4));
        EXPECT_LT(HeapFloor(4) - HeapFloor(3), kGrowthLimitMib);
    }

    const std::uint64_t _seed = test::TrialSetting("QV_SEED", 1);
    std::mt19937_64 _chance{~_seed};
    std::vector<const char*> _featuresLeft;
    std::vector<double> _heapMib;
};

using MonkeyTest = Monkey<test::GameTest>;

// The same monkey over a service that keeps the game's time, with the veteran made on the service.
class OnlineMonkeyTest : public Monkey<test::OnlineJourney> {
protected:
    OnlineMonkeyTest() : Monkey(KeepingGameTime{}) { _longestLeaveSeconds = 600; }
};

TEST_F(MonkeyTest, ANewPlayer) {
    Boot();
    Roam();
    EXPECT_TRUE(_visits.contains(SceneLoader::SCENE_STAGESELECT));
}

TEST_F(MonkeyTest, AVeteran) {
    Boot();
    game.UntilScene(SceneLoader::SCENE_BATTLE);
    // Sooner or later the monkey deletes the account.
    Roam([&] {
        if (OneIn(150)) return DropIntoTheCampaign();
        if (OneIn(150)) return DropIntoAFeature();
        if (Scenes::ActiveName() != SceneLoader::SCENE_BATTLE || GameServices::Player()->tutorialComplete) return;
        MakeVeteran(*GameServices::Player());
        GameServices::SavePlayer();
        game.Load(SceneLoader::SCENE_MAINMENU);
    });
    EXPECT_GT(_visits.size(), 3u);
    if (_taps < kTapsOfALongRun) return;
    for (const char* scene : {SceneLoader::SCENE_MAINMENU, SceneLoader::SCENE_GAMEMODES, SceneLoader::SCENE_FACTIONS,
                              SceneLoader::SCENE_STAGESELECT, SceneLoader::SCENE_HEROSELECT, SceneLoader::SCENE_BATTLE,
                              SceneLoader::SCENE_HEROCOLLECTION, SceneLoader::SCENE_UPGRADE, kResult}) {
        EXPECT_TRUE(_visits.contains(scene)) << "the monkey never saw " << scene;
    }
    ExpectEveryFeatureSeen();
    EXPECT_TRUE(_panels.contains("EnergyRedirectDialog")) << "the monkey never ran out of energy";
}

TEST_F(OnlineMonkeyTest, AVeteran) {
    MakeAccountOnTheService([](PlayerProfile& player) { MakeVeteran(player); });
    PlayOnline();
    Boot();
    Roam([&] {
        if (OneIn(150)) return DropIntoTheCampaign();
        if (OneIn(150)) DropIntoAFeature();
    });
    EXPECT_GT(_visits.size(), 3u);
    if (_taps < kTapsOfALongRun) return;
    for (const char* scene :
         {SceneLoader::SCENE_MAINMENU, SceneLoader::SCENE_GAMEMODES, SceneLoader::SCENE_BATTLE, kResult}) {
        EXPECT_TRUE(_visits.contains(scene)) << "the monkey never saw " << scene;
    }
    ExpectEveryFeatureSeen();
}

}  // namespace
}  // namespace qv
