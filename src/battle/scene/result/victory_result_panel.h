// The overlay that ends every battle, in the form that suits its outcome. The template is "VictoryResultPanel", a child
// of the battle's canvas: opening finds its siblings by name, hides the battle's interface and dims both sides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class ResultRewardRow;
class ResultStars;

class VictoryResultPanel : public Component {
public:
    // The panel of the loaded battle scene, shown or not. Null when there is none.
    static VictoryResultPanel* Instance();

    // The scene gives the retry button its handler.
    Ref<Button> continueButton;
    Ref<Button> retryButton;

    void Hide();
    bool IsShown() const;
    // While stars or rewards are still coming in.
    bool IsRevealing() const;
    // Replaces the earlier action. The panel hides before it runs.
    void SetContinueAction(Action action);

    // A victory that the server has yet to confirm.
    void ShowPendingVictory(int chapterNum, int stageNum, int localStars);
    // A drop without a count counts once.
    void ShowVictory(int chapterNum, int stageNum, int starsEarned, int goldEarned, int xpEarned,
                     const std::vector<std::string>& dropItemNames = {}, const std::vector<int>& dropItemCounts = {},
                     int factionWinsTowardNext = 0, int factionWinsRequired = 0, int factionTokensEarned = 0,
                     const std::string& factionTokenItemTypeName = {});
    // Says why from the refusal's code: expired, or not confirmed, or no answer.
    void ShowUnverifiedVictory(int chapterNum, int stageNum, bool energyRefunded, const std::string& errorCode = {});
    void ShowDefeat(int chapterNum, int stageNum, const std::string& stageId = {}, const std::string& battleType = {},
                    bool retryOnly = false, int factionWinsTowardNext = 0, int factionWinsRequired = 0,
                    const std::string& factionTokenItemTypeName = {});
    void ShowArenaVictory(int newRank, bool rankedUp, int ratingDelta, int starsEarned, int arenaEventPoints);
    void ShowPendingArenaResult();
    void ShowPendingRaidResult(bool safeToContinue);

    // What the forms are laid out in.
    Widget Content() const { return _content; }

    QV_RECORD(continueButton, retryButton, _panelRoot, _content, _titleText, _subtitleText, _stars, _rewards)

private:
    enum class Tone { Victory, Defeat, Neutral };

    void OnCreate() override;
    void Open(Tone tone, std::string_view title, std::string_view subtitle);
    void Dress(Tone tone, bool entering);
    void HideBattleInterface() const;
    void ShowContinueAlone() const;
    // The panel comes in once the field has shown the blows that ended the battle.
    Routine Entrance();
    void AfterEntrance(Action action);
    static bool FieldShowsBlows();

    Widget _panelRoot;
    Widget _content;
    Ref<Text> _titleText;
    Ref<Text> _subtitleText;
    Ref<ResultStars> _stars;
    Ref<ResultRewardRow> _rewards;
    bool _pendingVictoryPresentation = false;
    int _pendingVictoryStars = 0;
    RoutineHandle _entrance;
    std::vector<Action> _afterEntrance;
};

}  // namespace qv
