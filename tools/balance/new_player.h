// A new account that plays the story on AUTO and spends what it earns on hero levels and armour. It claims no star,
// mission or daily reward and summons nobody, so every real player is better off.
#pragma once

#include <cstdint>

#include "balance/squad.h"

namespace qv::balance {

class NewPlayer {
public:
    struct Effort {
        int battles = 0;
        int defeats = 0;
        double seconds = 0;  // of fighting, at normal speed
    };

    explicit NewPlayer(std::uint64_t seed);

    // One battle, paid if it is won. Nothing is spent.
    bool Play(int chapter, int stage);
    // After each defeat it replays the stage before for its pay. False when a stage stays unbeaten.
    bool ClearChapter(int chapter);

    bool CanUpgradeArmour() const;
    const Squad& GetSquad() const { return _squad; }
    const Effort& GetEffort() const { return _effort; }

private:
    void Collect(int chapter, int stage);
    void Spend();

    std::uint64_t _seed;
    Squad _squad{{}};
    Effort _effort;
};

}  // namespace qv::balance
