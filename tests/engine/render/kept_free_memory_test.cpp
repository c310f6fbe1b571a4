/*
 * Steps a KeptFreeMemory frame by frame and checks on which frame it hands back what it kept.
 * Frame(true) starts the wait of kFrames anew, Frame(false) uses up one frame of it, and NewScreen
 * cuts what is left to at most kFramesReadyingAnew until something is readied again. Where a frame
 * number is expected, 0 stands for no handing back.
 */
#include "engine/render/kept_free_memory.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The frame, counted from 1, of those without readying, that says what was kept goes back; 0 if none of `most` does.
int FramesUntilHandedBack(KeptFreeMemory& kept, int most) {
    for (int frame = 1; frame <= most; ++frame) {
        if (kept.Frame(false)) return frame;
    }
    return 0;
}

TEST(KeptFreeMemory, KeepsForItsFramesAfterTheLastReadyingAndThenHandsBackOnce) {
    KeptFreeMemory kept;
    EXPECT_FALSE(kept.Keeping());
    EXPECT_FALSE(kept.Frame(false));
    EXPECT_FALSE(kept.Frame(true));
    EXPECT_TRUE(kept.Keeping());
    EXPECT_EQ(FramesUntilHandedBack(kept, KeptFreeMemory::kFrames + 10), KeptFreeMemory::kFrames);
    EXPECT_FALSE(kept.Keeping());
    EXPECT_EQ(FramesUntilHandedBack(kept, 10), 0);
}

TEST(KeptFreeMemory, ANewScreenKeepsWhatTheLastOneReadiedOnlyUntilItReadiesItsOwn) {
    struct Case {
        const char* name;
        bool readiedBefore;
        int readiesAt;  // frames into the new screen, or none
        int handedBackAt;
    };
    constexpr int kAnew = KeptFreeMemory::kFramesReadyingAnew;
    const Case cases[] = {
        {"a menu after a fight", true, 0, kAnew},
        {"a fight after a fight", true, 25, 25 + KeptFreeMemory::kFrames},
        {"a fight that readies too late", true, kAnew + 5, kAnew},
        {"a screen after one that kept nothing", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptFreeMemory kept;
        if (c.readiedBefore) kept.Frame(true);
        // These 300 idle frames must leave at least kAnew of the wait, or the first case would
        // hand back sooner than it expects.
        for (int frame = 0; frame < 300; ++frame) kept.Frame(false);
        kept.NewScreen();
        EXPECT_EQ(kept.Keeping(), c.readiedBefore);
        int handedBackAt = 0;
        // Ends at the first handing back, so the readying at kAnew + 5 is never reached; a
        // readiesAt of 0 matches no frame.
        for (int frame = 1; frame <= 2 * KeptFreeMemory::kFrames && handedBackAt == 0; ++frame) {
            if (kept.Frame(frame == c.readiesAt)) handedBackAt = frame;
        }
        EXPECT_EQ(handedBackAt, c.handedBackAt);
    }
}

TEST(KeptFreeMemory, ANewScreenLongAfterTheLastReadyingKeepsNoLonger) {
    KeptFreeMemory kept;
    kept.Frame(true);
    // Ten frames of the wait are left, and the new screen must not lengthen them to its own
    // allowance.
    for (int frame = 0; frame < KeptFreeMemory::kFrames - 10; ++frame) kept.Frame(false);
    kept.NewScreen();
    EXPECT_EQ(FramesUntilHandedBack(kept, KeptFreeMemory::kFrames), 10);
}

}  // namespace
}  // namespace qv
