// The daily ladder rewards that were just granted, "Earned while you were away": a card for each, built in code.
#pragma once

#include <vector>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

struct PendingLadderReward;

class LadderRewardPopup : public Component {
public:
    // Nothing for an empty list; each call makes a popup of its own.
    static void Show(const std::vector<PendingLadderReward>& rewards);
    void Close();

    static Color RankCardTint(int rank);
    static Color RankAccent(int rank);
    // "Aug 9" for "2026-08-09", whatever the device's language; the text itself when it is no date.
    static std::string ShortDate(const std::string& dateUtc);

private:
    void Build(const std::vector<PendingLadderReward>& rewards);
    void BuildCard(Widget content, const PendingLadderReward& reward, float y);
};

}  // namespace qv
