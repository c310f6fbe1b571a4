// What a chest in the shop can hold, shown before it is bought. The popup buys nothing: BUY closes it and calls back.
#pragma once

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

struct ShopItemData;

class ChestPreviewPopup : public Singleton<ChestPreviewPopup> {
public:
    // While one is open, this only brings that one to the front.
    // `free`: the chest is the player's free one, and BUY says FREE in place of a price.
    static void Show(const Widget& parent, const ShopItemData& shopItem, Action onConfirmBuy, bool free = false);
    static bool IsOpen() { return Instance() != nullptr; }
    // False while none is open.
    static Widget LastBuyButton();

    void Close();

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
    void Build(const ShopItemData& item, bool free);
    void BuildButtons(const Widget& content, int priceGems);
    void OnBuyClicked();

    Widget _buyButton;
    Action _onConfirmBuy;
    bool _buyClicked = false;
};

}  // namespace qv
