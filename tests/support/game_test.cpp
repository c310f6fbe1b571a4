/*
 * Plays each launch of the game in a forked child, so that the state the game keeps in memory ends
 * with that process. The child runs the play through PlayToEnd, writes its clock to a pipe and
 * exits with 0 only when nothing failed. The parent moves its own clock past the one it reads, so
 * that the next fork inherits the later time, and turns a bad exit status into a failure of the
 * test. The launch counter is raised in the parent before the fork, which gives every launch its
 * own seed. The remaining methods inspect or photograph the screen of the running process.
 */
#include "support/game_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "app/game.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/random.h"
#include "core/profile/player_profile.h"
#include "drive/screen_reader.h"
#include "engine/assets/assets.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "platform/prefs.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {
namespace {

constexpr double kSecondsBetweenLaunches = 5;

void FailOnMissingAssets() {
    for (const std::string& key : Assets::MissingKeys()) ADD_FAILURE() << "missing asset: " << key;
}

}  // namespace

// A store that does not open throws instead of asserting: a failed ASSERT would only return from
// here, and the play would carry on without its data.
void GameTest::Boot() {
    const Prefs::OpenResult store = Prefs::Open(DataPath());
    if (!store.ok) throw DriverError(store.error);
    StartGame();
    StepFrames();
}

// The reference leads to the player that GameServices holds, which is read only once the battle
// scene is reached. The two tutorial fields change in memory alone.
PlayerProfile& GameTest::BootPastTheTutorial() {
    Boot();
    game.UntilScene("Battle");
    PlayerProfile& player = *GameServices::Player();
    player.tutorialComplete = true;
    player.tutorialStep = TutorialState::STEP_COMPLETE;
    return player;
}

void GameTest::PlayToEnd(const std::function<void()>& play, Ending ending) {
    try {
        play();
    } catch (const std::exception& fault) {
        // Caught here because an exception that left this function would carry the child past its
        // _exit and back into the test runner, as a second copy of it.
        ADD_FAILURE() << "launch " << _launches << ": " << fault.what();
    }
    // Saving comes after the shutdown, so that anything the shutdown itself writes to the prefs is
    // kept. A kill skips both steps.
    if (ending == Ending::Quit) {
        Application::Shutdown();
        EXPECT_TRUE(Prefs::Save());
    }
    // Both checks read this process's memory, so they must run in the child: the parent's TearDown
    // would not see what was recorded here.
    FailOnMissingAssets();
    FailOnUnexpectedErrors();
}

void GameTest::Launch(const std::function<void()>& play, Ending ending) {
    if (HasFailure()) return;
    // The same seed again would hand out the ids of the launch before.
    Random::Seed(static_cast<std::uint64_t>(++_launches));
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        PlayToEnd(play, ending);
        const std::int64_t ticks = Clock::UtcNow().Ticks();
        const bool reported = write(channel[1], &ticks, sizeof ticks) > 0;
        std::fflush(nullptr);
        // _exit runs no exit handlers or static destructors inherited from the parent, and flushes
        // nothing, hence the flush just before.
        _exit(reported && !HasFailure() ? 0 : 1);
    }

    // While the parent held the writing end, a child that died without reporting would leave the
    // read below waiting forever.
    close(channel[1]);
    std::int64_t ticks = 0;
    if (read(channel[0], &ticks, sizeof ticks) > 0) {
        // Advance takes a difference: with the parent at 10:00:00 and a child that ended at
        // 10:00:42, the clock moves by 47 seconds.
        Clock::Advance(DateTime::FromTicks(ticks).AddSeconds(kSecondsBetweenLaunches) - Clock::UtcNow());
    }
    close(channel[0]);
    int status = -1;
    // After a failed fork the status stays -1 and the check below fails; waiting for id -1 would
    // instead collect any child.
    if (child > 0) waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "launch " << _launches << " failed";
}

void GameTest::LaunchTogether(const std::vector<std::function<void()>>& plays) {
    if (HasFailure()) return;
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    std::vector<pid_t> children;
    for (const std::function<void()>& play : plays) {
        Random::Seed(static_cast<std::uint64_t>(++_launches));
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            PlayToEnd(play, Ending::Quit);
            const std::int64_t ticks = Clock::UtcNow().Ticks();
            // The launches share one pipe. A write this small is atomic, so their reports cannot
            // mix.
            const bool reported = write(channel[1], &ticks, sizeof ticks) > 0;
            std::fflush(nullptr);
            _exit(reported && !HasFailure() ? 0 : 1);
        }
        children.push_back(child);
    }
    close(channel[1]);
    // The service the test started is a child too, so each launch is waited for by its own id.
    std::vector<pid_t> running = children;
    bool failed = false;
    while (!running.empty()) {
        bool failedNow = false;
        std::erase_if(running, [&](pid_t child) {
            int status = -1;
            if (waitpid(child, &status, WNOHANG) != child) return false;
            failedNow = failedNow || status != 0;
            return true;
        });
        // Only the first failure is reported. The launches killed here come back with a bad status
        // too, but by then the flag is set.
        if (failedNow && !failed) {
            failed = true;
            ADD_FAILURE() << "one of " << children.size() << " launches together failed";
            for (const pid_t other : running) kill(other, SIGKILL);
        }
        if (!running.empty()) usleep(20'000);
    }
    std::int64_t latest = 0;
    // All launches have ended, so the read stops at the end of the pipe. Ends at 10:00:30 and
    // 10:00:50 put the clock at 10:00:55; without a report it stays.
    for (std::int64_t ticks = 0; read(channel[0], &ticks, sizeof ticks) == sizeof ticks;)
        latest = std::max(latest, ticks);
    close(channel[0]);
    if (latest > 0) Clock::Advance(DateTime::FromTicks(latest).AddSeconds(kSecondsBetweenLaunches) - Clock::UtcNow());
}

std::string GameTest::TextAt(std::string_view path) {
    const Node* node = Scenes::Find(path);
    const Text* text = node ? node->GetComponentInChildren<Text>() : nullptr;
    return text ? text->GetText() : "(absent)";
}

testing::AssertionResult GameTest::Sees(const std::string& text) const {
    if (game.Sees(text)) return testing::AssertionSuccess() << "\"" << text << "\" is on screen";
    return testing::AssertionFailure() << ScreenReader::NotSeen(text);
}

testing::AssertionResult GameTest::TextsAtLeast(float pixels) const {
    std::string small;
    for (const ScreenReader::ShownText& shown : ScreenReader::ShownTexts()) {
        // The slack of 0.05 forgives rounding: against 11 pixels, 10.96 passes and 10.9 is listed.
        // Sizes of zero or less are passed over.
        if (shown.pixelSize > 0 && shown.pixelSize + 0.05f < pixels)
            small += fmt::format("\n  \"{}\" {:.1f}px", shown.text, shown.pixelSize);
    }
    if (small.empty()) return testing::AssertionSuccess() << "every text is at least " << pixels << " px";
    return testing::AssertionFailure() << "texts under " << pixels << " px:" << small;
}

void GameTest::ExpectReadableInSmallWindows(const std::string& name) {
    const WindowSize before{static_cast<int>(Screen::Width()), static_cast<int>(Screen::Height())};
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        game.Resize(size);
        // The game gets frames to lay itself out at the new size before anything is measured.
        game.Wait(0.3);
        const std::string where = fmt::format("{}_{}x{}", name, size.width, size.height);
        EXPECT_TRUE(TextsAtLeast(size.width == 1280 ? 11 : 10)) << where;
        for (const ScreenReader::ShownText& shown : ScreenReader::ShownTexts())
            EXPECT_FALSE(shown.cut) << where << ": \"" << shown.text << "\" is cut off";
        Shot(where);
    }
    game.Resize(before);
    game.Wait(0.3);
}

void GameTest::Shot(const std::string& name) {
    if (const char* folder = std::getenv("QV_SHOTS")) game.Shot(fmt::format("{}/{}.png", folder, name));
}

void GameTest::TearDown() { FailOnMissingAssets(); }

}  // namespace qv::test
