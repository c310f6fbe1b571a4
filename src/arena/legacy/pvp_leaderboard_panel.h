// The older arena screen's leaderboard: the first rows of the ladder, rows from a template of the layout, and the
// player's own row below them when the player is not among them.
#pragma once

#include <string>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv {

struct LadderEntry;

namespace legacy {

class PvPLeaderboardPanel : public Component {
public:
    Widget rowContainer;
    std::string rowPrefab;
    Ref<Button> closeButton;
    Ref<Text> playerRankText;
    int topCount = 50;
    QV_RECORD(rowContainer, rowPrefab, closeButton, playerRankText, topCount)

    Task<> Refresh();
    void BuildStickyYouRow(const LadderEntry& you);

private:
    void OnCreate() override;
    void AddRow(const LadderEntry& entry, bool own, Color background, const std::string& name = {});

    bool _loading = false;
};

}  // namespace legacy
}  // namespace qv
