/*
 * Checks the raid HUD against a running battle: the countdown on each ability slot, the warning
 * banner, the tooltip and the change of phase. The fixture starts a battle with a stunned boss,
 * attaches a combat controller to it and spawns the HUD from that controller. Tests then let boss
 * turns pass and read the widgets by their path under one canvas. Slots are numbered by the
 * abilities shown, so an ability without a mechanic takes no number.
 */
#include "raid/raid_ability_hud.h"

#include <gmock/gmock.h>

#include "engine/ui/ui.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "support/test_battle.h"
#include "support/test_time.h"

namespace qv::test {
namespace {

using enum RaidMechanic;

// The boss is stunned and the heroes too slow to act, so only the boss's turns pass.
class RaidAbilityHudTest : public BattleTest {
protected:
    // The order counts. The raid is selected before the battle starts and stays so until the
    // controller has begun, and it is cleared before the HUD appears, which works from the
    // controller alone.
    void Start() {
        RaidContext::Select(&boss, 1000, RaidDifficulty::Normal, 1000);
        battle.StartBattle({Recruit(HeroWith("A", {.hp = 100'000, .speed = 1}))}, {MakeEnemy("Duzezo", {.hp = 1000})});
        // 99 turns outlast each test, so the boss never acts on its own while its turns are still
        // counted.
        Enemy().ApplyStatusEffect({.type = StatusEffectType::Stun, .turnsRemaining = 99});
        controller = &RaidCombatController::Begin(boss, battle.enemyUnits[0]);
        RaidContext::Clear();
        hud = RaidAbilityHud::SpawnFor(controller, canvas);
        ASSERT_TRUE(hud);
    }

    // Waits for at least the given boss turn, then steps two more frames so the HUD has drawn the
    // new state before a test reads it.
    void ToBossTurn(int turn) {
        ASSERT_TRUE(StepUntil([&] { return controller->BossTurn() >= turn; }));
        StepFrames(2);
    }

    std::string Number(int slot) const { return Text(fmt::format("Row/Slot_{}/Num", slot)); }
    float Cooldown(int slot) const {
        return canvas[fmt::format("RaidAbilityHud/Row/Slot_{}/Cooldown", slot)].With<Image>().FillAmount();
    }
    // This name hides the widget type Text inside the class, which is why the type is written as
    // qv::Text here and in the tests.
    std::string Text(const std::string& path) const {
        return canvas["RaidAbilityHud/" + path].With<qv::Text>().GetText();
    }
    bool BannerShown() const { return canvas["RaidAbilityHud/TelegraphBanner"]->IsActive(); }

    // The first phase has five entries, of which the second has no mechanic. Slot 1 is therefore
    // CleanseSelf, slot 2 HealBlock and slot 3 AttackUpSelf. The second phase starts at half
    // health and has nothing to show.
    RaidBossDefinition boss{
        .phases = {
            {.abilities = {{.mechanic = EnrageAoE, .triggerEveryNTurns = 1, .firstTurnOffset = 1, .magnitude = 0.1f},
                           {.mechanic = None},
                           {.mechanic = CleanseSelf, .telegraphText = "Purge soon!", .firstTurnOffset = 3},
                           {.mechanic = HealBlock, .telegraphText = "Dark soon!", .firstTurnOffset = 3},
                           {.mechanic = AttackUpSelf, .firstTurnOffset = 60}}},
            {.hpThreshold = 0.5f, .phaseBanner = "THE HUNGER", .abilities = {{.mechanic = None}}}}};
    Widget canvas = Widget::Overlay("Battle", 100);
    RaidCombatController* controller = nullptr;
    Ref<RaidAbilityHud> hud;
};

TEST_F(RaidAbilityHudTest, EachSlotCountsDownToItsAbility) {
    Start();
    EXPECT_EQ(hud->ShownAbilities().size(), 4u);  // none of the None
    EXPECT_EQ(Number(0), "!");                    // fires on every boss turn
    EXPECT_EQ(Cooldown(0), 0);
    // No boss turn has passed. The next is turn 1 and the ability fires on turn 3, so 2 turns lie
    // before it, and the cover fills 2 of the 3 turns in its cycle.
    EXPECT_EQ(Number(1), "2");
    EXPECT_FLOAT_EQ(Cooldown(1), 2.0f / 3);
    // An ability first due on turn 60 lies beyond the look-ahead, and the slot then shows the same
    // sign as one that is ready, with no cover.
    EXPECT_EQ(Number(3), "!");  // nothing within forty turns
    EXPECT_EQ(Cooldown(3), 0);

    ToBossTurn(2);  // both warn on the boss's second turn, in one frame
    EXPECT_TRUE(BannerShown());
    // Both abilities fire on turn 3 and warn one turn ahead. Neither warning may overwrite the
    // other, so they share the banner, one line each, in the order of the list.
    EXPECT_EQ(Text("TelegraphBanner/Text"), "Purge soon!\nDark soon!");
    EXPECT_EQ(Number(1), "!");
    ToBossTurn(3);
    // Several abilities fire on this turn and each puts up its own line. HealBlock comes last in
    // the list among them, so its line is the one that stays.
    EXPECT_EQ(Text("TelegraphBanner/Text"), "SMOTHER LIGHT!");  // the last to fire
}

TEST_F(RaidAbilityHudTest, ATappedSlotExplainsItsAbilityAndTheNextPhaseRebuildsTheRow) {
    Start();
    // Slot 3 is AttackUpSelf, the fifth entry in the boss's list, so this also checks that a tap
    // uses the shown order and not the list's.
    canvas["RaidAbilityHud/Row/Slot_3"].With<Button>().Click();
    EXPECT_EQ(canvas["RaidTooltip/Title"].With<qv::Text>().GetText(), "Stoke Flames");
    canvas["RaidTooltipCatcher"].With<Button>().Click();
    // The tooltip is looked for only after another frame, when its removal has taken effect.
    StepFrames(1);
    EXPECT_FALSE(canvas.Find("RaidTooltip"));

    // 400 of 1,000 is below the second phase's threshold of 0.5. Health is set directly, so the
    // change of phase is noticed as the boss's turns go on.
    Enemy().currentHP = 400;
    ToBossTurn(2);
    EXPECT_TRUE(hud->ShownAbilities().empty());
    // Turn 2 is also when the first phase would have warned of its purge. The phase's banner must
    // be the one on show.
    EXPECT_EQ(Text("TelegraphBanner/Text"), "THE HUNGER");
    EXPECT_EQ(canvas["RaidAbilityHud/TelegraphBanner"]->Size().x, 520);
}

}  // namespace
}  // namespace qv::test
