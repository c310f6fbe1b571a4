// One hero in the picker's list (template "HeroPickerCard"), marked with what it is worth against the chosen boss.
#pragma once

#include "engine/ui/widget.h"

namespace qv {

struct OwnedHero;

class HeroPickerCard : public Component {
public:
    Ref<Image> groundImage;
    Ref<Image> portraitImage;
    Ref<Image> borderImage;
    Ref<Text> nameText;
    Ref<Text> levelText;
    Widget alreadyEquippedOverlay;
    Ref<Button> tapButton;
    QV_RECORD(groundImage, portraitImage, borderImage, nameText, levelText, alreadyEquippedOverlay, tapButton)

    // Once for a card.
    void Setup(const OwnedHero& hero, bool alreadyEquipped, Action onPicked, bool showNewBadge);

private:
    void ApplyElementInfo(const OwnedHero& hero);
    void ApplyLeaderMark(const OwnedHero& hero);
    Routine NewHeroPulse();
};

}  // namespace qv
