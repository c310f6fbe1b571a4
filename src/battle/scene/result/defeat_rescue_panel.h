// The one recommendation under a defeat's diagnosis, and the report of what the player made of that screen.
#pragma once

#include <string>

#include "battle/scene/defeat_reason.h"

namespace qv {

class VictoryResultPanel;

namespace DefeatRescuePanel {

inline constexpr const char* HINT_PREF = "tut_defeat_rescue_seen_v2";

// Reports the screen, and adds the row if the diagnosis has a remedy. Nothing without a player.
void TryBuild(VictoryResultPanel& host, const DefeatReason::Result& reason, int chapterNum, int stageNum,
              const std::string& stageId, const std::string& battleType);
// Takes the row away and ends the reporting.
void Remove(VictoryResultPanel& host);

}  // namespace DefeatRescuePanel
}  // namespace qv
