// One chapter in the campaign screen's deck (the template "ChapterCard"). Tapping an open one leads to its stage map.
#pragma once

#include "engine/ui/widget.h"

namespace qv {
struct ChapterData;
}

namespace qv::legacy {

class ChapterCard : public Component {
public:
    Ref<Image> cardImage;
    Ref<Text> chapterNumberText;
    Ref<Text> chapterNameText;
    Widget lockedOverlay;
    Ref<Text> lockedMessageText;
    Ref<Button> button;
    QV_RECORD(cardImage, chapterNumberText, chapterNameText, lockedOverlay, lockedMessageText, button)

    void Setup(const ChapterData& chapter, bool unlocked);
    // Fills the card's window with the picture, cropping what is left over.
    void ShowArt(const Sprite& art);
    void OnClick();

private:
    const ChapterData* _data = nullptr;
};

// Opens the chapter's stage map, whose back button then leads to the game modes.
void EnterChapter(const ChapterData& chapter);

}  // namespace qv::legacy
