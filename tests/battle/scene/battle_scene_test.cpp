/*
 * Plays battles through the loaded scene by tapping, waiting and resizing as a player would, then
 * checks the rules state, the profile and what is on screen against each other. The usual path is
 * to sign in, enter a stage, wait for the player's turn, act, and let scene time run in small
 * steps before looking again. Fights that must last get their units' health multiplied first, and
 * loops over frames have a cap so that a stuck fight ends in a failed check. The last test needs
 * no scene and checks only the wording of labels.
 */
#include <algorithm>
#include <vector>

#include "base/collections.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/skill_bar.h"
#include "battle/presentation/effects/effect_stage.h"
#include "battle/presentation/effects/hero_looks.h"
#include "battle/presentation/hero_combat_presentation.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/presentation/node_pool.h"
#include "battle/presentation/skill_vfx_player.h"
#include "battle/presentation/unit_plate.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/combat_presentation.h"
#include "battle/scene/field/floating_texts.h"
#include "battle/scene/hud/battle_safe_area.h"
#include "battle/scene/hud/skill_bar_view.h"
#include "battle/scene/result/victory_result_panel.h"
#include "battle_scene_fixture.h"
#include "core/definitions/gear_database.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/skill_data.h"
#include "economy/player_level_popup_controller.h"
#include "economy/rules/player_level_data.h"
#include "engine/assets/assets.h"
#include "engine/render/pictures_ahead.h"
#include "engine/ui/ui.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "platform/prefs.h"
#include "progression/mission_tracker.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_context.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

// Adds the helpers that need battle units or their views to the shared fixture. They work on the
// battle that is current at the moment of the call, so a stage has to be entered first.
class BattleScene : public test::BattleSceneFixture {
protected:
    void TapUnit(const BattleUnit& unit) {
        // The unit's drawn position is measured from the bottom of the screen and the tap's from
        // the top, so y is flipped: on a screen 1080 high, a body at y 300 is tapped at 780.
        const Vec2 body = BattleUI::Instance()->GetViewFor(unit)->PresentationTransform().WorldPosition();
        game.Tap(fmt::format("{},{}", RoundToInt(body.x), RoundToInt(Screen::Height() - body.y)));
    }

    // Nobody falls, so that a test can take as many turns as it needs.
    static void Toughen(const BattleUnits& side) {
        // The maximum grows first and the health is then filled to it, so 40 of 100 becomes 5000
        // of 5000. A second call on the same units multiplies again, so it is called once for a
        // fight.
        for (const BattleUnitPtr& unit : side) unit->currentHP = unit->maxHP *= 50;
    }

    // Sums the health over the whole turn order. A test compares two sums to learn whether
    // anything was hit or healed, without caring who.
    static int TotalHealth() {
        int total = 0;
        for (const BattleUnitPtr& unit : Battle().turnOrder) total += unit->currentHP;
        return total;
    }

    // The fourth stage's fight in a window of this size, waiting for the player, and its floating numbers.
    FloatingTexts& IntoAFightsNumbersAt(WindowSize size) {
        // The window takes its size before the stage is entered, so the field is laid out for it
        // from the start. The returned texts belong to the current battle's UI and are of use only
        // while that scene stays loaded.
        SignInOffline(10);
        game.Resize(size);
        Enter(1, 4);
        AwaitInput();
        return BattleUI::Instance()->Texts();
    }

    void PassUntilTurnOf(const BattleUnitPtr& hero) {
        // Input is awaited before the active unit is compared, so the loop ends with the hero both
        // active and ready for a tap. Other heroes spend their turns on the first skill. The hero
        // must live to act again, and a fatal failure ends the loop, which otherwise could go on
        // for ever.
        for (AwaitInput(); Battle().GetActiveUnit() != hero && !HasFatalFailure(); AwaitInput()) game.Tap("@Slot1");
    }
};

TEST_F(BattleScene, AChosenSkillHitsTheChosenTargetAndThenCoolsDown) {
    SignInOffline(10);
    Enter(2, 5);
    Toughen(Battle().turnOrder);
    const BattleUnitPtr diza = Battle().playerUnits[0];
    PassUntilTurnOf(diza);
    // The last enemy is picked by a tap, so the selection is checked as the result of that tap and
    // not of whatever was selected beforehand.
    const BattleUnitPtr target = Battle().enemyUnits.back();
    TapUnit(*target);
    EXPECT_EQ(Battle().SelectedTarget(), target);
    Shot("battle-target");

    // Read before the tap, because the damage is expected to be in the rules state as soon as the
    // tap returns; the wait further down serves only the picture.
    const int before = target->currentHP;
    game.Tap("@Slot2");
    EXPECT_LT(target->currentHP, before);
    game.Wait(0.55);
    Shot("battle-hit");
    PassUntilTurnOf(diza);
    const SkillButtonSlot& slot = *BattleUI::Instance()->skillBar->slot2;
    // Slots are named from one and cooldowns are indexed from zero, so Slot2 goes with entry 1.
    // The cooldown must still be running when the hero's turn comes round again, or there would be
    // no number to compare with the slot's text.
    ASSERT_GT(diza->skillCooldowns[1], 0);
    EXPECT_EQ(slot.cooldownText->GetText(), std::to_string(diza->skillCooldowns[1]));
    // A skill that is cooling down must not spend the turn: after the tap and a full second the
    // turn count is the same.
    const int turn = Battle().TurnCount();
    game.Tap("@Slot2");
    game.Wait(1);
    EXPECT_EQ(Battle().TurnCount(), turn);
    Shot("battle-cooldown");
}

// While the enemy acts the slots are hidden, and their sockets keep the last hero's skills, dimmed, never blank.
TEST_F(BattleScene, TheSocketsKeepTheWaitingHerosSkillsThroughTheEnemysTurn) {
    SignInOffline(10);
    Enter(2, 5);
    Toughen(Battle().turnOrder);
    BattleUnitPtr hero;
    // Ends at the first enemy turn that follows a hero's action, or after 1800 steps of a
    // thirtieth of a second, which is 60 seconds. The active unit is looked at only once a hero
    // has been recorded, as the first half of the condition decides before that.
    for (int frame = 0; frame < 1800 && (!hero || Battle().GetActiveUnit()->IsPlayer()); ++frame) {
        if (Battle().IsPlayerInputReadyForInput()) {
            // Overwritten on each player turn, so after the loop it holds the last hero who acted,
            // whose skills the sockets should still show.
            hero = Battle().GetActiveUnit();
            game.Tap("@Slot1");
        }
        game.Wait(1 / 30.0);
    }
    ASSERT_TRUE(hero);
    ASSERT_FALSE(Battle().GetActiveUnit()->IsPlayer());
    game.Wait(0.2);
    Shot("battle-enemy-turn");
    for (int index = 0; index < 3; ++index) {
        EXPECT_FALSE(Widget(BattleUI::Instance()->skillBar->Slots()[index])->IsActive());
        // Slots are indexed from zero and sockets named from one: index 0 belongs to Socket1. The
        // slot itself must be off while the socket's picture is active along with all its parents.
        const Node* waiting = Scenes::Find(fmt::format("Socket{}/WaitingSkill", index + 1));
        ASSERT_TRUE(waiting && waiting->IsActiveInHierarchy()) << index;
        EXPECT_EQ(waiting->GetComponent<Image>()->GetSprite(), Assets::TryLoadSprite(hero->GetSkill(index)->icon));
    }
    const Node* first = Scenes::Find("Socket1/WaitingSkill");
    // Once a hero can act again the live slot takes over, so the waiting picture has to go.
    AwaitInput();
    EXPECT_FALSE(first->IsActive());
}

// As a turn begins, the bust and skills of the hero who acts after it are asked for ahead, so that the frame that shows
// that hero's bar decodes none of them; and so are the pictures of the looks of that hero and of the one who acts now,
// whose casts show them in their turns, with the runes and the accents of the statuses that their skills bring them.
TEST_F(BattleScene, ATurnReadsTheBarOfTheHeroWhoActsNextAhead) {
    SignInOffline(10);
    Enter(2, 5);
    Toughen(Battle().turnOrder);
    const Lifetime listener;
    std::vector<std::string> heroesNext;
    int looks = 0;
    Battle().OnTurnStart.Subscribe(listener, [&] {
        std::vector<Texture> asked;
        // What was asked for comes as draw lists. Flattening their runs into textures lets a
        // sprite be looked up by its texture, so sprites that share one texture are satisfied by a
        // single request.
        for (const PicturesAhead& ahead : TakePicturesAhead()) {
            for (const DrawList::Run& run : ahead.picture.Runs()) asked.push_back(run.texture);
        }
        const auto holds = [&](const Sprite& sprite) {
            return std::ranges::find(asked, sprite.GetTexture()) != asked.end();
        };
        // Entry 0 is the unit whose turn begins and entry 1 the one after it. Looks are checked
        // for both, the bar only for entry 1. Enemies are passed over, as the checks concern
        // heroes alone.
        const BattleUnits next = Battle().GetTurnOrderPreview(2);
        for (const BattleUnitPtr& unit : next) {
            if (!unit->IsPlayer()) continue;
            const fx::HeroLook look = fx::HeroLook::Of(*unit->data, nullptr);
            std::vector<fx::Art> arts{fx::Art::AuraRunic, look.core, look.spark, look.impact};
            // The accents depend on the skills: a skill that gives its own side a status adds that
            // status's art to the four that are wanted for any hero.
            for (const SkillData* skill : unit->Skills()) {
                if (skill->selfOrAllyEffect != StatusEffectType::None)
                    arts.push_back(fx::StatusAccentTexture(skill->selfOrAllyEffect));
            }
            for (const fx::Art art : arts)
                EXPECT_TRUE(holds(Assets::TryLoadSprite(EffectStage::ArtKey(art)))) << unit->unitName << " look";
            ++looks;
        }
        // The order may hold a single unit, and the next to act may be an enemy; in both cases
        // there is no bar to read ahead.
        if (next.size() < 2 || !next[1]->IsPlayer()) return;
        const BattleUnit& hero = *next[1];
        EXPECT_TRUE(holds(Assets::TryLoadSprite("bust/" + hero.data->battlePrefab))) << hero.unitName;
        for (int index = 0; index < 3; ++index) {
            if (const SkillData* skill = hero.GetSkill(index))
                EXPECT_TRUE(holds(Assets::TryLoadSprite(skill->icon))) << hero.unitName << " " << index;
        }
        heroesNext.push_back(hero.unitName);
    });
    // Stops after four turns that had a hero coming next, at the first failure, or after 3600
    // steps, which is two minutes of play.
    for (int frame = 0; frame < 3600 && heroesNext.size() < 4 && !HasFailure(); ++frame) {
        if (Battle().IsPlayerInputReadyForInput()) game.Tap("@Slot1");
        game.Wait(1 / 30.0);
    }
    EXPECT_GE(heroesNext.size(), 4u);
    // Every turn counted in heroesNext also adds a look for that same hero. The sum can be greater
    // only if the hero who acts was checked too on at least one turn, so this proves that both
    // places of the preview were covered.
    EXPECT_GT(looks, static_cast<int>(heroesNext.size()));
    // Not only the hero who acts now: the next one is another hero too.
    EXPECT_GT(std::ranges::count_if(heroesNext, [&](const std::string& name) { return name != heroesNext.front(); }),
              0);
}

// As a turn begins, every plate asks ahead for its role's icon and for the icons of the statuses that the actor's
// skills may bring it, so that the frame that first shows one decodes nothing: a picture not drawn for a while gives up
// its copy, and a status comes the moment a skill is used.
TEST_F(BattleScene, ATurnReadsTheIconsThatItsSkillsMayShowOnThePlatesAhead) {
    SignInOffline(10);
    Enter(2, 5);
    Toughen(Battle().turnOrder);
    // Heard after the plates, which listen from their first frame.
    game.Wait(0.1);
    const Lifetime listener;
    int turns = 0, statuses = 0;
    Battle().OnTurnStart.Subscribe(listener, [&](const BattleUnit& actor) {
        std::vector<Texture> asked;
        for (const PicturesAhead& ahead : TakePicturesAhead()) {
            for (const DrawList::Run& run : ahead.picture.Runs()) asked.push_back(run.texture);
        }
        // Compares textures by the name of the icon, so the check holds whichever plate made the
        // request.
        const auto holds = [&](const std::string& name) {
            return std::ranges::find(asked, Assets::TryLoadSprite(name).GetTexture()) != asked.end();
        };
        ++turns;
        for (const BattleUnitPtr& unit : Battle().turnOrder) {
            if (!unit->IsAlive()) continue;
            using namespace HeroCombatPresentation;
            const std::string role = unit->data ? GetRoleIcon(GetRoleIconKind(unit->data->heroClass)) : "";
            if (Assets::TryLoadSprite(role)) EXPECT_TRUE(holds(role)) << unit->unitName;
            // A skill may carry two effects, one for the side it strikes and one for the caster's
            // own. Which of them can land on this plate depends on whether its unit stands against
            // the actor; the actor itself counts as its own side.
            const bool foe = unit->IsPlayer() != actor.IsPlayer();
            for (const SkillData* skill : actor.Skills()) {
                const char* icon = StatusIconOf(foe ? skill->targetEffect : skill->selfOrAllyEffect);
                if (!icon) continue;
                EXPECT_TRUE(holds(icon)) << actor.unitName << " " << skill->skillName << " " << unit->unitName;
                // Counts the icons that were really compared. Without the check on it at the end,
                // a fight whose skills show no status would pass having tested nothing.
                ++statuses;
            }
        }
    });
    for (int frame = 0; frame < 3600 && turns < 8 && !HasFailure(); ++frame) {
        if (Battle().IsPlayerInputReadyForInput()) game.Tap("@Slot1");
        game.Wait(1 / 30.0);
    }
    EXPECT_GE(turns, 8);
    EXPECT_GT(statuses, 0);
}

TEST_F(BattleScene, AHealWaitsForATapOnAnAlly) {
    SignInOffline(10);
    Enter(1, 6);
    // Only the enemies are strengthened here; the heroes keep their own maximum health.
    Toughen(Battle().enemyUnits);
    const BattleUnitPtr healer = Battle().playerUnits[2];
    PassUntilTurnOf(healer);
    // The skill is searched for by what it targets, not by a fixed place, and its index then names
    // the button: index 1 gives Slot2.
    const auto* heal = FindIf(healer->Skills(), [](auto skill) { return skill->targetType == TargetType::SingleAlly; });
    ASSERT_TRUE(heal);
    game.Tap(fmt::format("@Slot{}", IndexOf(healer->Skills(), *heal) + 1));
    // The first tap only arms the heal. The hint shows that the battle is waiting for an ally to
    // be chosen.
    EXPECT_TRUE(Sees("Tap an ally to heal"));
    Shot("battle-ally");

    BattleUnit& ally = *Battle().playerUnits[1];
    // With one health left the heal has room to work, and what it restored is simply the new
    // health less 1: an ally who ends at 251 must show +250.
    ally.currentHP = 1;
    TapUnit(ally);
    EXPECT_GT(ally.currentHP, 1);
    EXPECT_TRUE(Sees("+" + Grouped(ally.currentHP - 1)));
    EXPECT_FALSE(game.Sees("Tap an ally to heal"));
}

TEST_F(BattleScene, ALongPressExplainsTheSkillAndCastsNothing) {
    SignInOffline(10);
    Enter(1, 4);
    AwaitInput();
    const int health = TotalHealth();
    // The third skill, index 2, is the one shown on Slot3. It is taken now, while the active unit
    // is certainly the hero whose bar is on screen.
    const SkillData& skill = *Battle().GetActiveUnit()->GetSkill(2);
    const Vec2 slot = Scenes::Find("Slot3")->WorldPosition();
    // A press without its release cannot be made with a tap, so the events are fed by hand: the
    // finger stays down for 0.6 seconds and is lifted at the same point further below.
    Input::Feed({.kind = InputEvent::Kind::PointerDown, .position = slot});
    game.Wait(0.6);
    EXPECT_TRUE(Sees(skill.skillName));
    // The slot's tooltip has to fit before the right edge of the screen.
    EXPECT_LE(Scenes::Find("TooltipPanel")->WorldRect().Max().x, Screen::Width());
    Shot("battle-tooltip");

    Input::Feed({.kind = InputEvent::Kind::PointerUp, .position = slot});
    // Leaves a full second after the release for a cast to show itself, so that the unchanged
    // health means that none was made.
    game.Wait(1);
    EXPECT_FALSE(game.Sees(skill.skillName));
    EXPECT_EQ(TotalHealth(), health);
    // The counterpart of the check above: an ordinary tap does change the total, so the sum is
    // able to notice a cast.
    game.Tap("@Slot1");
    EXPECT_LT(TotalHealth(), health);
}

TEST_F(BattleScene, PauseFreezesTheFightEvenInAHitStop) {
    SignInOffline(30);
    Enter(1, 4);
    AwaitInput();
    game.Tap("@Slot1");
    // With AUTO on the fight would go on by itself, so health that stays still later can only be
    // due to the pause.
    game.Tap("AUTO");
    // Steps frame by frame, for at most 300 frames or five seconds, until game time stands still
    // by itself. The pause must fall inside that short stop, where the end of the stop could set
    // time running again under the open menu.
    for (int frame = 0; frame < 300 && Time::Delta() > 0; ++frame) game.Wait(1 / 60.0);
    ASSERT_EQ(Time::Delta(), 0);
    game.Tap("@BattlePauseButton");
    // Taken after the pause button, so that any time that passes during the tap itself is not
    // counted.
    const float gameTime = Time::Now();
    const int health = TotalHealth();
    game.Wait(5);
    EXPECT_EQ(Time::Now(), gameTime);
    EXPECT_EQ(TotalHealth(), health);
    EXPECT_TRUE(Sees("STAGE 1-4"));
    Shot("battle-pause");

    game.Tap("CONTINUE");
    game.Wait(5);
    // Shows that continuing releases both the pause and the stop it interrupted.
    EXPECT_NE(TotalHealth(), health);
    game.Tap("@BattlePauseButton");
    // Giving up asks first, and saying no leaves the battle paused as it was.
    game.Tap("GIVE UP");
    EXPECT_TRUE(Sees("the energy it cost is not returned"));
    game.Tap("KEEP FIGHTING");
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    EXPECT_TRUE(Sees("PAUSED"));
    EXPECT_EQ(Time::Scale(), 0);
    game.Tap("GIVE UP");
    game.Tap("YES, GIVE UP");
    game.UntilScene("StageSelect");
    // The scale outlives the scene, so leaving from a paused battle has to restore it or the stage
    // map would stand still.
    EXPECT_EQ(Time::Scale(), 1);
}

TEST_F(BattleScene, ATurnLeftAloneOffersARetreat) {
    SignInOffline(10);
    Enter(1, 4);
    // No input is given at all; the limit of 70 leaves room for the idle time that brings up the
    // offer.
    game.UntilText("Waiting for You", 70);
    game.Wait(0.5);
    game.Tap("Retreat");
    game.UntilScene("StageSelect", 2);
    EXPECT_FALSE(game.Sees("Waiting for You"));
}

TEST_F(BattleScene, AThreeWaveVictoryAndTheControlsSurviveARestart) {
    // Two launches over the same data path. The second starts from what the first one wrote, so
    // stars, gold and controls are checked as saved data and not as values left in memory.
    Launch([&] {
        Prefs::Open(DataPath());
        SignInOffline(25);
        // Starting from zero makes the final gold equal to the reward, so it can be compared
        // directly with the amount on the panel.
        profile->gold = 0;
        Enter(1, 3);
        FightToTheEnd();
        EXPECT_TRUE(Sees("Stage 1-3"));
        EXPECT_TRUE(Sees(fmt::format("+{}", profile->gold)));
        EXPECT_EQ(test::TimesLogged("Server path victory"), 1);
        Shot("battle-victory");
        game.Tap("CONTINUE");
        game.UntilScene("StageSelect");
    });
    Launch([&] {
        Prefs::Open(DataPath());
        SignInOffline(1);
        EXPECT_EQ(profile->GetStarsForStage("1-3"), 3);
        EXPECT_TRUE(profile->IsStageCleared("1-3"));
        EXPECT_GT(profile->gold, 0);
        Enter(1, 4);
        // This launch taps neither control, so their state has to come from the stored
        // preferences. The speed is checked on the button and in the battle, as the two could
        // disagree.
        EXPECT_TRUE(Sees("AUTO: ON"));
        EXPECT_TRUE(Sees("2x"));
        EXPECT_EQ(Battle().speedMultiplier, 2);
    });
}

TEST_F(BattleScene, OnlyTheLastWaveCountsAsAWin) {
    const Lifetime listener;
    std::map<MissionEvent, int> reported;
    // Adds up the amounts by event. Reading an event that was never reported creates an entry of
    // 0, so the checks below need no lookup first.
    MissionTracker::Reported().Subscribe(listener, [&](MissionEvent event, int amount) { reported[event] += amount; });
    SignInOffline(25);
    Enter(1, 3);
    // Two waves won and the third lost. Had each wave reported a win, the count would be 2 here.
    EndWaves({true, true, false});
    EXPECT_TRUE(Sees("DEFEAT"));
    EXPECT_EQ(reported[MissionEvent::BattleWon], 0);

    Enter(1, 3);
    FightToTheEnd();
    // The counts run over both battles, so exactly 1 also means that the three waves of the second
    // one reported a single win.
    EXPECT_EQ(reported[MissionEvent::BattleWon], 1);
    EXPECT_EQ(reported[MissionEvent::StageCleared], 1);
}

TEST_F(BattleScene, ALevelUpWaitsUntilTheRewardsHaveBeenSeenOrThePlayerHasLeft) {
    PlayerLevelPopupController::EnsureExists();
    SignInOffline(25);
    // Puts the experience one point short of the next level, 99 where 100 are needed, so any
    // experience from the win is enough. A failed ASSERT in here leaves only this lambda; the test
    // itself goes on.
    const auto winALevel = [&](int stage) {
        profile->experience = PlayerLevelDatabase::GetActive()->XpToNext(profile->playerLevel) - 1;
        Enter(1, stage);
        EndWaves({true, true, true});
        game.Wait(0.5);
        ASSERT_TRUE(PlayerLevelPopupController::HasPending());
    };
    winALevel(3);
    WaitUntil(PlayerLevelPopupController::IsShowing, 4);
    // The popup may come only when the panel has finished revealing the rewards.
    EXPECT_FALSE(VictoryResultPanel::Instance()->IsRevealing());
    game.Wait(1.5);
    game.Tap("CONTINUE");

    // This time the player leaves while the level up is still pending, so it must appear on the
    // stage map, soon after the scene opens.
    winALevel(4);
    game.Tap("CONTINUE");
    game.UntilScene("StageSelect");
    WaitUntil(PlayerLevelPopupController::IsShowing, 1);
}

TEST_F(BattleScene, TheNumbersOfAFlurryKeepApartAllTheWayUp) {
    SignInOffline(10);
    Enter(1, 4);
    AwaitInput();
    const Widget body = BattleUI::Instance()->GetViewFor(*Battle().enemyUnits.back())->PresentationTransform();
    FloatingTexts& texts = BattleUI::Instance()->Texts();
    for (int beat = 0; beat < 8; ++beat) {
        // Four hits 0.12 seconds apart, the fourth joined by a status on the same body; the
        // remaining four beats only watch the texts rise.
        if (beat < 4) texts.ShowFloatingDamage(body, 148, beat % 2, std::nullopt);
        if (beat == 3) texts.ShowFloatingBuff(body, "DEF-35%", false);
        game.Wait(0.12);
        std::vector<Rect> shown;
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            // The text is taken to fill three quarters of its preferred box: 200 by 80 counts as
            // 150 by 60 around the same centre. Local positions suffice, as the texts are compared
            // only with one another. Each is tested against those before it, which covers every
            // pair once.
            const Rect ink = Rect::FromCenter(text->GetNode().Position(), text->PreferredSize(text->GetText()) * 0.75f);
            EXPECT_FALSE(AnyOf(shown, [&](Rect other) { return other.Overlaps(ink); })) << "at beat " << beat;
            shown.push_back(ink);
        }
    }
}

TEST_F(BattleScene, CombatTextsRiseClearOfEveryNameAndHealthBar) {
    SignInOffline(10);
    Enter(1, 6);
    AwaitInput();
    FloatingTexts& texts = BattleUI::Instance()->Texts();
    const auto bodyOf = [](const BattleUnitPtr& unit) {
        return Widget(&BattleUI::Instance()->GetViewFor(*unit)->PresentationTransform());
    };
    texts.ShowFloatingBuff(bodyOf(Battle().playerUnits[0]), "TAUNT!", true);
    texts.ShowFloatingBuff(bodyOf(Battle().enemyUnits[0]), "SPD-22%", false);
    texts.ShowFloatingDamage(bodyOf(Battle().enemyUnits[1]), 721, 2, std::nullopt);
    texts.ShowFloatingBurn(bodyOf(Battle().enemyUnits[1]), 90);
    // Measured once, while the battle waits for input and nobody is acting, and then compared with
    // the texts at every step.
    std::vector<Rect> plates;
    for (const BattleUnitPtr& unit : Battle().turnOrder) {
        plates.push_back(BattleUI::Instance()->GetViewFor(*unit)->Plate()->WorldRect());
    }
    game.Wait(0.3);
    Shot("battle-texts");
    // Twelve looks 0.05 seconds apart follow the texts through 0.6 seconds of their rise, after
    // the 0.3 already waited.
    for (int frame = 0; frame < 12; ++frame) {
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            // Unlike a comparison among the texts alone, this one is against plates in world
            // space, so the world position is used and the node's scale is applied to the size.
            const Rect ink = Rect::FromCenter(text->GetNode().WorldPosition(),
                                              text->PreferredSize(text->GetText()) * 0.75f * text->GetNode().Scale());
            for (const Rect& plate : plates) {
                EXPECT_FALSE(plate.Overlaps(ink)) << text->GetText() << " at frame " << frame;
            }
        }
        game.Wait(0.05);
    }
}

// A status shown on a fighter just under the turn label rises beside it, never over whose turn it is.
TEST_F(BattleScene, ACombatTextNeverCoversTheTurnLabel) {
    SignInOffline(10);
    Enter(1, 6);
    AwaitInput();
    FloatingTexts& texts = BattleUI::Instance()->Texts();
    const Rect label = Widget(BattleUI::Instance()->turnLabel).Parent()->WorldRect();
    const Widget under = Widget(texts.GetNode().Parent()).Add("UnderTheTurnLabel");
    under->SetWorldPosition({label.Center().x, label.y - 120 * Screen::Height() / 1080});
    texts.ShowFloatingBuff(under, "TAUNT!", true);
    for (int frame = 0; frame < 30; ++frame) {
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            const Rect ink = Rect::FromCenter(text->GetNode().WorldPosition(),
                                              text->PreferredSize(text->GetText()) * 0.75f * text->GetNode().Scale());
            EXPECT_FALSE(label.Overlaps(ink)) << text->GetText() << " at frame " << frame;
        }
        if (frame == 10) Shot("battle-taunt-under-the-turn");
        game.Wait(0.05);
    }
}

// A wave and the battle are decided when the last arrow leaves the bow; VICTORY!, on the turn label and on the result
// panel, waits until it has landed, the skill's volley of arrows too.
TEST_F(BattleScene, VictoryIsToldOnceTheLastBlowHasLanded) {
    SignInOffline(10);
    Enter(1, 4);
    AwaitInput();
    // One health each, so that any hit decides the wave.
    for (const BattleUnitPtr& enemy : Battle().enemyUnits) enemy->currentHP = 1;
    game.Tap("AUTO");
    game.Tap("1x");
    int told = 0;
    bool continued = false;
    for (int frame = 0; frame < 3000 && !continued; ++frame) {
        game.Wait(1 / 60.0);
        // Later waves arrive with full health, so the cap is put on again at every frame. Taking
        // the smaller value leaves a fallen enemy at 0 instead of reviving it.
        for (const BattleUnitPtr& enemy : Battle().enemyUnits) enemy->currentHP = std::min(enemy->currentHP, 1);
        const bool label = BattleUI::Instance()->turnLabel->GetText() == "VICTORY!";
        continued = game.Sees("CONTINUE");  // the result panel's
        if (label || continued) {
            // Each frame that tells of the victory is checked, not just the first, and counted, so
            // that the test cannot pass without having seen one.
            ++told;
            EXPECT_FALSE(BattleUI::Instance()->Combat().IsShowingBlows()) << "at frame " << frame;
            // There may be no player of effects yet; then nothing can be flying, and the check for
            // null keeps the call from being made.
            EXPECT_FALSE(SkillVFXPlayer::Instance() && SkillVFXPlayer::Instance()->IsPlaying())
                << "a volley still flies at frame " << frame;
        }
    }
    EXPECT_TRUE(continued);
    EXPECT_GT(told, 0);
}

// A result that the service turns while the panel still waits for the field shows what it came to, and nothing of the
// one before it.
TEST_F(BattleScene, AResultTurnedWhileThePanelWaitsForTheFieldShowsItsOwnStars) {
    SignInOffline(10);
    Enter(1, 4);
    AwaitInput();
    VictoryResultPanel& panel = *VictoryResultPanel::Instance();
    // Counts the star nodes that are visible with all their parents, each adding 0 or 1, so the
    // answer lies between 0 and 3.
    const auto starsShown = [&panel] {
        int count = 0;
        for (const char* place : {"Left", "Middle", "Right"})
            count += panel.Content()["Stars"][place]["Star"]->IsActiveInHierarchy();
        return count;
    };
    // Starts an effect so that the field counts as busy, which makes the panel hold back its
    // result. It must run before each pair of calls, or the first result would not still be
    // waiting when the second arrives.
    const auto busyField = [] {
        SkillVFXPlayer::EnsureExists().PlayVFX(Widget(BattleUI::Instance()->turnLabel), {}, Element::Fire);
        ASSERT_TRUE(BattleUI::Instance()->Combat().IsShowingBlows());
    };
    busyField();
    panel.ShowPendingVictory(1, 4, 3);
    // Replaces a pending result of three stars by one that could not be confirmed; none of the
    // three may be left.
    panel.ShowUnverifiedVictory(1, 4, true);
    game.Wait(4);
    EXPECT_TRUE(Sees("RESULT NOT SAVED"));
    EXPECT_EQ(starsShown(), 0);

    panel.Hide();
    busyField();
    panel.ShowPendingVictory(1, 4, 2);
    // The pending call gave 2 where this one gives 0, and the panel must still show two stars,
    // along with the gold of the confirmed result.
    panel.ShowVictory(1, 4, 0, 100, 50, {}, {});
    game.Wait(4);
    EXPECT_TRUE(Sees("+100"));
    EXPECT_EQ(starsShown(), 2);
}

TEST_F(BattleScene, AHeavyHitPopsNoTallerThanASixthOfTheScreen) {
    FloatingTexts& texts = IntoAFightsNumbersAt({1280, 720});
    texts.ShowFloatingDamage(
        Widget(&BattleUI::Instance()->GetViewFor(*Battle().enemyUnits[0])->PresentationTransform()), 300, 3,
        std::nullopt);
    float tallest = 0;
    for (int frame = 0; frame < 12; ++frame) {
        game.Wait(0.02);
        if (frame == 5) Shot("battle-heavy");
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            const Node& node = text->GetNode();
            // The drawn height is the text's preferred height times its scale at that moment. The
            // largest of twelve samples, 0.02 seconds apart, catches the peak of the pop.
            tallest = std::max(tallest, text->PreferredSize(text->GetText()).y * node.Scale().y);
        }
    }
    // Both sides are in the layer's own units, so the limit follows its size: a layer 1080 high
    // allows 172.8.
    EXPECT_LE(tallest, texts.GetNode().Size().y * 0.16f);
}

TEST_F(BattleScene, AHeavyHitPopsInsideTheScreenEvenAtItsEdge) {
    FloatingTexts& texts = IntoAFightsNumbersAt({1024, 768});
    const Widget edge = texts.GetNode().AddChild("RightEdge");
    // Anchors a small node to the middle of the right edge, where a wide number centred on it
    // would run off the screen unless it is moved inwards.
    edge.Place({1, 0.5f}, {10, 10});
    texts.ShowFloatingDamage(edge, 12345, 3, std::nullopt);
    // Local positions in the layer start from its centre, so a layer 1440 wide spans -720 to 720.
    // The checks allow one unit beyond that.
    const Rect screen = Rect::FromCenter({}, texts.GetNode().Size());
    for (int frame = 0; frame < 20; ++frame) {
        game.Wait(0.02);
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            const Node& node = text->GetNode();
            const Rect ink = Rect::FromCenter(node.Position(), text->PreferredSize(text->GetText()) * node.Scale());
            EXPECT_GE(ink.Left(), screen.Left() - 1) << "at frame " << frame;
            EXPECT_LE(ink.Right(), screen.Right() + 1) << "at frame " << frame;
        }
    }
}

// A window resized while a number rises moves the units; the number goes with its own, whole on screen.
TEST_F(BattleScene, ANumberRisingWhileTheWindowChangesShapeFollowsItsUnit) {
    FloatingTexts& texts = IntoAFightsNumbersAt({1280, 720});
    const Widget body(&BattleUI::Instance()->GetViewFor(*Battle().enemyUnits[0])->PresentationTransform());
    texts.ShowFloatingDamage(body, 301, 3, std::nullopt);
    game.Wait(0.1);
    game.Resize({1600, 300});
    for (int frame = 0; frame < 20; ++frame) {
        game.Wait(0.04);
        if (frame == 4) Shot("battle-number-after-resize");
        // Read again at every step, as the resize changes the layer's size and the unit's place in
        // it.
        const Rect screen = Rect::FromCenter({}, texts.GetNode().Size());
        const float unitX = texts.GetNode().WorldToLocal(body->WorldPosition()).x;
        for (const Text* text : texts.GetNode().GetComponentsInChildren<Text>()) {
            const Node& node = text->GetNode();
            const Rect ink = Rect::FromCenter(node.Position(), text->PreferredSize(text->GetText()) * node.Scale());
            EXPECT_GE(ink.Left(), screen.Left() - 1) << "at frame " << frame;
            EXPECT_LE(ink.Right(), screen.Right() + 1) << "at frame " << frame;
            // The number may be pushed aside to stay on screen, but by less than its own width:
            // one 120 wide over a unit at 400 must have its centre between 280 and 520.
            EXPECT_LT(std::abs(ink.Center().x - unitX), ink.width) << "at frame " << frame;
        }
    }
}

TEST_F(BattleScene, AStageWithoutEnemiesGetsStandInsButAnEmptyLaterWaveIsLost) {
    SignInOffline(25);
    // No chapter or stage is chosen before this load, and the scene still has to find enemies to
    // fight.
    game.Load("Battle");
    game.Wait(0.2);
    EXPECT_TRUE(Sees("Orc"));

    // Announced before the battle is loaded, since the errors come while it runs. Waves are
    // numbered from zero in the message, so wave 1 is the second one, which is emptied below.
    test::ExpectError("No enemies for wave 1");
    test::ExpectError("client_abort_wave_has_no_enemies");
    // A copy, so that the chapter's own stage keeps its enemies for whatever loads it next.
    StageData broken = *ChapterData::LoadStory(1)->StageAt(3);
    broken.waves[1].enemies.clear();
    CampaignContext::SelectChapter(ChapterData::LoadStory(1));
    CampaignContext::SelectStage(&broken);
    game.Load("Battle");
    EndWaves({true});
    game.UntilText("CONTINUE", 10);
    EXPECT_TRUE(Sees("DEFEAT"));
    EXPECT_FALSE(profile->IsStageCleared("1-3"));
    game.Load("StageSelect");
    // The selection points at the local copy, so it is dropped before that copy goes out of scope.
    CampaignContext::Clear();
}

TEST_F(BattleScene, WithoutItsPanelAResultStillPaysAndLeadsOn) {
    test::ExpectError("result shell failed");
    SignInOffline(25);
    Enter(1, 3);
    // The panel is removed during the fight, before there is a result, so the victory has to be
    // saved and shown without it.
    Widget(VictoryResultPanel::Instance()).Destroy();
    EndWaves({true, true, true});
    game.UntilText("Stage clear");
    EXPECT_EQ(profile->GetStarsForStage("1-3"), 3);
    game.Wait(0.5);
    game.Tap("CONTINUE");
    game.UntilScene("StageSelect");
    // The substitute message must not follow the player into the next scene.
    EXPECT_FALSE(game.Sees("Stage clear"));
}

TEST_F(BattleScene, ADefeatOffersAdviceAndARetryAndPaysNothing) {
    SignInOffline(1);
    const int64_t gold = profile->gold;
    CampaignContext::SetParty("Diza", "Dedadev", "");
    Enter(6, 5);
    FightToTheEnd();
    EXPECT_TRUE(Sees("DEFEAT"));
    EXPECT_TRUE(Scenes::Find("DefeatRescue"));
    EXPECT_EQ(profile->gold, gold);
    EXPECT_FALSE(profile->IsStageCleared("6-5"));
    Shot("battle-defeat");

    game.Tap("@RetryButton");
    game.Wait(1);
    // A battle that is not over shows that the retry began a new one instead of showing the lost
    // one again.
    EXPECT_FALSE(Battle().IsOver());
}

TEST_F(BattleScene, ADefeatsSweepRescuePaysOverTheResultAndLeavesTheRetry) {
    SignInOffline(1);
    // Gives the player a stage cleared with three stars, so that there is something to sweep when
    // the battle on 1-8 is lost.
    profile->ApplyVerifiedStageProgress("1-4", 3);
    const int64_t gold = profile->gold;
    Enter(1, 8);
    EndWaves({false});
    game.Wait(1);
    Shot("battle-rescue");
    game.Tap("SWEEP NOW");
    game.Wait(1);
    Shot("battle-rescue-sweep");
    game.Tap("SIMULATE");
    game.UntilText("RUN AGAIN");
    game.Wait(2);
    EXPECT_GT(profile->gold, gold);
    game.Tap("AWESOME!");
    game.Wait(0.5);
    // The sweep's windows lie over the defeat, so the retry is tapped only after they are closed,
    // and it must still lead to a battle that takes input.
    game.Tap("@RetryButton");
    AwaitInput();
}

TEST_F(BattleScene, ADefeatsGearRescueOpensThatPiecesUpgrade) {
    test::TrackedEvents events;
    SignInOffline(1);
    // The piece just added is the last in the list, and its instance id is what gets equipped. The
    // hero has to wear it for the advice to name both the hero and the slot.
    profile->ownedGear.push_back(GearDatabase::GetTemplateByName("Gear_Boots_Common")->CreateRandomInstance());
    profile->EquipGear("Warrior_01", profile->ownedGear.back().instanceId);
    profile->gold = 5000;
    profile->AddItem("UpgradeIronOre", 20);
    Enter(1, 8);
    EndWaves({false});
    game.Wait(1);
    EXPECT_TRUE(Sees("Upgrade Dedadev's Boots"));
    game.Tap("UPGRADE NOW");
    game.UntilScene("HeroCollection");
    game.Wait(1);
    Shot("battle-rescue-gear");
    // The scene alone would not tell which piece the rescue led to; the tracked event names the
    // slot as well.
    EXPECT_EQ(events.Last("defeat_rescue")["action"], "deep_link_opened");
    EXPECT_EQ(events.Last("defeat_rescue")["gear_slot"], "Boots");
}

TEST_F(BattleScene, AChapterBossEntersWithItsBannerAndAbilities) {
    SignInOffline(30);
    Enter(1, 10);
    game.Tap("AUTO");
    // The node must be in the scene from the start, as it is used without a check; its text is
    // what appears when the banner opens.
    WaitUntil([] { return Scenes::Find("BattleBossIntroPrefab")->GetComponentInChildren<Text>() != nullptr; });
    game.Wait(0.7);
    Shot("battle-boss-banner");
    // The texts are copied while the banner is up, because the boss's name is compared only later,
    // once the boss can be found among the enemies.
    const std::vector<std::string> banner = game.Texts();
    EXPECT_FALSE(Scenes::Find("BossAbilityHud"));

    game.Tap("AUTO");
    WaitUntil([] { return Scenes::Find("BossAbilityHud") != nullptr; });
    const BattleUnitPtr boss = *FindIf(Battle().enemyUnits, [](const auto& enemy) { return enemy->isBoss; });
    EXPECT_TRUE(AnyOf(banner, [&](const std::string& text) { return ContainsIgnoreCase(text, boss->unitName); }));
    game.Wait(1);
    Shot("battle-boss");

    const Text& countdown = *Scenes::Find("BossAbilityHud")->GetComponentInChildren<Text>();
    // Read while AUTO is off, so that the number cannot run on before it is compared. The units
    // are toughened before AUTO resumes, so the fight lasts long enough for the countdown to drop
    // by one, from 3 to 2 for example.
    const int turnsLeft = std::stoi(countdown.GetText());
    Toughen(Battle().turnOrder);
    game.Tap("AUTO");
    WaitUntil([&] { return countdown.GetText() == std::to_string(turnsLeft - 1); });
}

TEST_F(BattleScene, ARelicBossIsTheLastWaveAndLeadsBackToItsOwnMap) {
    SignInOffline(120);
    BossContext::Select(BossDatabase::AllBosses().front(), 1);
    game.Load("Battle");
    game.Tap("AUTO");
    WaitUntil([] { return Scenes::Find("BossAbilityHud") != nullptr; });
    EXPECT_EQ(Count(Battle().enemyUnits), 1);
    game.Wait(0.45);
    Shot("battle-relic-boss");
    FightToTheEnd();
    EXPECT_TRUE(profile->IsStageCleared(BossContext::GetStageId()));
    game.Tap("CONTINUE");
    game.UntilScene("BossStageSelect");
}

TEST_F(BattleScene, EveryKindOfChapterRecordsItsVictoryUnderItsOwnKey) {
    SignInOffline(120);
    profile->playerLevel = 60;
    // These clears are recorded in advance, so every case starts from a profile that has already
    // passed them.
    for (const char* gate : {"3-10", "9-10", "21-10"}) profile->ApplyVerifiedStageProgress(gate, 3);
    // The expected key is chapter and stage, as in 10-1 for the first stage of chapter 10. The
    // story chapter on the second tier has its tier and the word campaign written before that.
    const struct {
        std::string chapter;
        ContentDifficultyTier tier;
        std::string key;
    } cases[] = {
        {ChapterData::StoryAssetPath(4), ContentDifficultyTier::Tier2, "difficulty/tier_2/campaign/4-1"},
        {"Chapters/Chapter_Dungeon_Test", ContentDifficultyTier::Tier1, "10-1"},
        {"Chapters/Chapter_Dungeon_SunkenSun", ContentDifficultyTier::Tier1, "11-1"},
        {"FactionChapters/Chapter_Faction_Humans", ContentDifficultyTier::Tier1, "21-1"},
        {"FactionChapters/Chapter_Faction_Humans_Ascendant", ContentDifficultyTier::Tier1, "25-1"},
    };
    for (const auto& [chapter, tier, key] : cases) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(CampaignContext::TrySelectDifficulty(tier));
        Select(ChapterData::Load(chapter), 1);
        CampaignContext::SetParty("Dedadev", "", "");
        game.Load("Battle");
        game.Wait(0.2);
        ASSERT_FALSE(Battle().enemyUnits.empty());
        Shot("battle-kind-" + std::to_string(CampaignContext::SelectedChapter()->chapterNumber));
        const int cleared = Count(profile->clearedStages);
        // Ending a battle by force finishes only the wave at hand if others follow, so this is
        // repeated whenever a battle is running, until the panel offers to continue.
        WaitUntil([&] {
            if (!Battle().IsOver()) Battle().ForceEndBattle(true);
            return game.Sees("CONTINUE");
        });
        EXPECT_EQ(profile->GetStarsForStage(key), 3);
        // Exactly one new entry: the victory must not be recorded under a second key as well.
        EXPECT_EQ(Count(profile->clearedStages), cleared + 1);
    }
}

TEST_F(BattleScene, ARaidStartsFromTheSharedPoolWithoutAskingTheBackend) {
    SignInOnline(60);
    RaidContext::Select(RaidBossDatabase::Default(), 5000, RaidDifficulty::Hard, 9000);
    game.Load("Battle");
    game.Wait(0.5);
    ASSERT_EQ(Count(Battle().enemyUnits), 1);
    EXPECT_TRUE(Sees("5,000/9,000"));
    EXPECT_TRUE(Battle().raidMode);
    // Starting the battle uses up the selection; from then on it is the battle's own flag that
    // marks the fight as a raid.
    EXPECT_FALSE(RaidContext::IsActive());
    // The player is signed in online, so a call would be possible; the count shows that none was
    // made.
    EXPECT_EQ(server->On(&IBackendService::BeginBattle).Calls(), 0);
    Shot("battle-raid");
}

TEST_F(BattleScene, AUnitStandsUntilTheShotThatKillsItLands) {
    SignInOffline(60);
    // One hero alone, so that no one else can strike before the tap.
    profile->ownedHeroes.resize(1);
    Enter(1, 1);
    AwaitInput();
    const BattleUnit& enemy = *Battle().enemyUnits.front();
    const HeroUnitView& view = *BattleUI::Instance()->GetViewFor(enemy);
    game.Tap("@Slot1");
    // The rules count the enemy as dead as soon as the tap returns, while its view has to stay up
    // until the shot arrives. Unless the first hit kills, there is nothing to check, hence the
    // ASSERT.
    ASSERT_FALSE(enemy.IsAlive());
    EXPECT_FALSE(view.IsVisuallyDead());
    game.Wait(0.8);
    EXPECT_TRUE(view.IsVisuallyDead());
}

TEST_F(BattleScene, EverySkillOfEveryHeroPlays) {
    SignInOffline(10);
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        SCOPED_TRACE(hero->heroName);
        CampaignContext::SetParty(hero->heroName, "", "");
        Enter(2, 5);
        Toughen(Battle().turnOrder);
        const BattleUnitPtr unit = Battle().playerUnits.front();
        ASSERT_EQ(unit->data, hero);
        // Shortens the animations, as this runs through every skill of every hero.
        Battle().speedMultiplier = 8;
        for (int slot = 1; slot <= Count(unit->Skills()); ++slot) {
            // The hero fights alone, so health is filled up before each skill to last through all
            // of them.
            unit->currentHP = unit->maxHP;
            AwaitInput();
            const int turn = Battle().TurnCount();
            game.Tap(fmt::format("@Slot{}", slot));
            // A skill for an ally waits for a second tap, and the only ally here is the hero.
            if (Battle().skillBar->IsAwaitingAllyTap()) TapUnit(*unit);
            game.Wait(0.45);
            if (slot == SkillBar::kSlotCount) Shot("skill-" + hero->heroName);
            // Every skill must bring its turn to an end within the limit, or the fight would hang
            // on it.
            WaitUntil([&] { return Battle().TurnCount() > turn; }, 5);
        }
    }
}

TEST_F(BattleScene, AWarmFightTakesItsEffectsFromThePools) {
    SignInOffline(10);
    Enter(2, 5);
    Toughen(Battle().turnOrder);
    game.Tap("AUTO");
    game.Wait(60);
    const Node& texts = *Scenes::Find("FloatingTextLayer");
    // Taken after a minute of fighting, when the pools should have grown to what the fight needs.
    // Nodes made by the pool and texts in the layer are added together, so growth in either is
    // noticed.
    const int created = NodePool::TotalCreated() + texts.ChildCount();
    const int turn = Battle().TurnCount();
    game.Wait(20);
    // At least six more turns have to pass, or a fight that stood still would meet the limit of
    // two new nodes without effort.
    EXPECT_GT(Battle().TurnCount(), turn + 5);
    EXPECT_LE(NodePool::TotalCreated() + texts.ChildCount(), created + 2);
}

TEST_F(BattleScene, TheControlsAndUnitsKeepApartAtEveryScreenShape) {
    SignInOffline(10);
    Enter(3, 7);
    AwaitInput();
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1024, 768}}) {
        game.Resize(size);
        game.Wait(0.1);
        std::vector<const Node*> parts;
        for (const char* name : {"BattlePauseButton", "BattleStageBanner", "BattleControls", "SkillBar"}) {
            parts.push_back(Scenes::Find(std::string("Canvas/") + name));
        }
        for (const BattleUnitPtr& unit : Battle().turnOrder) {
            parts.push_back(BattleUI::Instance()->GetViewFor(*unit)->CharacterBodyAnchor());
        }
        // The first four parts are the controls and the rest are units. Each control is compared
        // with every part after it, but units are not compared with each other, as they may
        // overlap. Six units give ten parts and 9 + 8 + 7 + 6 = 30 pairs.
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < Count(parts); ++b) {
                EXPECT_FALSE(parts[a]->WorldRect().Overlaps(parts[b]->WorldRect()))
                    << parts[a]->Path() << " and " << parts[b]->Path() << " at " << size.width;
            }
        }
        Shot(fmt::format("battle-shape-{}", size.width));
    }
}

TEST_F(BattleScene, ANotchMovesOnlyTheControlsAtItsEdge) {
    SignInOffline(10);
    Enter(1, 2);
    BattleSafeArea& safeArea = *Scenes::FindComponent<BattleSafeArea>();
    const Node& left = *Scenes::Find("BattleControls");
    const Node& right = *Scenes::Find("Canvas/SkillBar");
    const Vec2 leftBefore = left.Position();
    const Vec2 rightBefore = right.Position();
    // Only the left 88 pixels are cut off. Applying the same area twice must give the same result
    // as once: the left controls move by 100 in all, not by 100 each time.
    for (int twice = 0; twice < 2; ++twice) safeArea.Apply(Rect::FromMinMax({88, 0}, Screen::Size()));
    EXPECT_EQ(left.Position(), (leftBefore + Vec2{100, 0}));
    EXPECT_EQ(right.Position(), rightBefore);
}

TEST(FloatingTextLabels, NameTheKindOfHit) {
    EXPECT_EQ(FloatingTexts::DamageLabel(70, 2, {}), "-70!");
    EXPECT_EQ(FloatingTexts::DamageLabel(12'345, 1, {}), "-12,345");
    // A critical hit of the same strength loses the exclamation mark after the number, as the
    // label before it carries the emphasis.
    EXPECT_EQ(FloatingTexts::DamageLabel(70, 2, {.critical = true}),
              "<size=72%><color=#FFF09A>CRIT!</color></size> -70");
    EXPECT_EQ(FloatingTexts::DamageLabel(70, 3, {.effective = true, .gloamBoost = true}),
              "<size=40%><color=#FFE08A>WEAKNESS +25%</color></size>\n<size=80%>HEAVY!</size> -70");
    // A share of 0.125 is 12.5 percent and is shown as 12. A shield shows its name alone, whatever
    // its amount.
    EXPECT_EQ(FloatingTexts::ShortStatusLabel(StatusEffectType::AttackUp, 0.125f), "ATK+12%");
    EXPECT_EQ(FloatingTexts::ShortStatusLabel(StatusEffectType::Shield, 0.2f), "Shield");
}

}  // namespace
}  // namespace qv
