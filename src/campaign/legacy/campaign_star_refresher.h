// Shows the stars and the lock on the carousel's cards: for each chapter, the child "Card_" and its number, made from
// the template "CarouselCard".
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {
struct ChapterData;
}

namespace qv::legacy {

class CampaignStarRefresher : public Component {
public:
    Widget carouselContent;
    std::vector<const ChapterData*> chapters;
    QV_RECORD(carouselContent, chapters)

    void Refresh();

private:
    void OnCreate() override;
    void OnEnable() override { Refresh(); }
};

}  // namespace qv::legacy
