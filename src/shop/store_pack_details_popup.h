// A store pack's contents, shown before it is bought: every reward it guarantees and, for a progression pack, the
// floors it raises the account to, each beside the current value. The popup buys nothing: its BUY closes it and hands
// the pack back. What it discloses is decided in shop/rules/store_pack_disclosure.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"
#include "shop/rules/store_pack_disclosure.h"
#include "ui/common/safe_area.h"

namespace qv {

// Declarations are enough here, because the header handles these types through pointers alone.
struct HeroData;
struct ItemData;
struct OwnedHeroData;
struct PlayerProfile;
struct ShopHeroProgressionFloor;
struct ShopItemData;

// One popup exists at a time: Show looks up the current instance before it creates another. The
// static helpers need no open popup and can be called on their own.
class StorePackDetailsPopup : public Singleton<StorePackDetailsPopup> {
public:
    using ConfirmAction = std::function<void(const ShopItemData*)>;

    // These are asset paths, so their spelling, including "Sptites" and the ".Png" endings, has to
    // match the assets exactly.
    static constexpr const char* PathPanelBg =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/PanelFrame_01_Bg.png";
    static constexpr const char* PathPopupFrame =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Popup/Popup_01_Border.png";
    static constexpr const char* PathPanelDeco =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Frame/PanelFrame_02_Deco.png";
    static constexpr const char* PathGlowOval =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Demo/Demo_Image/Image_Glow_Oval_02.png";
    static constexpr const char* PathBuyButton =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_03_Green.png";
    static constexpr const char* PathCancelButton =
        "Assets/Layer Lab/GUI "
        "Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Bluegray.Png";
    static constexpr const char* PathStarPlate =
        "Assets/Layer Lab/GUI "
        "Pro-FantasyRPG/ResourcesData/Sprites/Component/Button/Button_Rectangle_01_Convex_Dark.Png";
    static constexpr const char* PathStarOn =
        "Assets/Layer Lab/GUI Pro-FantasyRPG/ResourcesData/Sprites/Component/IconMisc/Icon_Star_Grade_On.png";
    static constexpr const char* PathPlayerLevelIcon =
        "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Sptites/Components/Icon_ItemIcons/512/ItemIcon_Crown_2.png";
    static constexpr const char* PathSkippedRewardsIcon =
        "Assets/Layer Lab/GUI "
        "Pro-FantasyHero/ResourcesData/Sptites/Components/Icon_ItemIcons/512/ItemIcon_Gift_Yellow.png";
    // Pass the two font constants themselves to the font helpers, which tell them apart by
    // address.
    static constexpr const char* PathFontBold = "Assets/Art/Fonts/Cinzel-Bold SDF.asset";
    static constexpr const char* PathFontBody =
        "Assets/Layer Lab/GUI Pro-FantasyHero/ResourcesData/Fonts/AfacadFlux-ExtraBold SDF.asset";

    // For the same pack while one is open, this only brings that one to the front; another pack replaces it.
    static void Show(const Widget& parent, const ShopItemData* item, ConfirmAction onConfirm, std::string source);
    // True from the moment the new component claims the instance in OnCreate.
    static bool IsOpen() { return Instance() != nullptr; }

    // Pass true when the player backs out, as the backdrop, the close button and the back key do.
    // Pass false when the popup goes away for another reason, such as a confirmed purchase or a
    // different pack.
    void Close(bool trackDismissal);

    // This and the next two forward to the disclosure rules, so that callers and the popup get the
    // same answer for a pack.
    static std::vector<RewardEntry> BuildRewardEntries(const ShopItemData* item) {
        return StorePackDisclosure::BuildRewardEntries(item);
    }
    static bool IsProgressionPack(const ShopItemData* item) { return StorePackDisclosure::IsProgressionPack(item); }
    static PackVisualTheme ThemeFor(const ShopItemData* item) { return StorePackDisclosure::ThemeFor(item); }
    // The rules choose a key for the pack and the localization manager turns it into text.
    static std::string AssuranceText(const ShopItemData* item);
    static const ItemData* ResolveItem(std::string_view itemKey);

    // The values of a progression pack's floors: what the account has now, and how a floor is written beside it.
    static const PlayerProfile* CurrentProfile();
    // Accepts an id in either form that the hero database resolves, then tries the same text as a
    // hero name. Null when blank or unknown.
    static const HeroData* FindHeroById(std::string_view heroId);
    static const HeroData* FindHero(std::string_view heroName);
    // The result points into the profile's own list, so don't keep it across a change to that
    // list. Null means there is no profile or the hero is not owned.
    static const OwnedHeroData* FindOwnedHeroForDisclosure(const PlayerProfile* profile, std::string_view heroId,
                                                           const HeroData* resolvedHero);
    // This and the next two return 0 without a profile or an owned hero. That 0 does not tell
    // "unknown" from "none"; the formatting functions take that as a separate flag.
    static int CurrentSkillMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                                   const HeroData* hero);
    // The level of the weakest slot, since a floor is met once every piece has reached it.
    static int CurrentGearMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                                  const HeroData* hero);
    static int CurrentLeaderLevel(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId);
    // "12 > 1,500", or "? > 10" while the current value is unknown; a floor below the current value shows that value.
    static std::string FormatFloorTransition(int current, int floor, bool currentKnown);
    // The same rules without spaces or digit grouping: 12 and 1500 give "12>1500".
    static std::string FormatCompactFloorTransition(int current, int floor, bool currentKnown);

    static void ApplyTitleFont(const Widget& text);
    static void ApplyBodyFont(const Widget& text);

private:
    // The claim is what lets Show and IsOpen find this popup, and it is made for the current
    // scene.
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
    // Follows rotation and other screen changes while the popup is open; without a change it costs
    // a comparison.
    void Update() override { RefreshSafeArea(false); }
    void Build();
    void BuildChrome(const StorePackDisclosure::PanelLayout& layout);
    // Build calls either this or BuildDisclosure, depending on whether the panel layout is dense.
    void BuildSingleColumn(const std::vector<RewardEntry>& entries);
    void BuildDisclosure(const std::vector<RewardEntry>& entries);
    void BuildProgressionArtwork(const Widget& content) const;
    void BuildPackArtwork(const Widget& content) const;
    void BuildSectionHeader(const Widget& content) const;
    void BuildRewardsGrid(const Widget& content, const std::vector<RewardEntry>& entries) const;
    Widget BuildAssurance(const Widget& parent) const;
    Widget BuildButtons(const Widget& parent);
    Widget BuildButton(const Widget& row, const std::string& label, const char* sprite, Color labelColor,
                       Action action);

    void BuildRewardBox(const Widget& grid, const RewardEntry& entry) const;
    Widget BuildStandardBox(const Widget& grid, const RewardEntry& entry) const;
    Widget BuildHeroShardBox(const Widget& grid, const RewardEntry& entry) const;
    void BuildPremiumRewardCell(const Widget& grid, const RewardEntry& entry) const;
    void BuildHeroProgressionFloorBox(const Widget& grid, const ShopHeroProgressionFloor* floor) const;
    bool BuildHeroStarFloorPlate(const Widget& cell, int currentStars, int starFloor, bool profileKnown) const;
    void ConfigurePremiumRewardCell(const Widget& cell) const;
    static void ConfigureStoreRewardCell(const Widget& cell);
    static void ConfigureHeroProgressionCell(const Widget& cell, bool hasDetails);
    static void ConfigureAssuranceText(const Widget& text);

    void ConfirmPurchase();
    void RefreshSafeArea(bool force);

    // Not owned. The item must outlive the popup, which reads it again when closing and passes it
    // to the callback.
    const ShopItemData* _item = nullptr;
    ConfirmAction _onConfirm;
    // Sent with the popup's analytics events; a blank source has been replaced by "unknown".
    std::string _source;
    // Set when the purchase is accepted and not reset, since a popup serves a single purchase.
    bool _confirmed = false;
    bool _progression = false;
    PackVisualTheme _theme;
    // Empty until Show and BuildChrome fill them, and RefreshSafeArea does nothing until all three
    // are set.
    Widget _rootRect, _safeRoot, _panelRect;
    // Remembers the last safe area and screen size, so that Update can tell whether a new fit is
    // due.
    FittedScreen _fitted;
};

}  // namespace qv
