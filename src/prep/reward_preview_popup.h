// The popup between choosing a stage and choosing a squad: what the stage asks for and what it pays. A scene places the
// template "RewardPreviewPopup" as the last child of its canvas; it starts hidden.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct BossDefinition;
struct RewardPreview;
struct StageData;

class RewardPreviewPopup : public Component {
public:
    Ref<Text> titleText;
    Ref<Text> descriptionText;
    Ref<Button> confirmButton;
    Ref<Text> confirmButtonText;
    Ref<Button> cancelButton;

    // The current scene's, shown or not; null when it has none.
    static RewardPreviewPopup* Instance();

    void Show(const StageData* stage, int chapterNumber, int stageNumber);
    // `onConfirm` is what the battle button does, once the popup has closed.
    void ShowForBoss(const BossDefinition* boss, int stage, Action onConfirm);
    void Hide();

    QV_RECORD(titleText, descriptionText, confirmButton, confirmButtonText, cancelButton, _panel, _rewardsHeaderText,
              _boxes, _sweepButton, _energyChip, _factionOrderNotice)

private:
    void OnCreate() override;
    void Open(const RewardPreview& preview);
    void SetRewardsHeader(const std::string& contextual);
    void ShowActionRow(const RewardPreview& preview);
    void OnConfirmClicked();
    void OnSweepClicked();

    Widget _panel;
    Ref<Text> _rewardsHeaderText;
    Widget _boxes;
    Widget _sweepButton;
    Widget _energyChip;
    Widget _factionOrderNotice;

    const StageData* _stage = nullptr;
    const BossDefinition* _boss = nullptr;
    int _chapterNum = 0;
    int _stageNum = 0;
    Action _onConfirm;
    std::string _guidanceId;
};

}  // namespace qv
