// A store pack's contents, shown before it is bought. The popup buys nothing: its BUY closes it and calls back.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

struct HeroData;
struct OwnedHeroData;
struct PlayerProfile;
struct ShopHeroProgressionFloor;
struct ShopItemData;

class StorePackDetailsPopup : public Singleton<StorePackDetailsPopup> {
public:
    // While one is open, this only brings that one to the front.
    static void Show(const Widget& parent, const ShopItemData* item, Action onConfirm, std::string source);
    static bool IsOpen() { return Instance() != nullptr; }

    void Close();

    // The values of a progression pack's floors: what the account has now, and how a floor is written beside it.
    static const PlayerProfile* CurrentProfile();
    static const HeroData* FindHeroById(std::string_view heroId);
    static const HeroData* FindHero(std::string_view heroName);
    static const OwnedHeroData* FindOwnedHeroForDisclosure(const PlayerProfile* profile, std::string_view heroId,
                                                           const HeroData* resolvedHero);
    static int CurrentSkillMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                                   const HeroData* hero);
    static int CurrentGearMinimum(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId,
                                  const HeroData* hero);
    static int CurrentLeaderLevel(const PlayerProfile* profile, const OwnedHeroData* owned, std::string_view heroId);
    // "12 > 1,500", or "? > 10" while the current value is unknown; a floor below the current value shows that value.
    static std::string FormatFloorTransition(int current, int floor, bool currentKnown);
    static std::string FormatCompactFloorTransition(int current, int floor, bool currentKnown);

private:
    void BuildHeroFloors(const Widget& content, const ShopItemData& item);
    void BuildAccountFloors(const Widget& content, const ShopItemData& item);
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
    void Build(const ShopItemData& item);
    void ConfirmPurchase();

    Action _onConfirm;
    std::string _source, _itemId, _productId;
    bool _confirmed = false;
};

}  // namespace qv
