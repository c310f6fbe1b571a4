/*
 * Fills one overlay for the different outcomes of a battle. The Show methods call Open, which
 * resets the shared widgets to a plain form, and then add what their outcome needs; additions made
 * before Open would be lost. When the panel was not on screen, Open also starts the Entrance
 * routine, which waits for the field to settle before it reveals the content. Star and reward
 * animations go through AfterEntrance, which holds them back until then. A pending victory leaves
 * its star count behind for the confirmed victory to continue from.
 */
#include "battle/scene/result/victory_result_panel.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/rules/refused_result_texts.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/defeat_reason.h"
#include "battle/scene/field/combat_presentation.h"
#include "battle/scene/result/defeat_rescue_panel.h"
#include "battle/scene/result/result_reward_row.h"
#include "battle/scene/result/result_stage_line.h"
#include "battle/scene/result/result_stars.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace qv {
namespace {

constexpr float ArenaRankBlockWidth = 560;
constexpr float ArenaClashBoxWidth = 160;
constexpr float ArenaSummaryGap = 40;
// The rank block at -100 ends at -100 + 280 = 180; the gap brings that to 220, and half the clash
// box puts the rewards at 300. The pair then spans -380 to 380, so a changed width or gap needs a
// new value here to stay centred.
constexpr float ArenaRankWithClashX = -100;
constexpr float ArenaRewardsWithClashX =
    ArenaRankWithClashX + ArenaRankBlockWidth / 2 + ArenaSummaryGap + ArenaClashBoxWidth / 2;
constexpr const char* kArenaClashIcon = "Assets/Art/Generated/ArenaUI/Production/icon_swords.png";

constexpr float kButtonPairX = 200;
constexpr float kRewardDelay = 0.78f;
constexpr float kRewardDelayAfterPending = 0.05f;
constexpr float kDimmedSideAlpha = 0.4f;

struct ToneLook {
    const char* ribbon;
    const char* emblem;  // in place of the stars
    Color light;
};

// By tone.
constexpr ToneLook kTones[] = {
    {"ui/ribbon_purple", "", Color::Hex(0xFFB030, 0.5f)},
    {"ui/ribbon_red", "icon/defeat", Color::Hex(0xC8202A, 0.5f)},
    {"ui/ribbon_blue", "icon/clock", Color::Hex(0x4A8CFF, 0.45f)},
};

void SetX(const Widget& widget, float x) { widget.Position({x, widget->Position().y}); }

}  // namespace

QV_COMPONENT(VictoryResultPanel);

VictoryResultPanel* VictoryResultPanel::Instance() {
    return Scenes::FindComponent<VictoryResultPanel>(Inactive::Include);
}

void VictoryResultPanel::OnCreate() { _panelRoot.Hidden(); }

bool VictoryResultPanel::IsShown() const { return _panelRoot->IsActiveInHierarchy(); }

bool VictoryResultPanel::IsRevealing() const {
    return _entrance.IsRunning() || _stars->IsPlaying() || _rewards->IsRevealing();
}

// Stopping the entrance and emptying its queue keeps waiting stars and rewards from starting on a
// closed panel. The battle's interface is not brought back here.
void VictoryResultPanel::Hide() {
    _pendingVictoryPresentation = false;
    _entrance.Stop();
    _afterEntrance.clear();
    _panelRoot.Hidden();
}

void VictoryResultPanel::SetContinueAction(Action action) {
    continueButton->SetHandler(this, [this, action = std::move(action)] {
        // Hiding first lets the action open the panel again in another form, which a later Hide
        // would close. An empty action just closes the panel.
        Hide();
        if (action) action();
    });
}

// Leaves the plainest form: a title, a subtitle and the continue button. The stars stay only in a victory.
void VictoryResultPanel::Open(Tone tone, std::string_view title, std::string_view subtitle) {
    // Read before the root is switched on below; after that IsShown could be true and the entrance
    // would not start.
    const bool entering = !IsShown();
    _pendingVictoryPresentation = false;
    // What waited for the entrance belonged to the result before this one.
    _afterEntrance.clear();
    Widget(this).Active(true).ToFront();
    _panelRoot.Active(true);
    // With the panel already up, no entrance will come to hide the interface, so it happens here.
    // If one is still waiting for the field, that routine does it once the wait is over.
    if (!entering && !_entrance.IsRunning()) HideBattleInterface();

    _titleText->SetText(title);
    _subtitleText->SetText(subtitle);
    if (tone != Tone::Victory) _stars->Hide();
    // The calls from here to ShowContinueAlone undo what the previous form may have added, such as
    // the shifted rewards of an arena victory or the button pair of a defeat.
    _rewards->Clear();
    SetX(_rewards, 0);
    _content["ArenaRankBlock"].Hidden();
    DefeatRescuePanel::Remove(*this);
    ShowContinueAlone();
    Dress(tone, entering);
}

void VictoryResultPanel::HideBattleInterface() const {
    const Widget canvas = Widget(this).Parent();
    for (const char* name : {"SkillBar", "BattleControls", "TopBar", "BattleStageBanner", "BossAbilityHud"}) {
        canvas.Find(name).Hidden();
    }
    for (const char* name : {"PlayerContainer", "EnemyContainer"}) {
        const Widget side = canvas.Find(name);
        if (side) side.Group(kDimmedSideAlpha, false).With<CanvasGroup>().SetInteractable(false);
    }
}

void VictoryResultPanel::ShowContinueAlone() const {
    SetX(Widget(continueButton).Active(true).Interactable(true).SetText("CONTINUE"), 0);
    Widget(retryButton).Hidden().SetText("RETRY");
}

void VictoryResultPanel::Dress(Tone tone, bool entering) {
    // The table has one row for each Tone in the enum's order, so a tone added or moved there
    // needs the same change in kTones.
    const ToneLook& look = kTones[static_cast<size_t>(tone)];
    const Widget ribbon = _content["Ribbon"].Sliced(look.ribbon);
    _content["Emblem"].Icon(look.emblem);
    _content["Light"].Tint(look.light);
    _content["Celebration"].Active(tone == Tone::Victory);
    // A panel already on screen changes its look in place; an entrance still running goes on and
    // reveals the new content.
    if (!entering) return;

    // Hide does not end tweens, so a fade or scale from an earlier showing could otherwise work
    // against the start values set below.
    Tween::KillOwnedBy(this);
    _panelRoot.Group(0, false);
    _content.Active(false);
    ribbon.Scale(0.4f);
    _entrance.Stop();
    _entrance = StartRoutine(Entrance());
}

// The last arrow lands and the last fighter falls before VICTORY or DEFEAT is told; a field that never settles is
// waited for a moment only.
Routine VictoryResultPanel::Entrance() {
    constexpr double kLongestWait = 2;
    // Unscaled time lets the limit run out even when the game's time scale is zero.
    const double giveUpAt = Time::UnscaledNow() + kLongestWait;
    while (FieldShowsBlows() && Time::UnscaledNow() < giveUpAt) co_await Frames(1);
    HideBattleInterface();
    _content.Active(true);
    _panelRoot.Group(0, true);
    Tween::Fade(_panelRoot, 1, 0.2f).Unscaled().OwnedBy(this);
    Tween::Scale(_content["Ribbon"], 1, 0.4f).Eased(Ease::OutBack).Unscaled().OwnedBy(this);
    // The queue is emptied before its actions run, so an action that touches _afterEntrance cannot
    // disturb the loop.
    for (Action& action : std::exchange(_afterEntrance, {})) action();
}

void VictoryResultPanel::AfterEntrance(Action action) {
    if (_entrance.IsRunning()) return _afterEntrance.push_back(std::move(action));
    action();
}

bool VictoryResultPanel::FieldShowsBlows() {
    const BattleUI* screen = BattleUI::Instance();
    return screen && screen->Combat().IsShowingBlows();
}

void VictoryResultPanel::ShowPendingVictory(int chapterNum, int stageNum, int localStars) {
    Open(Tone::Victory, "VICTORY!",
         fmt::format("{} cleared\nRewards sync automatically — safe to continue",
                     ResultStageLine(chapterNum, stageNum)));
    _pendingVictoryPresentation = true;
    _pendingVictoryStars = Clamp(localStars, 0, ResultStars::kMostStars);
    AfterEntrance([this, stars = _pendingVictoryStars] { _stars->Play(stars); });
}

void VictoryResultPanel::ShowVictory(int chapterNum, int stageNum, int starsEarned, int goldEarned, int xpEarned,
                                     const std::vector<std::string>& dropItemNames,
                                     const std::vector<int>& dropItemCounts, int factionWinsTowardNext,
                                     int factionWinsRequired, int factionTokensEarned,
                                     const std::string& factionTokenItemTypeName) {
    // Read before Open clears it. A star count below 1 falls back to the pending one: after a
    // pending victory with 2 stars, a given 0 still shows 2.
    const bool wasPending = _pendingVictoryPresentation;
    const int stars = starsEarned < 1 ? _pendingVictoryStars : std::min(starsEarned, ResultStars::kMostStars);
    Log::Info("[VictoryResultPanel] ShowVictory: stars={}", stars);
    const std::string progress = FactionProgressLine(factionWinsTowardNext, factionWinsRequired, factionTokensEarned,
                                                     factionTokenItemTypeName, false);
    Open(Tone::Victory, "VICTORY!", ResultStageLine(chapterNum, stageNum) + progress);
    // Stars already played with the same count are not played again. While the entrance still
    // runs, Open has just dropped their queued Play, so it is queued anew.
    const bool starsPlayed = wasPending && stars == _pendingVictoryStars && !_entrance.IsRunning();
    if (!starsPlayed) AfterEntrance([this, stars] { _stars->Play(stars); });
    // The lines are built now because the drop lists are references that may be gone when the
    // entrance ends.
    AfterEntrance([this, lines = BuildRewardLines(goldEarned, xpEarned, dropItemNames, dropItemCounts),
                   delay = wasPending ? kRewardDelayAfterPending : kRewardDelay] { _rewards->Show(lines, delay); });
}

void VictoryResultPanel::ShowUnverifiedVictory(int chapterNum, int stageNum, bool energyRefunded,
                                               const std::string& errorCode) {
    // A refused victory must not lend its stars to a later ShowVictory that comes with none.
    _pendingVictoryStars = 0;
    Open(Tone::Neutral, "RESULT NOT SAVED",
         fmt::format("{} was not saved\n{}", ResultStageLine(chapterNum, stageNum),
                     RefusedResultTexts::PanelLine(errorCode, energyRefunded)));
}

void VictoryResultPanel::ShowDefeat(int chapterNum, int stageNum, const std::string& stageId,
                                    const std::string& battleType, bool retryOnly, int factionWinsTowardNext,
                                    int factionWinsRequired, const std::string& factionTokenItemTypeName) {
    Log::Warning("[VictoryResultPanel] ShowDefeat");
    const DefeatReason::Result reason = DefeatReason::Resolve(chapterNum, stageNum, battleType);
    Open(Tone::Defeat, "DEFEAT",
         reason.line +
             FactionProgressLine(factionWinsTowardNext, factionWinsRequired, 0, factionTokenItemTypeName, true));
    // Follows Open, which leaves continue alone at 0. Normally continue goes to 200 and retry to
    // -200; with retryOnly, continue is hidden and retry takes the centre.
    SetX(Widget(continueButton).Active(!retryOnly), kButtonPairX);
    SetX(Widget(retryButton).Active(true), retryOnly ? 0 : -kButtonPairX);
    if (!retryOnly) DefeatRescuePanel::TryBuild(*this, reason, chapterNum, stageNum, stageId, battleType);
}

void VictoryResultPanel::ShowArenaVictory(int newRank, bool rankedUp, int ratingDelta, int starsEarned,
                                          int arenaEventPoints) {
    // A rank of 0 or less hides the rank block and empties the subtitle. Rank 12 with 30 points
    // puts the block at -100 and the box at 300; either of them alone is centred at 0.
    const bool ranked = newRank > 0;
    const bool clash = arenaEventPoints > 0;
    Open(Tone::Victory, "VICTORY!", !ranked ? "" : rankedUp ? "You climbed the ladder!" : "You defended your rank");
    AfterEntrance([this, starsEarned] { _stars->Play(starsEarned); });

    const Widget block = _content["ArenaRankBlock"].Active(ranked);
    block["ArenaRankLabel"].SetText("#" + std::to_string(newRank));
    SetX(block, clash ? ArenaRankWithClashX : 0);
    if (!clash) return;
    SetX(_rewards, ranked ? ArenaRewardsWithClashX : 0);
    AfterEntrance([this, arenaEventPoints] {
        _rewards->Show({{"GoldBox", "+" + Grouped(arenaEventPoints), "ARENA CLASH PTS", kArenaClashIcon}},
                       kRewardDelay);
    });
}

void VictoryResultPanel::ShowPendingArenaResult() {
    Open(Tone::Neutral, "BATTLE COMPLETE", "Your Arena result is syncing safely in the background.");
}

void VictoryResultPanel::ShowPendingRaidResult(bool safeToContinue) {
    Open(Tone::Neutral, "ATTEMPT COMPLETE",
         safeToContinue ? "Combat has ended\nYour raid result is saving safely in the background"
                        : "Combat has ended\nSecuring your raid result — keep the game open");
    // Has to follow Open, which enables the button. Opening another form enables it again and
    // restores its text.
    if (!safeToContinue) Widget(continueButton).Interactable(false).SetText("SAVING...");
}

}  // namespace qv
