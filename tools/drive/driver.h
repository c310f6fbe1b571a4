// Plays the running game as a player would, on virtual time and with no display, unless it is shown in a window
// (ShowInWindow). Nothing else is drawn until a picture is asked for. Positions are those of a screenshot: pixels from
// the top-left corner. What cannot be done throws DriverError.
//
// A target is a visible text (case and markup ignored, a whole match before a partial one), "@Node/Path" (the end of an
// active node's path) or "X,Y". Taps go through real hit-testing, so a covered button is not pressed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "drive/script_line.h"
#include "engine/host/window.h"

namespace qv {

class FrameLoop;
class Json;
struct Bitmap;

class Driver {
public:
    static constexpr WindowSize kDefaultSize = {1920, 1080};

    // The seed is the monkey's.
    explicit Driver(WindowSize size = kDefaultSize, std::uint64_t seed = 1);
    ~Driver();

    // Script lines, one command each; see kScriptHelp. Gives what they print. An error names its line.
    std::string Run(std::string_view script);
    std::string RunLine(std::string_view line, int number);

    // The screen's size, which in a window of the desktop follows the window's.
    void Resize(WindowSize size);
    // From now on every frame is also shown in a window of the desktop, as the game shows it, and the window's
    // events are handled as the game handles them, so that a player may resize it. It replaces any window before.
    void ShowInWindow(const WindowOptions& options);
    // Called after every frame that a driver steps, until it is set again; a test uses it to keep a service on the
    // game's virtual time.
    static void ObserveFrames(std::function<void()> observer);

    void Wait(double seconds);
    void UntilScene(const std::string& name, double limitSeconds = 30);
    void UntilText(const std::string& text, double limitSeconds = 30);
    void Load(const std::string& scene);

    void Tap(const std::string& target);
    void Hold(const std::string& target, double seconds);
    void Drag(const std::string& target, Vec2 distance);
    void Type(const std::string& text);
    void Back();
    // Random taps, drags, back keys and waits.
    void Monkey(int taps);

    // Whether a visible text contains `text`, case and markup ignored.
    bool Sees(const std::string& text) const;
    // In drawing order, without markup.
    std::vector<std::string> Texts() const;
    Bitmap Picture();
    // A PNG file, or a JPEG one when its name ends so.
    void Shot(const std::string& file);

    Json Profile() const;
    // Replaces one field of the signed-in player's profile, and saves.
    void Set(const std::string& field, const Json& value);

private:
    void StepFrames(std::int64_t count);
    void WaitUntil(const std::function<bool()>& condition, double limitSeconds, int framesBetweenLooks,
                   const std::function<std::string()>& complaint);
    // These two take the engine's pixels, y up.
    void Press(Vec2 point, double seconds);
    void Sweep(Vec2 from, Vec2 to);
    Vec2 MonkeysChoice(std::vector<Vec2> buttons);

    std::mt19937_64 _monkeyChance;
    std::map<std::string, int> _monkeyPresses;
    std::unique_ptr<Window> _window;
    std::unique_ptr<FrameLoop> _loop;  // while the frames are shown in `_window`
};

extern const char* const kScriptHelp;

}  // namespace qv
