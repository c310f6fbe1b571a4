// One card of the shop's row: the item's artwork, name, value and badge, and a gem price button or a price button for
// an item sold for real money. What the buttons do is the shop's; the card reports once a run when it was really seen.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/ui/widget.h"

namespace qv {

struct ShopItemData;
// With no underlying type named, a scoped enum is an int, so this declaration alone makes the type
// complete enough for the std::optional and the by-value return below. The full definition has to
// keep that underlying type.
enum class ShopBadge;

class ShopItemCard : public Component {
public:
    using ItemAction = std::function<void(const ShopItemData*)>;

    static constexpr float ViewportThreshold = 0.5f;
    static constexpr float ViewportHoldSeconds = 0.25f;
    // The two literals join into one path, and the space after GUI belongs to it.
    static constexpr const char* MarketFreeButtonSpritePath =
        "Assets/Layer Lab/GUI "
        "Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Green.Png";
    // One set for the whole process rather than one per card: a key outlives the card that added
    // it, and a new process starts with an empty set.
    static inline std::set<std::string> ViewportImpressionsThisRun;

    Widget itemIcon;
    Ref<Text> itemNameText;
    Ref<Text> valueText;
    Widget popularBadge, bestBadge;
    Ref<Button> gemPriceButton;
    Ref<Text> gemPriceText;
    Ref<Button> iapPriceButton;
    Ref<Text> iapPriceText;
    Widget focusGlow, focusGradient;
    QV_RECORD(itemIcon, itemNameText, valueText, popularBadge, bestBadge, gemPriceButton, gemPriceText, iapPriceButton,
              iapPriceText, focusGlow, focusGradient)

    std::optional<ShopBadge> visibleBadgeOverride;

    const ShopItemData* Item() const { return _item; }
    ShopBadge VisibleBadge(const ShopItemData* item) const;
    void Setup(const ShopItemData* item, ItemAction onBuy, ItemAction onPreview, std::string presentationTab);

    // Static, so the button comes from the caller and no card is needed to style one.
    static void ApplyGemButtonVisual(const Ref<Button>& button, bool free);
    static void SetButtonChildImages(const Ref<Button>& button, bool active, const Image* rootImage);
    static Sprite MarketFreeButtonSprite();

    void ApplyGemPackState();
    void ShowFreeLabel();
    void SetGemPurchaseInteractable(bool available, bool affordable, bool free);
    void SetMarketActionState(bool available, bool affordable, bool free, bool busy, const std::string& busyLabel,
                              bool retry, const std::string& retryLabel);
    void ApplyGemPriceIdleState(bool affordable, bool free);
    void SetOfferLocked(const std::string& label);
    void OnClickBuy();

    std::string ViewportKey() const;
    float VisibleFractionInViewport() const;

private:
    void Update() override;
    void LateUpdate() override;
    void SetUpArtwork();
    void SetUpPriceButtons();
    void SetGemPriceText(const std::string& text, Color color);
    void ShowGemShortage(bool shortOfGems);

    // Borrowed, not owned: the item has to outlive the card's use of it. Null until one is set,
    // and Item() hands it out unchecked.
    const ShopItemData* _item = nullptr;
    ItemAction _onBuy, _onPreview;
    Vec2 _iconHomePos;
    // Kept apart from the position because a home captured at zero would look the same as none
    // captured.
    bool _iconHomeCaptured = false;
    // Starts at the lowest int so that a real remaining count, 0 included, differs from the
    // initial value.
    int _gemPackAppliedRemaining = INT32_MIN;
    std::string _iapPriceOriginal;
    Sprite _gemLiveFace;
    Color _gemLiveTint = kWhite;
    bool _lockedForGems = false;
    bool _offerLocked = false;
    std::string _offerLockedLabel;
    float _gemPackPollTimer = 0;
    std::string _presentationTab = "unknown";
    Ref<ScrollView> _presentationScroll;
    Widget _presentationViewport;
    float _viewportVisibleFor = 0;
};

}  // namespace qv
