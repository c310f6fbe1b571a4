// Every screen that a player can open, reached by taps from the main menu at the full window and the two smallest, and
// read as a player would: no text too small to read, cut off, out of its box or lying over another, no amount written
// unlike the rest, and every popup in the game's frame.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/game_services.h"
#include "base/json.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/records/title_config.h"
#include "engine/assets/assets.h"
#include "engine/render/bitmap.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "menu/main/main_menu_controller.h"
#include "menu/settings/delete_account_dialog.h"
#include "offers/welcome_offer_manager.h"
#include "support/screen_faults.h"
#include "support/squad_choice.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/gear_onboarding.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/skill_onboarding.h"
#include "ui/common/locked_button.h"
#include "ui/common/popup_frame.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Kind = test::ScreenFault::Kind;

// Faults that are known and not mended yet, each on the screen where it shows; `seen` is a part of the fault's line,
// and empty for every fault of its kind there. None is known now.
struct KnownFault {
    const char* screen;
    Kind kind;
    const char* seen;
    const char* why;
};

constexpr std::array<KnownFault, 0> kKnownFaults{};

// Full-screen presentations that stand over a dimmed screen and are no popups: they need no frame.
constexpr const char* kPresentations[] = {
    "VictoryResultPanel",                 // a battle's result, over the battlefield
    "RouletteOverlayCanvas/ResultPopup",  // a summon's card, turned over on the Orrery
    "MainMenuRankingPanel",               // the rankings, a screen of their own with a top bar
};

// Popups in the frame that want an answer and so have no round close: a chest bought in the shop, bursting open over
// it until a tap, and the system's own two over every screen, the lost connection and the new version, whose title
// stands in their message and which want a retry or an update.
constexpr const char* kAnswerPopups[] = {"ChestOpenCinematic", "NetworkConnectionOverlay", "VersionUpdateOverlay"};

// A popup fault that its kind of popup may show: none for a presentation, and only the ribbon or the close for a popup
// that wants an answer.
bool Forgiven(const test::ScreenFault& fault) {
    if (fault.kind != test::ScreenFault::Kind::Unframed) return false;
    const auto in = [&](const auto& paths) {
        return std::ranges::any_of(paths, [&](const char* path) { return ContainsText(fault.line, path); });
    };
    return in(kPresentations) || (in(kAnswerPopups) && !ContainsText(fault.line, "(no frame)"));
}

// The sittings and the look at a screen, at one window.
class EveryScreenBase : public LaterJourney {
protected:
    // Fails on each fault of the screen as it stands, but those known of it. A screen caught in its motion (the
    // Orrery's wheel turning) holds its controls for that moment, dimmed in the faces they had: only its words and
    // frames are read then.
    enum class Moment { AtRest, InMotion };
    void Look(const std::string& screen, Moment moment = Moment::AtRest) {
        _looked.insert(screen);
        for (const test::ScreenFault& fault : test::FindScreenFaults(test::SmallestReadableText(size.width))) {
            if (moment == Moment::InMotion && fault.kind == Kind::LockedLooksLive) continue;
            const auto entry = std::ranges::find_if(kKnownFaults, [&](const KnownFault& known) {
                return screen == known.screen && fault.kind == known.kind && ContainsText(fault.line, known.seen);
            });
            const bool known = entry != std::end(kKnownFaults);
            if (known) _stillSeen.insert(&*entry);
            if (Forgiven(fault)) continue;
            if (!known) {
                ADD_FAILURE() << screen << " at " << size.width << "x" << size.height << ", " << KindName(fault.kind)
                              << ": " << fault.line;
            }
        }
        std::string name = screen;
        std::replace(name.begin(), name.end(), ' ', '_');
        Shot(fmt::format("every_{}_{}", name, size.width));
    }

    static const char* KindName(test::ScreenFault::Kind kind) {
        switch (kind) {
            case test::ScreenFault::Kind::SmallText: return "text too small";
            case test::ScreenFault::Kind::CutOff: return "text cut off";
            case test::ScreenFault::Kind::Overlap: return "texts overlap";
            case test::ScreenFault::Kind::Unframed: return "popup without the game's frame";
            case test::ScreenFault::Kind::Ungrouped: return "amount not grouped";
            case test::ScreenFault::Kind::Outside: return "text runs out of its box";
            case test::ScreenFault::Kind::LockedLooksLive: return "locked button drawn as live";
        }
        return "";
    }

    // A veteran with money, past the lessons that the menu would give one a sitting: those are the tutorial's.
    void PrepareAVeteran(const std::function<void(PlayerProfile&)>& more = {}) {
        Prepare(40, [&](PlayerProfile& player) {
            player.gems = 25000;
            player.gold = 2500000;
            player.shopTutorialChestClaimed = true;
            ArenaOnboarding::MarkIntroDone();
            DungeonOnboarding::MarkIntroDone();
            ElementOnboarding::MarkIntroDone();
            EnergyOnboarding::MarkIntroDone();
            ShopOnboarding::NotifyChestClaimed();
            SkillOnboarding::NotifyUpgradePerformed();
            GearOnboarding::NotifyUpgradePerformed();
            if (more) more(player);
        });
    }

    // One sitting at the test's window, from the menu with what opens there by itself set aside, ended by a kill.
    void FromTheMenu(const std::function<void()>& play) {
        Launch(
            [&] {
                Boot();
                game.Resize(size);
                game.UntilScene("MainMenu");
                game.Wait(2);
                LookAtTheLoginRewards();
                // The welcome pack offers itself a moment after the menu shows.
                for (int look = 0; look < 10 && !game.Sees("GUARANTEED CONTENTS"); ++look) game.Wait(0.5);
                if (game.Sees("GUARANTEED CONTENTS")) Look("welcome pack");
                DeclineTheWelcomePack();
                ReadTheLesson();
                play();
                NoteTheMendedFaults();
            },
            Ending::Kill);
    }

    void Open(const std::string& target, const std::string& screen, double seconds = 1) {
        if (game.Sees("GUARANTEED CONTENTS")) {
            Look("welcome pack");
            DeclineTheWelcomePack();
        }
        game.Tap(target);
        game.Wait(seconds);
        Look(screen);
    }

    // A locked button does nothing but say why, in a message that then goes.
    void SaysWhyItIsLocked(const std::string& button, const std::string& why) {
        game.Tap(button);
        game.Wait(0.3);
        EXPECT_TRUE(Sees(why)) << button;
        game.Wait(3);
    }

    // A known fault of a screen that was looked at, and that it no longer shows, may leave the list.
    void NoteTheMendedFaults() const {
        for (const KnownFault& entry : kKnownFaults) {
            if (_looked.contains(entry.screen) && !_stillSeen.contains(&entry)) {
                fmt::print("{} at {}x{} no longer shows a known fault: {}\n", entry.screen, size.width, size.height,
                           entry.why);
            }
        }
    }

    // The login tracks that a new day opens on the menu, each looked at and closed.
    void LookAtTheLoginRewards() {
        const std::pair<const char*, const char*> tracks[] = {{"7-Day Login Rewards", "DailyReward7DayPopup"},
                                                              {"Monthly Login Rewards", "DailyReward30DayPopup"}};
        for (const auto& [title, popup] : tracks) {
            if (!game.Sees(title)) continue;
            Look(title);
            TapAndWait(fmt::format("@{}/Panel/Close", popup));
        }
    }

    // A guild of the player's own, founded from the menu by taps; back on the menu after.
    void FoundAGuild() {
        game.Run("tap GUILD \n wait 1.5 \n tap \"+  CREATE GUILD\" \n wait 1 \n tap ACCEPT \n wait 1");
        game.Run("tap @CreateModal/Box/Input \n wait 0.5");
        game.Type("Lantern Keep");
        game.Run("tap CREATE \n wait 2");
        BackToTheMenu();
    }

    // Back by back, as some screens have no home button.
    void BackToTheMenu() {
        for (int step = 0; step < 6 && !OnTheMenu(); ++step) game.Run("back \n wait 1");
        DeclineTheWelcomePack();
        ASSERT_TRUE(OnTheMenu());
    }

    // The menu itself, with nothing over it that would take a tap.
    static bool OnTheMenu() {
        const Node* play = Scenes::ActiveName() == "MainMenu" ? Scenes::Find("Button_Play") : nullptr;
        const Node* hit = play ? Canvas::HitTest(play->WorldRect().Center()) : nullptr;
        return hit && hit->IsWithin(*play);
    }

    WindowSize size{1280, 720};
    std::set<std::string> _looked;
    std::set<const KnownFault*> _stillSeen;
};

class EveryScreen : public EveryScreenBase, public testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        EveryScreenBase::SetUp();
        size = GetParam();
    }
};

TEST_P(EveryScreen, TheMenuAndItsPopups) {
    PrepareAVeteran();
    FromTheMenu([&] {
        Look("menu");
        Open("@Hub_Offers", "offers");
        game.Run("back \n wait 1");
        Open("@Hub_Tournaments", "tournaments");
        Open("@ArenaClashRow", "arena clash rewards");
        SaysWhyItIsLocked("@ClaimProgressButton", "more Arena battle for the next reward");
        // A row's popup closes back to its list, and the list's own back to the menu.
        game.Run("back \n wait 1");
        Open("@BossRushRow", "boss rush rewards");
        game.Run("back \n wait 1");
        Open("@RelicHuntRow", "relic hunt rewards");
        game.Run("back \n wait 1 \n back \n wait 1");
        Open("@Hub_Events", "events");
        Open("@LimitedProgressEventRow", "limited event");
        SaysWhyItIsLocked("@ClaimButton", "more points for the next reward");
        game.Run("tap CLOSE \n wait 1 \n back \n wait 1");
        Open("@Hub_News", "news");
        game.Run("back \n wait 1");
        Open("@Energy/Button_Add", "energy refill");
        BackToTheMenu();
        Open("Community", "community", 1.5);
        game.Run("back \n wait 1");
        Open("Invite", "invitations");
        Open("@PreviewRewardCell_5", "invitations hero", 0.3);
        game.Run("tap @CloseButton \n wait 0.5");
        Open("Ranking", "ranking", 1.5);
        for (const char* board : {"MONSTER KILLS", "BOSS POINTS", "BOSS EVENT", "ARENA CLASH", "RELIC HUNT"}) {
            Open(board, fmt::format("ranking {}", ToLower(board)));
        }
        BackToTheMenu();
        Open("Mission", "missions", 1.5);
        Open("ACHIEVEMENTS", "achievements");
        BackToTheMenu();
        Open("Reward", "login rewards", 0.5);
        game.Wait(2);
        Open("BATTLE PASS", "battle pass", 1.5);
        Open("GET PREMIUM", "battle pass premium");
        game.Run("tap @CloseXButton \n wait 1");
        BackToTheMenu();
        Open("UPGRADE", "upgrade locked", 0.5);
        game.Wait(2);
        Open("@SettingsButton", "settings", 0.5);
        Open("Account", "account", 0.5);
        game.Run("tap Close \n wait 0.3");
        Open("About", "about", 0.5);
        game.Wait(3);
        Open("@Button_DeleteAccount", "account deletion", 0.5);
        game.Run("tap Cancel \n wait 0.3");
        // A protected account's deletion asks for its password, which only the server client's accounts have.
        DeleteAccountDialog::Show();
        game.Wait(0.5);
        Look("protected account deletion");
        game.Run("tap @CancelButton \n wait 0.3");
        Open("Change Name", "name entry", 0.5);
        game.Run("tap Cancel \n wait 0.3 \n back \n wait 0.5");
        // A day later the login tracks open on the menu by themselves.
        game.Run("clock +90000 \n wait 3");
        LookAtTheLoginRewards();
        // The system's own popups, which a lost connection and a new version open over any screen.
        SystemPopupController::ShowNetwork([] {});
        game.Wait(0.5);
        Look("connection lost");
        SystemPopupController::HideNetwork();
        const TitleConfig update{.minRequiredVersion = "1.0.0", .latestVersion = "9.0.0"};
        SystemPopupController::ShowVersionUpdate(&update, false);
        game.Wait(0.5);
        Look("new version");
        SystemPopupController::CloseOptionalUpdate();
    });
}

// The welcome pack offers itself on the menu, and may come due just after a tap whose message still stands: it waits
// for the message to go, so that nothing stands over its words.
TEST_P(EveryScreen, TheWelcomePackAfterATapsMessage) {
    PrepareAVeteran();
    FromTheMenu([&] {
        game.Run("tap UPGRADE \n wait 0.2");
        ASSERT_TRUE(Toast::IsShowing());
        // Vaelith below the pack's stars, and the menu looking again as after a purchase: the pack comes due now.
        const HeroData* vaelith = HeroDatabase::GetByNameOrId(WelcomeOfferManager::kFixedHero);
        if (OwnedHeroData* hero = GameServices::Player()->FindOwnedHero(vaelith->name)) hero->stars = 1;
        Scenes::FindComponent<MainMenuController>()->RestartSequentialOfferPresentation();
        for (int look = 0; look < 100 && !game.Sees("GUARANTEED CONTENTS"); ++look) game.Wait(0.1);
        EXPECT_FALSE(Toast::IsShowing());
        ASSERT_TRUE(game.Sees("GUARANTEED CONTENTS"));
        Look("welcome pack");
        DeclineTheWelcomePack();
    });
}

TEST_P(EveryScreen, TheShopTheOrreryAndTheHeroes) {
    PrepareAVeteran();
    FromTheMenu([&] {
        Open("SHOP", "shop", 1.5);
        Open("90", "chest");
        game.Run("tap \"BUY  90\" \n wait 2 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        Look("chest opened");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
        // The other chests' previews, whose amounts run the widest.
        for (const char* price : {"450", "900", "2,000"}) {
            Open(price, fmt::format("chest of {}", price));
            game.Run("tap CANCEL \n wait 0.5");
        }
        // A pack's details: the Diza Pack and the Hyperdrive Pack, a progression pack in its own colours, among the
        // heroes'; the Forge Pack among the resources'.
        const std::pair<const char*, std::vector<std::string>> tabs[] = {
            {"Hero Packs", {"US $4.99", "US $49.99"}}, {"Resource", {"US $4.99"}}, {"Gems", {}}, {"Gold", {}}};
        for (const auto& [tab, packs] : tabs) {
            Open(tab, fmt::format("shop {}", tab));
            for (const std::string& price : packs) {
                Open(price, fmt::format("shop {} details of {}", tab, price));
                game.Run("tap @SafeArea/Panel/Close \n wait 0.5");
            }
        }
        Open("Market", "market");
        BackToTheMenu();
        Open("SUMMON", "orrery", 2);
        Open("ESSENCE", "orrery essence exchange");
        game.Run("back \n wait 0.5");
        game.Tap("@Button_Spin");
        game.Wait(0.5);
        Look("orrery spinning", Moment::InMotion);
        const auto aCard = [&] { return game.Sees("tap to continue") || game.Sees("tap for next reward"); };
        for (int i = 0; i < 200 && !aCard(); ++i) game.Wait(0.1);
        Look("summon result");
        for (int card = 0; card < 5 && aCard(); ++card) game.Run("tap @ResultPopup \n wait 0.5");
        BackToTheMenu();
        Open("HEROES", "heroes");
        Open("Duzoror", "a hero not yet recruited", 0.5);
        Open("@GEARTab", "gear tab", 0.5);
        Open("@GearTabSlot_Helmet", "gear piece");
        game.Run("back \n wait 1");
        Open("CHANGE EQUIPMENT", "equipment");
        Open("@HelmetSlot", "equipment helmets", 0.5);
        game.Run("back \n wait 1");
        Open("@SKILLSTab", "skills tab", 0.5);
        Open("@SkillSlot_0", "skill info");
        game.Run("back \n wait 1");
        Open("@LeaderAbilitySlot", "leader ability");
        game.Run("back \n wait 1");
        Open("UPGRADE SKILLS", "skill upgrades");
        game.Run("back \n wait 1");
        Open("@TALENTSTab", "talents tab", 0.5);
        BackToTheMenu();
        Open("INVENTORY", "inventory");
        BackToTheMenu();
    });
}

// Every hero at six stars, and shards of one beyond them: the Orrery has no hero left to focus, and its spin sweeps the
// old excess into essence on a card of its own.
TEST_P(EveryScreen, TheOrreryWithEveryHeroFunded) {
    PrepareAVeteran([](PlayerProfile& player) {
        for (const HeroData* hero : HeroDatabase::AllHeroes())
            if (!player.FindOwnedHero(hero->name)) Recruit(player, {hero->name.c_str()});
        player.SetShardCount("Diza", 30);
    });
    FromTheMenu([&] {
        Open("SUMMON", "orrery with every hero funded", 2);
        EXPECT_TRUE(Sees("FOCUS COMPLETE"));
        game.Tap("@Button_Spin");
        for (int i = 0; i < 200 && !game.Sees("tap for next reward"); ++i) game.Wait(0.1);
        game.Run("tap @ResultPopup \n until-text \"tap to continue\" 5 \n wait 1");
        EXPECT_TRUE(Sees("FOCUS IS BANKED • EXCESS CONVERTED 1:1"));
        Look("orrery essence card");
        game.Run("tap @ResultPopup \n wait 0.5");
        BackToTheMenu();
    });
}

// The Orrery three pulls short of its guarantee, and an attack in the arena that climbs the ladder.
TEST_P(EveryScreen, TheOrreryNearItsGuaranteeAndTheArenasVictory) {
    PrepareAVeteran([](PlayerProfile& player) { player.roulettePityCounter = 57; });
    FromTheMenu([&] {
        Open("SUMMON", "orrery near its guarantee", 2);
        EXPECT_TRUE(Sees("57 / 60"));
        BackToTheMenu();
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
        game.Run("until-text CONTINUE 300 \n until-text \"NEW RANK\" 20 \n wait 2");
        Look("arena victory");
        game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 1");
        HomeToTheMenu();
    });
}

// A squad far too weak for the arena's defenders loses, and the result offers its remedies.
TEST_P(EveryScreen, TheArenasDefeat) {
    PrepareAVeteran([](PlayerProfile& player) {
        for (OwnedHeroData& hero : player.ownedHeroes) hero.level = hero.stars = 1;
        player.ownedGear.clear();
    });
    FromTheMenu([&] {
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
        game.Run("until-text CONTINUE 300 \n wait 2");
        EXPECT_TRUE(Sees("DEFEAT"));
        Look("arena defeat");
        game.Run("tap CONTINUE \n until-scene QV_Arena_Pro 10 \n wait 1");
        HomeToTheMenu();
    });
}

TEST_P(EveryScreen, TheModesTheirMapsAndABattle) {
    PrepareAVeteran();
    FromTheMenu([&] {
        EnterFactionsThroughTheLesson("ELVES");
        Look("faction map");
        Open("@Stage_1", "faction stage", 0.5);
        game.Run("back \n wait 0.5");
        HomeToTheMenu();
        DeclineTheWelcomePack();
        // Past the factions' lesson, which would stand over every mode's card.
        Open("PLAY!", "game modes");
        for (const char* mode : {"Campaign", "Dungeons", "Factions", "Arena", "Roulette", "Raid"}) {
            Open(fmt::format("@ModeTab_{}", mode), fmt::format("mode {}", mode));
        }
        BackToTheMenu();
        EnterMode("Campaign");
        Look("stage map");
        Open("@CampaignDifficultyToggle", "difficulty choice", 0.5);
        game.Run("back \n wait 0.5");
        game.Run("tap @PrevChapter \n wait 1");
        Open("@Stage_2", "stage preview", 0.5);
        Open("@SweepButton", "sweep dialog", 0.5);
        Open("@Tick_2", "sweep of two", 0.5);
        Open("@Confirm", "sweep result");
        game.Run(
            "back \n wait 0.5 \n tap @Stage_2 \n wait 0.5 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        Look("squad");
        SaysWhyItIsLocked("SELECT LEADER", "Choose a leader first");
        Open("EFFECTS", "battle effects");
        game.Run("back \n wait 0.5");
        Open("@LeaderSlot", "hero picker", 0.5);
        game.Run("tap @Card_Diza \n wait 0.5 \n tap @BattleButton \n until-text \"YOUR TURN\" 20 \n wait 1");
        Look("battle");
        Open("@BattlePauseButton", "battle paused", 0.5);
        game.Run("tap CONTINUE \n wait 0.5");
        if (game.Sees("1x")) game.Run("tap 1x \n tap @BattleControls/Auto");
        game.Run("until-text CONTINUE 300 \n wait 2");
        Look("victory");
        ReturnToTheMap();
        HomeToTheMenu();
        DeclineTheWelcomePack();
        EnterMode("Dungeons");
        ReadTheLesson();
        Look("dungeon");
        Open("@Stage_1", "dungeon stage", 0.5);
        game.Run("back \n wait 0.5");
        HomeToTheMenu();
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        Look("arena");
        Open("@ViewTiers", "arena tiers");
        game.Run("back \n wait 1");
        Open("@EditTeam", "arena defense");
        game.Run("tap @Hero_Archer_01 \n wait 0.3");
        Open("@Hero_Warrior_01", "arena defense of two", 0.5);
        game.Run("back \n wait 1");
        HomeToTheMenu();
        DeclineTheWelcomePack();
        Open("BOSSES", "relic bosses", 1.5);
        Open("@ElementInfoButton", "element triangle");
        game.Run("back \n wait 1");
        game.Run("tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
        Look("boss stages");
        Open("@Stage_1", "boss stage", 0.5);
        game.Run("back \n wait 0.5");
        BackToTheMenu();
    });
}

TEST_P(EveryScreen, TheGuildAndTheRaid) {
    PrepareAVeteran();
    FromTheMenu([&] {
        Open("GUILD", "guild browser", 1.5);
        Open("+  CREATE GUILD", "community rules");
        Open("ACCEPT", "guild founding");
        game.Run("tap @CreateModal/Box/Input \n wait 0.5");
        game.Type("Lantern Keep");
        game.Run("tap CREATE \n wait 2");
        BackToTheMenu();
        game.Tap("GUILD");
        game.UntilScene("QV_GuildHome_Pro", 10);
        game.Wait(1);
        Look("guild home");
        Open("GUILD HALL", "guild hall");
        Open("LEVEL REWARDS", "guild level rewards");
        game.Run("back \n wait 1");
        Open("GUILD OPTIONS", "guild options");
        // The back key closes the popup, not the screen beneath.
        game.Run("back \n wait 0.5");
        EXPECT_FALSE(Sees("GUILD SETTINGS"));
        EXPECT_TRUE(Sees("ANNOUNCEMENT"));
        BackToTheMenu();
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        Look("raid lobby");
        game.Run("tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        Look("raid active");
        Open("GUILD DAMAGE", "raid guild damage");
        game.Run("tap CLOSE \n wait 0.5");
        Open("REWARD TIERS", "raid reward tiers");
        game.Run("tap CLOSE \n wait 0.5 \n tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        // A party of one while more heroes could fight: the gray button says why it will not start.
        test::ChooseSquad(game, {"Diza"});
        for (std::size_t slot = 1; slot < 3; ++slot)
            if (!test::HeroInSlot(slot).empty())
                game.Run(fmt::format("tap @{}/Delete \n wait 1", test::SlotName(slot)));
        Look("raid party of one");
        SaysWhyItIsLocked("FULL RAID PARTY", "Raid attempts use a full party");
        test::Steps::IntoTheFight(game, kWholeSquad);
        game.Wait(1);
        Look("raid fight");
    });
}

// The README's pictures: each of its screens reached by taps from the menu at the size that the README shows, and
// showing what its caption says. With QV_README_PICTURES=FOLDER the pictures are written there as JPEG files, which is
// how scripts/readme-pictures takes them again.
class ReadmePictures : public EveryScreenBase {
protected:
    ReadmePictures() { size = {1440, 810}; }

    // The screen shows `shows`; then its picture NAME.jpg.
    void Picture(const std::string& name, const std::string& shows) {
        EXPECT_TRUE(Sees(shows)) << name;
        if (const char* folder = std::getenv("QV_README_PICTURES")) {
            EXPECT_TRUE(game.Picture().SaveJpeg(fmt::format("{}/{}.jpg", folder, name))) << name;
        }
    }
};

TEST_F(ReadmePictures, EachShowsWhatItsCaptionSays) {
    PrepareAVeteran();
    FromTheMenu([&] {
        Picture("menu", "PLAY!");
        TapAndWait("@Hub_Tournaments");
        Picture("tournaments", "TOURNAMENTS");
        game.Run("back \n wait 1 \n tap Ranking \n wait 1.5");
        Picture("ranking", "ARENA");
        BackToTheMenu();
        game.Run("tap Mission \n wait 1.5");
        Picture("missions", "DAILY MISSION REWARDS");
        BackToTheMenu();
        game.Run("tap \"BATTLE PASS\" \n wait 1.5");
        Picture("pass", "GET PREMIUM");
        BackToTheMenu();
        game.Run("tap SUMMON \n wait 2");
        Picture("orrery", "LEGENDARY PITY");
        BackToTheMenu();
        game.Run("tap SHOP \n until-scene Shop 5 \n wait 1 \n tap 90 \n wait 1");
        game.Run("tap \"BUY  90\" \n wait 2 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10");
        Picture("shop", "TAP TO CONTINUE");
        game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
        BackToTheMenu();
        game.Run("tap HEROES \n wait 1.5");
        Picture("hero", "SORT BY:");
        BackToTheMenu();
        EnterMode("Arena", "QV_Arena_Pro");
        game.Wait(1);
        Picture("arena", "CHALLENGERS");
        HomeToTheMenu();
        FoundAGuild();
        game.Run("tap GUILD \n until-scene QV_GuildHome_Pro 10 \n wait 1");
        game.Run("tap \"GUILD HALL\" \n until-scene Guild 10 \n wait 1.5");
        Picture("guild", "Lantern Keep");
        BackToTheMenu();
        EnterMode("Raid", "GuildRaid");
        game.Run("wait 2 \n tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::IntoTheFight(game, kWholeSquad);
        game.Wait(1.5);
        Picture("raid", "YOUR TURN");
    });
    FromTheMenu([&] {
        game.Run("tap BOSSES \n until-scene Bosses 5 \n wait 1.5");
        Picture("bosses", "RELIC BOSSES");
        game.Run("tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
        game.Run("tap @Stage_1 \n wait 0.5 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::IntoTheFight(game, kWholeSquad);
        game.Wait(2);
        Picture("battle", "YOUR TURN");
    });
    FromTheMenu([&] {
        EnterMode("Campaign");
        Picture("map", "DIFFICULTY");
    });
}

// The inspection itself, on a screen built for it at 1280 x 720, where a canvas unit is two thirds of a pixel.
class ScreenFaultsTest : public test::GameTest {
protected:
    void SetUp() override { game.Resize({1280, 720}); }

    static std::vector<std::string> Seen(test::ScreenFault::Kind kind) {
        std::vector<std::string> lines;
        for (const test::ScreenFault& fault : test::FindScreenFaults(11)) {
            if (fault.kind == kind) lines.push_back(fault.line);
        }
        return lines;
    }

    static Widget Popup(const std::string& name, const Sprite& panel) {
        Widget root = Widget::Overlay(name, 5000);
        root.Add("Dim").Stretch().Image({0, 0, 0, 0.7f}).CatchTaps();
        return root.Add("Panel").Centered({900, 600}).Sliced(panel, {0.1f, 0.1f, 0.2f, 1}).CatchTaps();
    }
};

TEST_F(ScreenFaultsTest, APopupWantsTheFrameItsRibbonAndItsRoundCloseAnywhereInIt) {
    const Widget plain = Popup("Plain", Sprite());
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::ElementsAre("Plain/Dim (no frame)"));
    const Widget border = plain.Add("Border").Stretch().Sliced("ui/popup_frame");
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::ElementsAre("Plain/Dim (no title ribbon)"));
    PopupFrame::TitleBand(border, "REWARDS");
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::ElementsAre("Plain/Dim (no round close)"));
    PopupFrame::CloseButton(plain, [] {});
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::IsEmpty());

    // A ribbon of another colour, or a close that is not the round one, is not the game's frame.
    const Widget other = Popup("Other", Assets::LoadSprite("ui/popup"));
    other.Add("Banner").Top({620, 112}, {0, 44}).Sliced("ui/banner_purple");
    other.Add("X").TopRight({80, 80}).Sliced("ui/button_red").Button();
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::ElementsAre("Other/Dim (no title ribbon)"));
}

// A popup over a blurred picture of the screen is a popup too.
TEST_F(ScreenFaultsTest, APopupOverABlurredPictureOfTheScreenWantsTheFrameToo) {
    const Widget root = Widget::Overlay("Blurred", 5000);
    root.Add("Dim").Stretch().RawImage({}).CatchTaps();
    root.Add("Panel").Centered({900, 600}).Sliced("ui/popup").CatchTaps();
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Unframed), testing::ElementsAre("Blurred/Dim (no title ribbon)"));
}

// A popup that wants an answer may go without its close and its ribbon, never without the frame.
TEST(EveryScreenForgives, APresentationItsFrameAndAPopupThatWantsAnAnswerOnlyItsRibbonAndClose) {
    EXPECT_TRUE(Forgiven({Kind::Unframed, "VictoryResultPanel/Dim (no frame)"}));
    EXPECT_TRUE(Forgiven({Kind::Unframed, "NetworkConnectionOverlay/Popup/Dim (no title ribbon)"}));
    EXPECT_TRUE(Forgiven({Kind::Unframed, "ChestOpenCinematic/Dim (no round close)"}));
    EXPECT_FALSE(Forgiven({Kind::Unframed, "VersionUpdateOverlay/Popup/Dim (no frame)"}));
    EXPECT_FALSE(Forgiven({Kind::Unframed, "ShopOverlay/Dim (no round close)"}));
    EXPECT_FALSE(Forgiven({Kind::SmallText, "9px NetworkConnectionOverlay/Popup/Text"}));
}

TEST_F(ScreenFaultsTest, ALockedButtonInALiveFaceIsFoundAndTheGrayFaceIsNot) {
    Widget screen = Widget::Overlay("Screen", 0);
    const auto button = [&](const char* name, float y, const char* face) {
        return screen.Add(name).Centered({300, 90}, {0, y}).Sliced(face).Button().Label(name, {.size = 30});
    };
    button("Live", 300, "ui/button_green");
    button("Locked", 150, "ui/button_green").Interactable(false);
    button("Gray", 0, "ui/button_gray").Interactable(false);
    screen.Add("Arrow").Centered({90, 90}, {0, -150}).Icon("ui/button_next").Button().Interactable(false);
    const Widget waiting = button("Waiting", -300, "ui/button_blue");
    LockedButton::Set(waiting, true, "ui/button_blue", "Not yet.");
    // A face that the button tints on a child of its own is its face too.
    const Widget framed = screen.Add("Framed").Centered({300, 90}, {400, 0});
    framed.Button().TintTarget(framed.Add("Background").Stretch().Sliced("ui/button_green")).Interactable(false);
    EXPECT_THAT(
        Seen(test::ScreenFault::Kind::LockedLooksLive),
        testing::ElementsAre(testing::HasSubstr("Screen/Locked"), testing::HasSubstr("Screen/Framed/Background")));
}

TEST_F(ScreenFaultsTest, ALineThatItsMarkupSetsSmallIsReadAtTheSizeItDraws) {
    Widget screen = Widget::Overlay("Screen", 0);
    screen.Add("Shrunk").Centered({600, 100}, {0, 200}).Text("NOT ENOUGH\n<size=70%>IRON</size>", {.size = 22});
    screen.Add("Kept").Centered({600, 100}, {0, 0}).Text("NOT ENOUGH\n<size=90%>IRON</size>", {.size = 22});
    screen.Add("Larger").Centered({600, 100}, {0, -200}).Text("NOT ENOUGH\n<size=150%>IRON</size>", {.size = 17});
    EXPECT_THAT(Seen(test::ScreenFault::Kind::SmallText),
                testing::ElementsAre(testing::AllOf(testing::StartsWith("10px"), testing::HasSubstr("Screen/Shrunk"))));
}

TEST_F(ScreenFaultsTest, SmallCutOffSpillingAndOverlappingTextIsFoundAndWhatAPopupHidesIsNot) {
    Widget screen = Widget::Overlay("Screen", 0);
    screen.Add("Small").Centered({300, 40}, {0, 300}).Text("Small print", {.size = 15});
    screen.Add("Readable").Centered({300, 40}, {0, 240}).Text("Readable", {.size = 17});
    screen.Add("Long")
        .Centered({120, 40}, {0, 180})
        .Text("A line far too long for its box", {.size = 30, .wrap = false, .overflow = TextOverflow::Ellipsis});
    screen.Add("Spilling").Centered({120, 40}, {0, 120}).Text("Far wider than its box", {.size = 30, .wrap = false});
    screen.Add("One").Centered({300, 60}, {-400, 0}).Text("GOLD", {.size = 40});
    screen.Add("Other").Centered({300, 60}, {-390, 10}).Text("GEMS", {.size = 40});
    screen.Add("Under").Centered({300, 60}, {400, 0}).Text("BEHIND", {.size = 40});
    EXPECT_THAT(Seen(test::ScreenFault::Kind::SmallText), testing::ElementsAre(testing::HasSubstr("\"Small print\"")));
    EXPECT_THAT(Seen(test::ScreenFault::Kind::CutOff), testing::ElementsAre(testing::HasSubstr("Screen/Long")));
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Outside), testing::ElementsAre(testing::HasSubstr("Screen/Spilling")));
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Overlap),
                testing::ElementsAre(testing::AllOf(testing::HasSubstr("GOLD"), testing::HasSubstr("GEMS"))));

    // A panel over the words beside it, and a popup over all of the screen: only the popup is read.
    screen.Add("Cover").Centered({400, 120}, {400, 0}).Image({0.2f, 0.2f, 0.3f, 1});
    screen.Add("Over").Centered({300, 60}, {410, 10}).Text("ABOVE", {.size = 40});
    EXPECT_THAT(Seen(test::ScreenFault::Kind::Overlap), testing::SizeIs(1));
    const Widget framed = Popup("Framed", Assets::LoadSprite("ui/popup"));
    PopupFrame::TitleBand(framed, "REWARDS");
    PopupFrame::CloseButton(framed, [] {});
    EXPECT_THAT(test::FindScreenFaults(11), testing::IsEmpty());
}

TEST_F(ScreenFaultsTest, AnAmountOfFourDigitsOrMoreIsWrittenInGroups) {
    const struct {
        const char* text;
        bool ungrouped;
    } cases[] = {
        {"(you have 25000)", true},    {"79,109 (+33381)", true},  {"0/3000", true},
        {"Gold x1000", true},          {"-1500 gold", true},       {"25,000", false},
        {"Hero_9528", false},          {"WEEK 2026-12-21", false}, {"Version 1.0.24", false},
        {"Refreshes in 14:58", false}, {"0 / 3K", false},          {"#120", false},
    };
    Widget screen = Widget::Overlay("Screen", 0);
    for (int row = 0; const auto& entry : cases) {
        screen.Add(fmt::format("Row{}", row))
            .Centered({900, 40}, {0, 500 - 80.0f * row})
            .Text(entry.text, {.size = 30});
        ++row;
    }
    screen.Add("Written").Centered({900, 40}, {0, -480}).Text("25000", {.size = 30, .literal = true});
    std::vector<std::string> expected;
    for (const auto& entry : cases) {
        if (entry.ungrouped) expected.push_back(Json(std::string(entry.text)).Dump());
    }
    std::vector<std::string> seen;
    for (const std::string& line : Seen(test::ScreenFault::Kind::Ungrouped))
        seen.push_back(line.substr(0, line.find(" at ")));
    EXPECT_THAT(seen, testing::UnorderedElementsAreArray(expected));
}

std::string WindowName(const testing::TestParamInfo<WindowSize>& info) {
    return fmt::format("At{}x{}", info.param.width, info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryScreen,
                         testing::Values(WindowSize{1920, 1080}, WindowSize{1280, 720}, WindowSize{1024, 768}),
                         WindowName);

}  // namespace
}  // namespace qv
