// Names the campaign stage whose balance numbers another stage borrows.
#pragma once

namespace qv {

// All zero for no anchor.
struct ContentBalanceAnchor {
    int CampaignChapter = 0;
    int CampaignStage = 0;

    bool operator==(const ContentBalanceAnchor&) const = default;
};

}  // namespace qv
