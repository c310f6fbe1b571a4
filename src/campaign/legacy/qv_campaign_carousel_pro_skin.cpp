/*
 * Dresses the chapter cards below this node whenever it is enabled, after a wait of two frames and
 * a forced layout. Art goes by a card's place among the found cards, inactive ones included, and
 * not by its chapter number, so reordering the cards changes their pictures.
 */
#include "campaign/legacy/qv_campaign_carousel_pro_skin.h"

#include "base/collections.h"
#include "campaign/legacy/chapter_card.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv::legacy {
namespace {

constexpr const char* ArtByChapter[] = {"Chapter_01_Forest",     "Chapter_02_Mountain", "Chapter_03_Volcano",
                                        "Chapter_04_Marsh",      "Chapter_05_Desert",   "Chapter_06_Eldergrove",
                                        "Chapter_07_CursedVale", "Chapter_08_Citadel",  "Chapter_09_FrostHeart"};
constexpr const char* kFeaturedGlow = "CCPro_FeaturedGlow";

void SetFeatured(const Widget& card, bool featured) {
    // The glow is made for a featured card alone, and Ensure finds it again on later passes
    // instead of stacking a second one.
    if (featured) card.Ensure(kFeaturedGlow).ToBack().Stretch(-40).Sliced("ui/glow_box", {1, 0.78f, 0.28f, 0.55f});
    card.Find(kFeaturedGlow).Active(featured);
}

}  // namespace

QV_COMPONENT(QVCampaignCarouselProSkin);

void QVCampaignCarouselProSkin::OnEnable() { StartRoutine(ApplyOnceLaidOut()); }

Routine QVCampaignCarouselProSkin::ApplyOnceLaidOut() {
    co_await Frames(2);
    Layout::Update();
    ApplyToAllCards();
}

void QVCampaignCarouselProSkin::ApplyToAllCards() {
    const auto cards = GetNode().GetComponentsInChildren<ChapterCard>(Inactive::Include);
    for (int index = 0; index < Count(cards); ++index) {
        // Cards past the ninth have no entry in the table and are not given art here.
        if (index < Count(ArtByChapter)) cards[index]->ShowArt(Assets::TryLoadSprite(ArtByChapter[index]));
        SetFeatured(cards[index], index == 0);
    }
}

}  // namespace qv::legacy
