// The scene "BossStageSelect": the chosen relic boss's header, a grid of its stages (each open once the one before is
// cleared), their stars and the boss's star milestones. A confirmed stage goes on to squad selection.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv {

struct BossDefinition;

class BossStageSelectController : public Component {
public:
    Widget stageGridContent;
    std::string stageButtonPrefab;
    Ref<Button> backButton;
    std::string topBarPrefab;
    Ref<Image> bossPortraitImage;
    Ref<Text> bossNameText;
    Ref<Text> bossTitleText;
    Ref<Image> nameFlagImage;
    QV_RECORD(stageGridContent, stageButtonPrefab, backButton, topBarPrefab, bossPortraitImage, bossNameText,
              bossTitleText, nameFlagImage)

    void OnBack();
    void OnHome();
    void OnStageClicked(int stage);
    bool IsCleared(int stage) const;
    const BossDefinition* Boss() const { return _boss; }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAuthoritativeProfileApplied();
    void ShowHeader() const;
    void BuildGrid();
    void AddStageButton(int stage, Color tint);
    Widget AddFallbackStageButton(int stage, bool unlocked, bool cleared, Color tint) const;
    void SetupTopBar();
    void RebuildStarRewards() const;
    Widget Canvas() const;

    const BossDefinition* _boss = nullptr;
    int _subscription = 0;
    bool _stageGridOffsetApplied = false;
};

}  // namespace qv
