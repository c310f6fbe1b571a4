// A store pack's contents, shown before it is bought. The popup buys nothing: its BUY closes it and calls back.
#pragma once

#include <string>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

struct ShopItemData;

class StorePackDetailsPopup : public Singleton<StorePackDetailsPopup> {
public:
    // While one is open, this only brings that one to the front.
    static void Show(const Widget& parent, const ShopItemData* item, Action onConfirm, std::string source);
    static bool IsOpen() { return Instance() != nullptr; }

    void Close();

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
    void Build(const ShopItemData& item);
    void ConfirmPurchase();

    Action _onConfirm;
    std::string _source, _itemId, _productId;
    bool _confirmed = false;
};

}  // namespace qv
