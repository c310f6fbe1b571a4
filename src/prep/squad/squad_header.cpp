/*
 * Writes the line that names the chosen battle, hangs a weakness badge under it when the battle
 * has a boss element, and places the team power below both. ShowChosenBattle does this in one
 * pass, and for a Relic Boss may also start the introduction to elements. That routine waits,
 * checks its conditions again and only then shows its popup. UpdateTeamPowerBadge is independent
 * and changes just the figure and whether it is visible.
 */
#include "prep/squad/squad_header.h"

#include "analytics/gameplay_events.h"
#include "arena/pvp_context.h"
#include "base/format.h"
#include "base/strings.h"
#include "battle/rules/element_matrix.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "engine/render/text/text_layout.h"
#include "engine/ui/ui.h"
#include "events/boss/rules/boss_definition.h"
#include "prep/battle_choice.h"
#include "prep/prep_display.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_context.h"
#include "tutorial/element_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/element_badge.h"

namespace qv {
namespace {

struct HeaderLine {
    std::string text;
    Color color = Color::Hex(0xF2E8D1);
};

// Asks for the group that counters the boss, not for a single element. On a stage without a name
// the line starts with "DUNGEON BOSS".
HeaderLine DungeonBossLine(const StageData& stage, Element element) {
    // Light and Dark stand outside the triangle, and counter each other.
    const ElementGroup group = ElementMatrix::GetGroup(element);
    const ElementGroup counter = group == ElementGroup::Gloam ? group : ElementMatrix::GetCounterOf(group);
    return {fmt::format("{}  |  BRING A {} HERO", IsBlank(stage.stageName) ? "DUNGEON BOSS" : ToUpper(stage.stageName),
                        ToUpper(ToString(counter))),
            DungeonWeeklyRotation::GetAccentColor(element)};
}

// The first kind of battle that matches names the line. The campaign lines come last because they
// read the selected chapter and stage through pointers, which the practice check above them
// guards.
HeaderLine ChosenBattleLine() {
    if (RaidContext::IsActive()) {
        // A raid can be active without a boss definition, and then shows the general title.
        const RaidBossDefinition* boss = RaidContext::Boss();
        return {(boss ? boss->displayName : "Guild Raid") +
                "  |  HEROES FIGHT ONCE  |  MANUAL BREAK: DEFENSE DOWN / STUN"};
    }
    if (const BossDefinition* boss = BattleChoice::RelicBoss()) {
        return {ToUpper(boss->displayName) + "  |  RELIC BOSS", Color::Hex(0xFFE094)};
    }
    if (const auto opponent = PvPContext::Opponent()) {
        // The label reads markup, so the opponent's name is escaped to appear as plain characters.
        // A team power of -50 would show as 0.
        return {fmt::format("vs {}  |  Enemy {} Power", EscapeMarkup(opponent->displayName),
                            Grouped(std::max(0, opponent->teamPower)))};
    }
    if (!BattleChoice::IsCampaignStage()) return {"Practice battle"};

    const ChapterData& chapter = *CampaignContext::SelectedChapter();
    const StageData& stage = *CampaignContext::SelectedStage();
    if (const auto element = DungeonWeeklyRotation::TryGetActiveBossElement()) return DungeonBossLine(stage, *element);
    // Chapter 2, stage 10 reads "Chapter 2 - Stage 10", unless the chapter has a title of its own
    // to replace the first half.
    const std::string place = IsBlank(chapter.stageSelectTitleOverride)
                                  ? fmt::format("Chapter {}", chapter.chapterNumber)
                                  : chapter.stageSelectTitleOverride;
    return {fmt::format("{} - Stage {}", place, stage.stageNumber)};
}

// Diza's box stands at the foot of the screen, beneath the weakness gem; smaller and to the left, it leaves BATTLE
// in the bottom right-hand corner free at every shape of the screen, 4:3 too.
constexpr float kElementIntroScale = 0.85f;
constexpr Vec2 kElementIntroOffset{-180, 0};

// Asked twice: before the routine starts and again after its wait, since another tutorial may have
// begun in between.
bool IsElementIntroDue() {
    return ElementOnboarding::IsIntroPending() && !TutorialState::IsActive() && !TutorialPopup::IsShowing();
}

}  // namespace

QV_COMPONENT(SquadHeader);

void SquadHeader::ShowChosenBattle() {
    const HeaderLine line = ChosenBattleLine();
    stageInfoText->SetText(line.text);
    stageInfoText->SetColor(line.color);

    const Widget header = stageInfoText;
    const std::optional<Element> boss = BattleChoice::BossElement();
    const Widget weakness = boss ? ElementBadge::BuildWeaknessBadge(header, *boss) : Widget();
    const float offset = weakness ? TeamPowerRelicBossOffsetY : TeamPowerDefaultOffsetY;
    // Measured from the header and not from the badge's own place, so repeated calls do not push
    // it further down. With the header at -40 it lands at -124, or at -174 beneath a weakness
    // badge.
    Widget(teamPowerBadge).Position(header->Position() + Vec2{0, offset});
    if (!weakness) return;
    weakness.Place({0.5f, 0}, {390, 62}, {0, -12}, {0.5f, 1});
    // Other bosses with an element get the badge too, but the introduction speaks of Relic Bosses
    // only.
    if (BattleChoice::RelicBoss() && IsElementIntroDue()) StartRoutine(ElementIntro(weakness));
}

void SquadHeader::UpdateTeamPowerBadge(int power, int recommended) {
    Widget(teamPowerBadge).Active(power > 0);
    teamPowerBadge->SetText(fmt::format(
        "<size=58%><cspace=0.12em><color=#C9B37E>TEAM POWER</color></cspace></size>\n<size=135%><b>{}</b></size>",
        PrepDisplay::ReadinessFigure(power, power, recommended)));
}

Routine SquadHeader::ElementIntro(Widget badge) {
    co_await Frames(2);
    // An early exit here leaves the introduction pending, as it is marked done only after the
    // guide has been shown.
    if (!IsElementIntroDue() || !badge) co_return;
    AnalyticsTracker::TrackOnboardingBeatStarted(ToString(OnboardingGate::Beat::Elements), 0);
    TutorialPopup::ShowGuide("element_intro_pointer",
                             {{.message = "Every <color=#FFD64A>Relic Boss</color> is weak to one element! Tap the "
                                          "<color=#FFD64A>WEAKNESS</color> gem to see how elements counter each other.",
                               .highlight = badge,
                               .highlightSize = 340,
                               .alsoAdvanceOnAction = "element_popup_open",
                               .dialogScale = kElementIntroScale,
                               .dialogOffsetCanvas = kElementIntroOffset}});
    ElementOnboarding::MarkIntroDone();
}

}  // namespace qv
