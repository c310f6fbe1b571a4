/*
 * Slides a strip of cards to the current page and changes that page by drag or button. GoTo only
 * records the page and writes its label; Update then glides the strip there, frame by frame, and
 * stands still during a drag. While dragged, the strip follows the pointer within its two ends,
 * and OnEndDrag turns the place it reached into the next page.
 */
#include "campaign/legacy/qv_campaign_carousel_pro_controller.h"

#include <algorithm>
#include <cmath>

#include "app/scene_loader.h"
#include "base/data_assets.h"
#include "base/math.h"
#include "base/time.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/scenes.h"

namespace qv::legacy {
namespace {

using Carousel = QVCampaignCarouselProController;

constexpr float kSettleDistance = 0.5f;

}  // namespace

QV_COMPONENT(QVCampaignCarouselProController);

int Carousel::MaxPage() const { return std::max(0, totalChapters - 1); }
float Carousel::StripX() const { return carouselContent->Position().x; }
void Carousel::SetStripX(float x) { carouselContent.Position({x, carouselContent->Position().y}); }

void Carousel::OnFirstFrame() {
    GoTo(_page);
    // Puts the strip straight on its page, so that the screen does not open with a glide.
    SetStripX(PositionOf(_page));
}

void Carousel::GoTo(int page) {
    _page = Clamp(page, 0, MaxPage());
    if (pageIndicator) pageIndicator->SetText(fmt::format("{} / {}", _page + 1, totalChapters));
}

void Carousel::Update() {
    if (_dragging) return;
    const float target = PositionOf(_page);
    const bool arrived = std::abs(target - StripX()) <= kSettleDistance;
    // The exponential step keeps the glide alike at any frame rate: at speed 12, a frame of 1/60 s
    // covers about 18% of the way left. It would only creep up on the target, hence the jump over
    // the last half unit.
    SetStripX(arrived ? target : Lerp(StripX(), target, 1 - std::exp(-snapSpeed * Time::Delta())));
}

void Carousel::OnBeginDrag(const PointerEvent&) {
    _dragging = true;
    _dragStartContentX = StripX();
}

void Carousel::OnDrag(const PointerEvent& event) {
    const float moved = GetNode().WorldToLocal(event.position).x - GetNode().WorldToLocal(event.pressPosition).x;
    SetStripX(Clamp(_dragStartContentX + moved, MinX(), MaxX()));
}

void Carousel::OnEndDrag(const PointerEvent&) {
    _dragging = false;
    const int startPage = RoundToInt(-_dragStartContentX / cardStride);
    const int endPage = RoundToInt(-StripX() / cardStride);
    const float moved = StripX() - _dragStartContentX;
    // A short flick still turns the page: with a stride of 424 and a threshold of 0.18, about 76
    // units are enough, where rounding alone would need 212. A strip moved left goes to the next
    // page.
    const bool swiped = startPage == endPage && std::abs(moved) >= cardStride * swipeThreshold;
    GoTo(swiped ? startPage + (moved < 0 ? 1 : -1) : endPage);
}

void Carousel::OnOpenChapter() {
    if (!openChapter) return;
    CampaignContext::SelectChapter(openChapter);
    Scenes::Load(SceneLoader::SCENE_STAGESELECT);
}

}  // namespace qv::legacy
