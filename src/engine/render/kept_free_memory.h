#pragma once

#include <algorithm>

namespace qv {

// Whether the allocator's free memory is kept for the pictures to come. A screen that readies pictures ahead of the
// frames that draw them (a target's room, files read ahead, as a fight's pans have) leaves free memory that its next
// pan takes again; handing it back took a worker up to 19 ms with the allocator's lock held, which the game's thread
// waited for at its next allocation, and the next pan faulted the same pages in again.
class KeptFreeMemory {
public:
    // A frame of the window's, which readied pictures or not. True once, in the frame after which nothing is kept any
    // more: what was kept then goes back.
    bool Frame(bool readied) {
        const bool kept = Keeping();
        _framesSinceReadied = readied ? 0 : std::min(_framesSinceReadied + 1, kFrames);
        return kept && !Keeping();
    }
    bool Keeping() const { return _framesSinceReadied < kFrames; }
    // A new screen keeps what the one before left only as long as it takes to begin readying its own: a fight that
    // follows a fight readies its first pan 20 to 30 frames in, and would else hand back, as its first frames let the
    // last fight's pictures go, the very memory that it then faults in again.
    void NewScreen() { _framesSinceReadied = std::max(_framesSinceReadied, kFrames - kFramesReadyingAnew); }

    // Kept for this many frames after the last that readied pictures, and so many into a new screen.
    static constexpr int kFrames = 1200;
    static constexpr int kFramesReadyingAnew = 60;

private:
    int _framesSinceReadied = kFrames;
};

}  // namespace qv
