// The side panel that offers the premium track: the featured hero, the player's progress, the premium rewards within
// reach, the season's premium value, the price and the time left to buy. It decides nothing about the purchase: its
// buy button runs the action that the pass screen gives it.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/widget.h"

namespace qv {

class Button;
class Image;
class Text;
struct BattlePassData;
struct PlayerProfile;

class BattlePassPremiumOfferPopup : public Component {
public:
    static constexpr Color Gold{1.00f, 0.77f, 0.25f, 1};
    static constexpr Color GoldSoft{1.00f, 0.89f, 0.58f, 1};
    static constexpr Color TextPrimary{0.97f, 0.95f, 1.00f, 1};
    static constexpr Color TextOnPanel{0.98f, 0.96f, 1.00f, 1};
    static constexpr Color GoldOnPanel{1.00f, 0.86f, 0.46f, 1};
    static constexpr Color EpicTint{0.75f, 0.48f, 0.94f, 1};
    static constexpr float PanelRightMargin = 24;
    static constexpr float PanelVerticalOffset = -40;

    void Initialize();
    void Show(const BattlePassData* season, const PlayerProfile* profile, const std::string& price, bool processing,
              std::function<void()> onBuy, std::function<void()> onDismiss);
    void Refresh(const BattlePassData* season, const PlayerProfile* profile, const std::string& price, bool processing);
    void SetProcessing(bool processing);
    void Hide(bool notifyDismiss);
    bool IsVisible() const;

    // "25K" for a whole number of thousands, else the number with separators.
    static std::string ShortNumber(int64_t value);
    // Currency signs that the fonts lack become their codes.
    static std::string FontSafePrice(const std::string& price);
    static std::string RemainingLabel(const BattlePassData* season);

private:
    void Update() override;
    void Build();
    void BuildPanelFrame();
    void BuildCloseButton();
    void BuildHeader();
    void BuildHeroShowcase();
    void BuildProgress();
    void BuildSeasonValue();
    void BuildPurchaseButton();
    void OnBuyPressed();
    Routine Entrance();
    void RefreshPanelSafeAreaPosition();

    Widget _root, _panel;
    Vec2 _panelShownPosition;
    Ref<Image> _heroImage, _progressFill, _buyImage, _buyGlow;
    Ref<Button> _buyButton;
    Ref<Text> _seasonText, _headlineText, _progressText, _readyText, _heroNameText, _heroTierText;
    Ref<Text> _gemValueText, _goldValueText, _chestValueText, _heroValueText, _buyLabel, _footerText;
    std::function<void()> _onBuy, _onDismiss;
    RoutineHandle _entrance;
    bool _entering = false;
    bool _processing = false;
    bool _purchaseAvailable = false;
};

}  // namespace qv
