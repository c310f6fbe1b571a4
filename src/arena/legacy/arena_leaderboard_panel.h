// The top 50 of the arena ladder with their team power, and the player's own row below them when it is not among
// them. It loads one page when it opens. The arena hub that opens it has no route in the game.
#pragma once

#include <string>

#include "engine/scene_file/component_type.h"
#include "engine/ui/widget.h"

namespace qv::legacy {

class ArenaLeaderboardPanel : public Component {
public:
    static constexpr int TopCount = 50;

    static void Show();
    void Close();
    static Color RowColor(int rank, bool isYou);

private:
    void Build();
    Task<> Refresh();
    void AddRow(const std::string& rank, const std::string& name, const std::string& power, Color background);
    void AddDivider();

    Widget _content;
    Ref<Text> _playerRankText;
    bool _loading = false;
};

}  // namespace qv::legacy
