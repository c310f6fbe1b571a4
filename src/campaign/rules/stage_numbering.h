// How a stage is numbered to the player. Faction chapters are numbered 21 to 28 in code; the player knows them as a
// faction's first and second area.
#pragma once

#include <string>
#include <string_view>

namespace qv::StageNumbering {

// "1-4" for the fourth stage of chapter 1; "2-3" for the third stage of a faction's second area.
std::string ForPlayer(int chapterNumber, int stageNumber);
// The same for a stage id such as "1-4" or "27-3"; an id of another form stays as it is.
std::string ForPlayer(std::string_view stageId);

}  // namespace qv::StageNumbering
