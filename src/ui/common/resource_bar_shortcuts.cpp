// The resource bar's plus buttons: finding them, and leading them to the shop.
#include "app/scene_loader.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "offers/shop_item_data.h"
#include "shop/shop_controller.h"
#include "ui/common/resource_bar.h"

namespace qv {
namespace {

// The name test ignores case and takes a match anywhere in the name, so "BtnAddGold" passes; "+"
// must be the whole name.
bool LooksLikePlus(const Node& node) {
    return ContainsIgnoreCase(node.Name(), "add") || ContainsIgnoreCase(node.Name(), "plus") || node.Name() == "+";
}

bool InShop() { return Scenes::ActiveName() == SceneLoader::SCENE_SHOP; }

// The tab is requested before the scene change, since the request is meant for the next load of
// the shop.
void OpenShop(ShopCategory tab) {
    ShopController::RequestTabOnNextLoad(tab);
    SceneLoader::GoToShop();
}

// A null button is skipped, so the binders can pass on the result of a failed search unchecked.
void BindShopButton(const Ref<Button>& button, void (*open)()) {
    if (!button) return;
    button->SetInteractable(true);
    button->SetHandler(button.AsOwner(), open);
}

}  // namespace

void ResourceBar::OpenGoldShop() { OpenShop(ShopCategory::Gold); }
void ResourceBar::OpenGemShop() { OpenShop(ShopCategory::Gem); }
void ResourceBar::BindGoldShopShortcut(const Ref<Button>& button) { BindShopButton(button, OpenGoldShop); }
void ResourceBar::BindGemShopShortcut(const Ref<Button>& button) { BindShopButton(button, OpenGemShop); }

void ResourceBar::BindCurrencyShopShortcuts(const Widget& scope, const Widget& goldCounter, const Widget& gemsCounter) {
    if (InShop()) return;
    BindGoldShopShortcut(FindAddButtonFor(goldCounter, scope));
    BindGemShopShortcut(FindAddButtonFor(gemsCounter, scope));
}

void ResourceBar::BindCurrencyShopButtons() {
    // Inside the shop nothing is searched or bound, so the buttons keep whatever state they have.
    if (InShop()) return;
    // A button already found is kept, and the search runs again just for a missing one. The
    // handlers are set again on every call outside the shop.
    if (!goldAddButton) goldAddButton = FindAddButtonFor(goldText, this);
    if (!gemsAddButton) gemsAddButton = FindAddButtonFor(gemsText, this);
    BindGoldShopShortcut(goldAddButton);
    BindGemShopShortcut(gemsAddButton);
}

Ref<Button> ResourceBar::FindClosestAddButton(const Widget& root, const Widget& counter) {
    Button* closest = nullptr;
    float least = 0;
    // Inactive buttons count too, so a button hidden at the time is still found.
    for (Button* button : root->GetComponentsInChildren<Button>(Inactive::Include)) {
        if (!LooksLikePlus(button->GetNode())) continue;
        const float distance = Distance(button->GetNode().WorldPosition(), counter->WorldPosition());
        // On a tie the earlier button stays: distances 40, 25, 25 give the second.
        if (closest && distance >= least) continue;
        closest = button;
        least = distance;
    }
    return closest;
}

Ref<Button> ResourceBar::FindAddButtonFor(const Widget& counter, const Widget& scope) {
    if (!counter || !scope) return nullptr;
    // The climb starts at the counter, and the first level with a plus button wins, even if a
    // button higher up lies nearer. This keeps the gold counter from taking the gem counter's
    // button when each has its own group.
    for (Widget level = counter; level && level != scope; level = level.Parent()) {
        if (const Ref<Button> button = FindClosestAddButton(level, counter)) return button;
    }
    // The loop stops short of the scope, so the scope is searched here. This also serves a counter
    // that lies outside the scope, where the climb ends at a null parent.
    return FindClosestAddButton(scope, counter);
}

}  // namespace qv
