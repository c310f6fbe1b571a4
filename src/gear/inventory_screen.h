// The overlay that lists the player's materials, tomes, shards and chests, and opens the chests.
#pragma once

#include <string_view>

#include "engine/scene/singleton.h"
#include "engine/ui/widget.h"

namespace qv {

struct ItemData;

class InventoryScreen : public Singleton<InventoryScreen> {
public:
    static constexpr const char* PanelResourcePath = "UI/InventoryPanel";

    static void Open();
    static void Close();
    static bool IsOpen() { return Instance() != nullptr; }

private:
    void OnCreate() override { ClaimInstance(Lasts::ThisScene); }
    void BuildFromPanel();
    void BuildTabs();
    void SelectTab(std::string_view label);
    void Populate();
    void BuildSlot(const ItemData& item, int count);
    void OpenChest(const ItemData& chest);

    Widget _panel;
    Widget _gridContent;
    Widget _tabRow;
    Widget _countText;
    Widget _emptyNote;
    std::string_view _filter;
};

}  // namespace qv
