// The game is killed at random moments of a journey. QV_KILLS=200 asks for that many, QV_SEED for other moments.
//
// A run replays exactly, so a rehearsal tells what the player owned after each frame. Killed within a frame, the game
// must come back with what it showed before that frame or after it: nothing lost, nothing twice and nothing by halves.
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/random.h"
#include "base/record.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "faults/played_save.h"
#include "faults/trial_size.h"

namespace qv {
namespace {

using Stopwatch = std::chrono::steady_clock;

struct Frame {
    std::string ledger;
    int64_t nanoseconds = 0;
    // The game's clock at the frame's end, which a journey may move as a player moves the device's clock.
    int64_t clockTicks = 0;
    QV_RECORD(ledger, nanoseconds, clockTicks)
};

struct Rehearsal {
    test::TempFolder saveBefore;
    std::vector<Frame> frames;
    // Those in which the player gained or spent something.
    std::vector<int> eventfulFrames;
};

// The kernel's timer strikes wherever the process happens to be, the middle of a commit included.
void KillThisProcessIn(int64_t nanoseconds) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    const itimerspec delay{.it_value = {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000 + 1}};
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &delay, nullptr) != 0) abort();
}

class KillTest : public test::GameTest {
protected:
    void Rehearse(int leg, Rehearsal& rehearsal) {
        test::CopySave(DataPath(), rehearsal.saveBefore.Path());
        const test::TempFolder notes;
        Launch([&] {
            std::vector<Frame> frames;
            Stopwatch::time_point began = Stopwatch::now();
            Play(leg, [&] {
                const bool booting = SceneLoader::IsBootScene(Scenes::ActiveName());
                const int64_t took = std::chrono::nanoseconds(Stopwatch::now() - began).count();
                frames.push_back({booting ? "" : test::Ledger(), took, Clock::UtcNow().Ticks()});
                began = Stopwatch::now();
            });
            std::ofstream(notes.Path() + "/frames") << ToJsonText(frames);
        });
        std::string text;
        std::getline(std::ifstream(notes.Path() + "/frames"), text);
        std::vector<Frame>& frames = rehearsal.frames =
            FromJsonText<std::vector<Frame>>(text).value_or(std::vector<Frame>());
        for (int i = Count(frames) - 1; i > 0; --i) {
            // A boot that is cut short is made up for by the next one.
            if (frames[i - 1].ledger.empty()) frames[i - 1].ledger = frames[i].ledger;
            if (frames[i - 1].ledger != frames[i].ledger) rehearsal.eventfulFrames.push_back(i);
        }
    }

    // Most of a journey changes nothing, so two kills in three are aimed at the frames that do.
    void KillOnce(int leg, const Rehearsal& rehearsal) {
        const std::vector<int>& eventful = rehearsal.eventfulFrames;
        const int frame = _chance() % 3 ? eventful[_chance() % eventful.size()]
                                        : static_cast<int>(_chance() % rehearsal.frames.size());
        const int64_t delay = static_cast<int64_t>(_chance() % rehearsal.frames[frame].nanoseconds);
        SCOPED_TRACE(fmt::format("killed {} ns into frame {} of {}", delay, frame, test::JourneyLegs()[leg].name));

        test::CopySave(rehearsal.saveBefore.Path(), DataPath());
        const bool frameEnded = PlayUntilKilled(leg, frame, delay);
        const std::string& after = rehearsal.frames[frame].ledger;
        const std::string& before = rehearsal.frames[frameEnded ? frame : std::max(0, frame - 1)].ledger;
        Launch([&] {
            Clock::Advance(DateTime::FromTicks(rehearsal.frames[frame].clockTicks) - Clock::UtcNow());
            Boot();
            test::FinishBoot(game);
            game.Wait(3);
            EXPECT_THAT(test::Ledger(), testing::AnyOf(before, after));
        });
    }

private:
    // Close enough together that no energy returns in between.
    static DateTime StartOf(int leg) { return test::StartTime().AddSeconds(leg); }

    void Play(int leg, const Action& afterEachFrame) {
        Random::Seed(1000 + leg);
        Clock::Advance(StartOf(leg) - Clock::UtcNow());
        Application::At(FramePoint::EndOfFrame).Subscribe(kForever, afterEachFrame);
        Boot();
        test::FinishBoot(game);
        test::JourneyLegs()[leg].play(game);
    }

    // Says whether the frame was over by then.
    bool PlayUntilKilled(int leg, int frame, int64_t delay) {
        auto* ended =
            static_cast<int*>(mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            if (frame == 0) KillThisProcessIn(delay);
            try {
                Play(leg, [&] {
                    if (++*ended == frame) KillThisProcessIn(delay);
                    if (*ended > frame) pause();
                });
            } catch (const std::exception& fault) {
                fmt::print(stderr, "{}\n", fault.what());
            }
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended by itself";
        const bool frameEnded = *ended > frame;
        munmap(ended, sizeof(int));
        return frameEnded;
    }

    std::mt19937_64 _chance{static_cast<std::uint64_t>(test::TrialSetting("QV_SEED", 1))};
};

TEST_F(KillTest, TheGameComesBackWithWhatItHadShown) {
    const int legs = Count(test::JourneyLegs());
    std::vector<Rehearsal> rehearsals(legs);
    for (int leg = 0; leg < legs; ++leg) {
        Rehearse(leg, rehearsals[leg]);
        ASSERT_FALSE(rehearsals[leg].eventfulFrames.empty()) << test::JourneyLegs()[leg].name;
    }
    const int kills = test::TrialSetting("QV_KILLS", legs);  // at least one kill in each leg
    for (int kill = 0; kill < kills && !HasFailure(); ++kill) KillOnce(kill % legs, rehearsals[kill % legs]);
}

}  // namespace
}  // namespace qv
