// How the result panel names the fight that ended: "Stage 5-1" for the campaign, but a relic boss and the weekly
// dungeon number their stages on their own, as their maps and previews do, and not by the chapter behind them.
#pragma once

#include <string>

namespace qv {

// "Stage 5-1", "Frostspire — Stage 3" or "Dungeon Stage 7", for the chosen boss or chapter.
std::string ResultStageLine(int chapterNum, int stageNum);

}  // namespace qv
