// The page of one owned hero in the collection: the hero on its pedestal, and beside it four tabs.
#pragma once

#include <array>
#include <string>

#include "core/definitions/owned_hero.h"
#include "engine/scene_file/component_type.h"
#include "heroes/detail/talent_tab.h"

namespace qv {

class HeroStage;
class Slider;
struct HeroProgressionResult;

class HeroDetailPanel : public Component {
public:
    enum Tab { DetailTabGear, DetailTabStats, DetailTabSkills, DetailTabTalents };

    // The current scene's panel, shown or not; null when it has none.
    static HeroDetailPanel* Instance();
    // The total, and in green what gear and talents add to it.
    static std::string FormatStat(int total, int bonus);

    void Show(const OwnedHero& hero);
    void Hide();
    // Opens it again on the hero it showed last.
    void ShowOrRefresh();
    bool IsShown() const;
    void Refresh();
    // Its `data` is null until a hero has been shown.
    const OwnedHero& GetCurrentHero() const { return _currentHero; }
    // Raised when it turns to a hero.
    Event<>& HeroShown() { return _heroShown; }

    Tab ActiveTab() const { return _detailActiveTab; }
    void SetDetailTab(Tab tab);
    void RebuildActiveTabContent();
    const Widget& TabButton(Tab tab) const { return _detailTabButtons[tab]; }
    const Widget& TabContent() const { return _detailTabContent; }
    TalentTab& Talents() { return _talents; }

    // The panel makes way for the equipment screen, and stays behind the skill screen.
    void OpenGearPanel();
    void OpenUpgradePanel();

    bool CanStarUpCurrentHero() const;
    // Under the offline rules.
    bool TryStarUpCurrentHero();

    QV_RECORD(_stage, _nameText, _classText, _roleIcon, _traitRow, _levelText, _levelSlider, _levelSliderText, _hpStat,
              _attackStat, _defenseStat, _speedStat, _powerText, _starsContainer, _shardCountText, _starUpButton,
              _levelUpButton, _levelUpMaxButton, _statsColumn, _detailTabsRoot, _detailTabContent, _storyButton)
    QV_ACTIONS(OnLevelUp, OnLevelUpMax, OnStarUpClicked, OnStory, OpenGearPanel)

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    bool SyncCurrentHeroFromProfile();
    void UpdateExperienceBar();
    void UpdateStatsAndPower();
    void OnStory();

    // hero_detail_actions.cpp
    void UpdateStars();
    void UpdateStarUpUI();
    void UpdateLevelUpButtons();
    void OnLevelUp();
    void OnLevelUpMax();
    void OnStarUpClicked();
    void LevelUp(const std::string& action, int mostLevels);
    bool LevelUpOnDevice(const std::string& action, int mostLevels);
    bool RequestTrustedHeroProgression(const std::string& action);
    void ShowStarGained();
    void ShowProgress();

    // hero_detail_tabs.cpp
    void BuildTabButtons();
    void ApplyDetailTabView();
    void EnsureTabButtonVisuals();

    Ref<HeroStage> _stage;
    Widget _nameText;
    Widget _classText;
    Widget _roleIcon;
    Widget _traitRow;
    Widget _levelText;
    Ref<Slider> _levelSlider;
    Widget _levelSliderText;
    Widget _hpStat;
    Widget _attackStat;
    Widget _defenseStat;
    Widget _speedStat;
    Widget _powerText;
    Widget _starsContainer;
    Widget _shardCountText;
    Widget _starUpButton;
    Widget _levelUpButton;
    Widget _levelUpMaxButton;
    Widget _statsColumn;
    Widget _detailTabsRoot;
    Widget _detailTabContent;
    Widget _storyButton;

    OwnedHero _currentHero;
    Event<> _heroShown;
    Tab _detailActiveTab = DetailTabStats;
    std::array<Widget, 4> _detailTabButtons;
    TalentTab _talents{*this};
};

}  // namespace qv
