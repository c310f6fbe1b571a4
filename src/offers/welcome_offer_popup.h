// The popup that presents the welcome offer or the hero-ascension offer over the main menu or the shop: the offer's
// hero on its cards, the guaranteed contents, a status line with the countdown, and a buy button that buys the offer
// and, where it ends in a hero choice, claims that choice. At most one is open at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/enum.h"
#include "base/event.h"
#include "engine/async/task.h"
#include "engine/ui/widget.h"
#include "offers/sequential_offer_account_fence.h"
#include "ui/common/safe_area.h"

namespace qv {

// Forward declarations are enough here because the header uses these types through pointers,
// references and shared_ptr alone; a source file that reads their members must include their
// headers itself.
struct HeroData;
struct PlayerProfile;
struct ShopItemData;

class WelcomeOfferPopup : public Component {
public:
    QV_NESTED_ENUM(OfferPresentation, Welcome, RareHeroAscension);

    static constexpr float PanelWidth = 1220;
    static constexpr float PanelHeight = 980;
    static constexpr float PortraitBaseScale = 1.18f;
    static constexpr float PortraitSelectedScale = 1.23f;
    // Ruvavir's portrait has its own, smaller pair: ChoicePortraitScale returns 1.08 for it when
    // selected, where another hero gets 1.23. In both pairs selection enlarges the portrait by
    // about four percent.
    static constexpr float RuvavirPortraitBaseScale = 1.04f;
    static constexpr float RuvavirPortraitSelectedScale = 1.08f;

    static void Show(const Widget& parent, const ShopItemData* item, Action onFinished, const std::string& source);
    static void ShowAscension(const Widget& parent, const ShopItemData* item, Action onFinished,
                              const std::string& source);
    static bool IsOpen();
    static bool IsAscensionOpen();
    static WelcomeOfferPopup* Active() { return _active; }
    // The welcome impression, once per player and run of the game.
    static void TrackImpression(const ShopItemData* item, const std::string& placement);

    void OnBuy();
    void Close();
    const HeroData* SelectedHero() const { return _selectedHero; }

    // The widget handles of one card, kept so that the Paint methods can recolour it without
    // rebuilding it. PortraitFrame is the same widget as PortraitButton, and PortraitBorder is
    // filled in the epic look only, so test it before use. Hero comes from the hero database and
    // is not owned here.
    struct HeroChoiceView {
        Widget Root;
        const HeroData* Hero = nullptr;
        Widget PortraitButton;
        Widget PortraitFrame;
        Widget PortraitBorder;
        Widget PortraitGlow;
        Widget Portrait;
        Widget Button;
        Widget Name;
        Widget Status;
    };

private:
    void OnDestroy() override;
    void Update() override;

    static void Open(OfferPresentation presentation, const Widget& parent, const ShopItemData* item, Action onFinished,
                     const std::string& source);
    static void DiscardStalePopup(WelcomeOfferPopup& popup);
    void Build();
    void TrackOpened() const;
    void Finish();
    void TrackDismissed(const std::string& reason);
    bool IsPopupOwnerCurrent() const;
    bool IsPopupOperationCurrent(const SequentialOfferOperationContext& capture, int generation, bool requireIap) const;
    void RestoreInteractiveState();
    void BeginBusy(bool claim);
    // The profile and the capture are taken by value, so the task holds its own share of the
    // profile and does not depend on the caller's variables once the caller has moved on.
    Task<> RunPurchase(std::shared_ptr<PlayerProfile> profile, SequentialOfferOperationContext capture, int generation,
                       bool claim);
    Task<bool> RunClaim(std::shared_ptr<PlayerProfile> profile, SequentialOfferOperationContext capture,
                        int generation);
    std::string PlacementForSource() const;

    // What the presentation decides.
    std::shared_ptr<PlayerProfile> Player() const;
    bool IsAscension() const { return _presentation == OfferPresentation::RareHeroAscension; }
    bool HasPendingHeroChoice(const PlayerProfile* profile) const;
    bool UsesLegacySelector() const;
    // The exact opposite of the legacy selector, so a card has one of two looks and there is no
    // third case to handle.
    bool UsesEpicSkin() const { return !UsesLegacySelector(); }
    int TargetStars() const;
    std::string TargetStarText() const;
    std::string TargetStarHyphenText() const;
    int ChoiceShardAmount() const;
    // Sent as schema_version with the hero choice events: 1 for the legacy selector, 3 otherwise.
    int OfferContractVersion() const { return UsesLegacySelector() ? 1 : 3; }
    std::string PresentationMode() const;
    std::string DefaultHeroName() const;
    std::vector<std::string> HeroChoices() const;
    std::string LockedHeroChoice(const PlayerProfile* profile) const;
    bool ShouldShowInMainMenu(const PlayerProfile& profile) const;
    bool OwnsHeroChoice(const PlayerProfile* profile, const std::string& hero) const;
    bool IsChoiceSelectable(const PlayerProfile* profile, const std::string& hero) const;
    bool IsShardReward(const PlayerProfile* profile, const std::string& hero) const;
    bool HasSelectableHeroChoice(const PlayerProfile* profile) const;
    int SelectableChoiceCount(const PlayerProfile* profile) const;
    bool CanChangeHero(const PlayerProfile* profile) const;
    int ShardsGranted(const PlayerProfile* profile, const std::string& hero) const;
    std::string OfferId() const;

    // The hero cards.
    void BuildHeroChoiceSelector(const Widget& parent, const PlayerProfile* profile);
    HeroChoiceView BuildChoiceCard(const HeroData& hero, bool single);
    void BuildChoicePortrait(HeroChoiceView& view, const Action& select);
    void BuildChoiceButton(HeroChoiceView& view, const Action& select);
    void BuildWelcomeStarPlate(const Widget& portraitRoot);
    void MakeFirstSelection(const PlayerProfile* profile);
    // Pass false for track when the popup itself picks the hero: the selection and its texts
    // change, but no event is sent and no click is heard.
    void SelectHero(const HeroData* hero, bool track);
    void OnHeroSelected(const HeroData* hero);
    void RefreshChoiceCards(const PlayerProfile* profile);
    void PaintChoiceCard(const HeroChoiceView& view, const PlayerProfile* profile);
    void PaintChoiceFrame(const HeroChoiceView& view, bool selected, bool selectable) const;
    void PaintChoicePortrait(const HeroChoiceView& view, bool selected, bool selectable) const;
    void PaintChoiceButton(const HeroChoiceView& view, bool selected, bool selectable) const;
    std::string ChoiceStatus(const PlayerProfile* profile, const std::string& name, bool selected,
                             bool selectable) const;
    void RefreshChoiceVisibility();
    void TrackSelection(const std::string& previous);
    static const HeroData* ResolveHeroData(const std::string& name);

    // The frame, the contents, the buy button and the status line.
    void BuildLayout();
    void BuildGuaranteedContents(const Widget& content);
    void BuildButtons(const Widget& content);
    int CountGuaranteedRewards() const;
    void BuildItemTile(const std::string& key, int amount);
    void RefreshHeroRewardBox(const PlayerProfile* profile);
    void ConfigureWelcomeRewardGrid();
    void RefreshBuyState();
    void RefreshTimer();
    void RefreshSafeArea(bool force);
    std::string DisplayPrice() const;

    static inline WelcomeOfferPopup* _active = nullptr;

    const ShopItemData* _item = nullptr;
    Action _onFinished;
    Widget _timerText;
    Widget _buyButton;
    Widget _cancelButton;
    Widget _buyLabel;
    Widget _subtitleText;
    Widget _selectionDetailText;
    // One entry per choice that has hero data, in the order of HeroChoices; a name without data
    // gets no entry, so this can be shorter than the list of names.
    std::vector<HeroChoiceView> _choiceViews;
    Widget _safeRoot;
    Widget _panelRect;
    Widget _rewardsGrid;
    Widget _heroRewardBox;
    Widget _choiceLayout;
    // Null until a hero is chosen. It is the same pointer that the chosen card holds, which is why
    // RefreshChoiceVisibility and OnHeroSelected can compare pointers.
    const HeroData* _selectedHero = nullptr;
    // The hero that MakeFirstSelection settled on; later taps go through SelectHero, which leaves
    // this name alone.
    std::string _initialHeroName;
    // Set by a tap on the already selected card of the legacy welcome offer and cleared by the
    // next pick.
    bool _choicesExpanded = false;
    bool _claimOnly = false;
    // While true, SelectHero changes nothing and RefreshChoiceCards locks the cards; repaint after
    // changing it, since the widgets do not watch it.
    bool _busy = false;
    bool _purchaseAccepted = false;
    bool _dismissTracked = false;
    int _operationGeneration = 0;
    std::string _source;
    // Must be final before the cards are built, because their star plate, first selection and
    // texts branch on IsAscension.
    OfferPresentation _presentation = OfferPresentation::Welcome;
    std::optional<SequentialOfferOperationContext> _ownerContext;
    FittedScreen _fitted;
    float _nextTick = 0;
};

}  // namespace qv
