// The screen that lists the player's heroes.
#pragma once

#include <string>

namespace qv {

class HeroCollectionScreen {
public:
    // Has the screen open that piece's upgrade when it is next shown.
    static void QueueDefeatRescueUpgrade(std::string ownerPlayerId, std::string heroName, std::string gearInstanceId,
                                         std::string stageId);
};

}  // namespace qv
