/*
 * Ties a deck card to its chapter, so that a tap leads through EnterChapter, which the carousel's
 * cards use as well.
 */
#include "campaign/legacy/chapter_card.h"

#include "app/scene_loader.h"
#include "campaign/campaign_context.h"
#include "campaign/legacy/chapter_deck_dressing.h"
#include "campaign/rules/chapter_data.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv::legacy {

QV_COMPONENT(ChapterCard);

void ChapterCard::Setup(const ChapterData& chapter, bool unlocked) {
    // Only the address is kept, so the chapter must outlive the card.
    _data = &chapter;
    if (!chapter.cardImage.empty()) ShowArt(Assets::LoadSprite(chapter.cardImage));
    button->SetInteractable(unlocked);
    button->SetHandler(this, &ChapterCard::OnClick);
    CampaignStagePolish::PolishChapterCard(*this, chapter, unlocked);
}

void ChapterCard::ShowArt(const Sprite& art) {
    // A height of 0 can't be divided by below. The card then keeps the picture it has.
    if (!art || art.Size().y <= 0) return;
    cardImage->SetSprite(art);
    Widget(cardImage).Aspect(art.Size().x / art.Size().y, AspectMode::CoverParent);
}

void ChapterCard::OnClick() {
    if (_data) EnterChapter(*_data);
}

void EnterChapter(const ChapterData& chapter) {
    // Chapter and return scene are both set before the stage map starts to load.
    CampaignContext::SelectChapter(&chapter);
    CampaignContext::SetStageSelectReturnScene(SceneLoader::SCENE_GAMEMODES);
    SceneLoader::GoToStageSelect();
}

}  // namespace qv::legacy
