// Pages a strip of chapter cards one card at a time, by dragging or by buttons. It sits on the node that takes the
// drag.
#pragma once

#include "engine/scene_file/component_type.h"
#include "engine/ui/pointer.h"

namespace qv {
struct ChapterData;
}

namespace qv::legacy {

class QVCampaignCarouselProController : public Component, public DragHandler {
public:
    Widget carouselContent;
    Ref<Text> pageIndicator;
    int totalChapters = 9;
    float cardStride = 424;
    const ChapterData* openChapter = nullptr;
    float snapSpeed = 12;          // of the glide, per second
    float swipeThreshold = 0.18f;  // the share of a stride that turns a page
    QV_RECORD(carouselContent, pageIndicator, totalChapters, cardStride, openChapter, snapSpeed, swipeThreshold, _page)
    QV_ACTIONS(Next, Prev, OnOpenChapter)

    void Next() { GoTo(_page + 1); }
    void Prev() { GoTo(_page - 1); }
    void GoTo(int page);
    void OnOpenChapter();

    int MaxPage() const;
    float MinX() const { return PositionOf(MaxPage()); }
    static constexpr float MaxX() { return 0; }

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

private:
    void OnFirstFrame() override;
    void Update() override;

    float PositionOf(int page) const { return -cardStride * static_cast<float>(page); }
    float StripX() const;
    void SetStripX(float x);

    int _page = 0;
    bool _dragging = false;
    float _dragStartContentX = 0;
};

}  // namespace qv::legacy
