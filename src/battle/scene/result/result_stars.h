// The result panel's three stars, which drop into their sockets one by one, on real time.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class ResultStars : public Component {
public:
    static constexpr int kMostStars = 3;

    // From empty sockets.
    void Play(int count);
    void Hide();
    bool IsPlaying() const { return _starAnimationRoutine.IsRunning(); }

    QV_RECORD(_stars, _starSound)

private:
    Routine Award(int count);

    std::vector<Widget> _stars;  // each beside its "Burst" of particles
    std::string _starSound;
    RoutineHandle _starAnimationRoutine;
};

}  // namespace qv
