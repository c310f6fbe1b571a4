// The list from which one hero is chosen for a slot. While a hero is featured, no other can be picked.
#pragma once

#include <functional>

#include "engine/ui/widget.h"
#include "prep/squad/squad_selection.h"

namespace qv {

class HeroPickerPopup : public Component {
public:
    Ref<ScrollView> list;
    std::string cardPrefab = "HeroPickerCard";
    Ref<Button> closeButton;
    Ref<Text> titleText;
    QV_RECORD(list, cardPrefab, closeButton, titleText)

    // The popup has closed with its featured hero still unpicked.
    Action OnFeaturedTutorialClosed;

    // `onPicked` gets the hero's display name, before the popup closes.
    void Show(const SquadSelection& squad, int slotIndex, std::function<void(const std::string&)> onPicked,
              std::string featuredHeroName = {});
    void Hide();
    bool IsOpen() const { return IsActiveAndEnabled(); }

private:
    void OnCreate() override;
    void RebuildList();
    void OrderHeroes();
    bool IsFeatured(const OwnedHero& hero) const;
    void Pick(const std::string& heroName, bool featured);
    Routine ShowFeaturedTutorialRoutine();

    std::function<void(const std::string&)> _onPicked;
    std::vector<OwnedHero> _heroes;
    std::vector<std::string> _alreadySelected;
    std::string _featuredHeroName;
    Widget _featuredCard;
    RoutineHandle _featuredTutorialRoutine;
};

}  // namespace qv
