/*
 * Sends screen_view when a newly loaded scene has a different name, with the time spent on the one
 * before. Install subscribes to scene loads, and Enter updates the one static Screens object that
 * the accessors read. Overlays are sent as separate events and leave that state alone.
 */
#include "analytics/screen_view_tracker.h"

#include <utility>

#include "analytics/telemetry_support.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/scene/scenes.h"

namespace qv {
namespace {

struct Screens {
    std::string current;
    std::string previous;
    double enteredAt = 0;
    int index = 0;
    bool hooked = false;
};

Screens& TheScreens() {
    static Screens screens;
    return screens;
}

void Enter(const Scene& scene) {
    Screens& screens = TheScreens();
    // Reloading the current scene is not a new screen, and its time runs on.
    if (scene.name.empty() || scene.name == screens.current) return;
    // Must be read before the name and entry time are replaced, or it would measure the new
    // screen.
    const double secondsOnPrevious = telemetry::RoundNonNegative(ScreenViewTracker::SecondsOnCurrentScreen(), 1);
    screens.previous = std::exchange(screens.current, scene.name);
    screens.enteredAt = Time::RealtimePrecise();
    EventBody body{{"screen_name", screens.current},
                   {"previous_screen", screens.previous},
                   {"seconds_on_previous", secondsOnPrevious},
                   {"screen_index", ++screens.index}};
    AnalyticsTracker::Track("screen_view", body.Merge(telemetry::CalendarFields()));
}

}  // namespace

void ScreenViewTracker::Install() {
    if (std::exchange(TheScreens().hooked, true)) return;
    Scenes::Loaded().Subscribe(kForever, &Enter);
    // The scene already active was loaded before the subscription, so it is entered by hand.
    Enter(Scenes::Active());
}

const std::string& ScreenViewTracker::CurrentScreen() { return TheScreens().current; }

const std::string& ScreenViewTracker::PreviousScreen() { return TheScreens().previous; }

float ScreenViewTracker::SecondsOnCurrentScreen() {
    // Before the first screen the entry time is 0, and the difference would be the clock's own
    // reading.
    return CurrentScreen().empty() ? 0 : static_cast<float>(Time::RealtimePrecise() - TheScreens().enteredAt);
}

void ScreenViewTracker::TrackOverlay(std::string_view overlayName, std::string_view action, OptionalText context) {
    if (overlayName.empty()) return;
    EventBody body{{"overlay_name", overlayName},
                   {"action", OrElse(action, "open")},
                   {"context", context},
                   {"screen_name", CurrentScreen()}};
    AnalyticsTracker::Track("screen_overlay", body.Merge(telemetry::CalendarFields()));
}

}  // namespace qv
