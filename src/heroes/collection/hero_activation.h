// Unlocks a hero for its shards at the player's tap. Online, a request that got no final answer is kept, and the next
// tap sends it again under the same id, so that the server cannot charge twice.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"

namespace qv {

struct HeroData;
struct HeroProgressionResult;
struct PlayerProfile;

class HeroActivation : public Component {
public:
    using Feedback = std::function<void(bool inFlight, const char* label)>;

    // True when the profile now holds the hero; otherwise the player has been told why not.
    Task<bool> ActivateAsync(const HeroData* hero, Feedback feedback);

private:
    struct Pending {
        std::string requestId;
        std::string heroId;
        std::string ownerPlayerId;
    };

    bool MayRequest(const HeroData& hero);
    Task<bool> RequestAsync(const HeroData* hero);
    bool Settle(PlayerProfile& profile, const HeroData& hero, const HeroProgressionResult& result);

    Pending _pending;
    bool _inFlight = false;
};

}  // namespace qv
