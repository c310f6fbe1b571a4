#include "drive/driver.h"

#include <cmath>

#include "app/game_services.h"
#include "base/record.h"
#include "core/profile/player_profile.h"
#include "drive/screen_reader.h"
#include "engine/host/frame_loop.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "platform/http_service_client.h"

namespace qv {
namespace {

constexpr double kTapSeconds = 0.05;
constexpr int kDragFrames = 12;
// The finger rests before it lifts, so that a list ends where it was dragged to instead of flying on.
constexpr double kDragRestSeconds = 0.5;
// One frame takes the input, and the next shows what it did.
constexpr int kSettleFrames = 2;
constexpr int kFramesBetweenReadings = 6;
constexpr double kSaveLimitSeconds = 30;

// Virtual time stands still while the service is asked: its answers come within the frame, however long they take.
constexpr int kServiceLimitMs = 30'000;

std::function<void()>& FrameObserver() {
    static std::function<void()> observer;
    return observer;
}

}  // namespace

void Driver::StepFrames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        HttpServiceClient::WaitForExchanges(kServiceLimitMs);
        if (_loop) {
            _loop->RunFrame(Application::kFrameSeconds);
        } else {
            Application::Step();
        }
        if (FrameObserver()) FrameObserver()();
    }
}

void Driver::ObserveFrames(std::function<void()> observer) { FrameObserver() = std::move(observer); }

namespace {

std::int64_t FramesIn(double seconds) { return std::llround(seconds / Application::kFrameSeconds); }

PlayerProfile& SignedInPlayer() {
    const std::shared_ptr<PlayerProfile> player = GameServices::Player();
    if (!player) throw DriverError("no player is signed in yet");
    return *player;
}

}  // namespace

Driver::Driver(WindowSize size, std::uint64_t seed) : _monkeyChance(seed) { Resize(size); }

Driver::~Driver() = default;

void Driver::Resize(WindowSize size) { Screen::SetSize({size.width, size.height}); }

void Driver::ShowInWindow(const WindowOptions& options) {
    if (options.offscreen) throw DriverError("a window to show the game in is on the desktop");
    // There is one window at a time: the old one's graphics go while its own context is still the current one.
    _loop.reset();
    _window.reset();
    _window = std::make_unique<Window>(options);
    _loop = std::make_unique<FrameLoop>(*_window);
}

void Driver::Wait(double seconds) { StepFrames(std::max<std::int64_t>(FramesIn(seconds), seconds > 0 ? 1 : 0)); }

void Driver::WaitUntil(const std::function<bool()>& condition, double limitSeconds, int framesBetweenLooks,
                       const std::function<std::string()>& complaint) {
    for (std::int64_t left = FramesIn(limitSeconds); !condition(); left -= framesBetweenLooks) {
        if (left <= 0) throw DriverError(fmt::format("after {} s, {}", limitSeconds, complaint()));
        StepFrames(std::min<std::int64_t>(framesBetweenLooks, left));
    }
}

void Driver::UntilScene(const std::string& name, double limitSeconds) {
    WaitUntil([&] { return Scenes::ActiveName() == name; }, limitSeconds, 1,
              [&] { return fmt::format("the scene is \"{}\", not \"{}\"", Scenes::ActiveName(), name); });
}

void Driver::UntilText(const std::string& text, double limitSeconds) {
    WaitUntil([&] { return Sees(text); }, limitSeconds, kFramesBetweenReadings,
              [&] { return ScreenReader::NotSeen(text); });
}

void Driver::Load(const std::string& scene) {
    if (!Scenes::Exists(scene) || !Scenes::Load(scene)) throw DriverError(fmt::format("no scene \"{}\" loads", scene));
    StepFrames(kSettleFrames);
}

void Driver::Press(Vec2 point, double seconds) {
    Input::Feed({.kind = InputEvent::Kind::PointerMove, .position = point});
    Input::Feed({.kind = InputEvent::Kind::PointerDown, .position = point});
    Wait(std::max(seconds, Application::kFrameSeconds));
    Input::Feed({.kind = InputEvent::Kind::PointerUp, .position = point});
    StepFrames(kSettleFrames);
}

void Driver::Sweep(Vec2 from, Vec2 to) {
    Input::Feed({.kind = InputEvent::Kind::PointerMove, .position = from});
    Input::Feed({.kind = InputEvent::Kind::PointerDown, .position = from});
    for (int frame = 1; frame <= kDragFrames; ++frame) {
        StepFrames(1);
        const Vec2 point = Lerp(from, to, static_cast<float>(frame) / kDragFrames);
        Input::Feed({.kind = InputEvent::Kind::PointerMove, .position = point});
    }
    Wait(kDragRestSeconds);
    Input::Feed({.kind = InputEvent::Kind::PointerUp, .position = to});
    StepFrames(kSettleFrames);
}

void Driver::Tap(const std::string& target) { Hold(target, kTapSeconds); }

void Driver::Hold(const std::string& target, double seconds) { Press(ScreenReader::Locate(target), seconds); }

void Driver::Drag(const std::string& target, Vec2 distance) {
    const Vec2 from = ScreenReader::Locate(target);
    Sweep(from, from + Vec2{distance.x, -distance.y});
}

void Driver::Type(const std::string& text) {
    if (!Input::WantsText()) throw DriverError("no text field is being edited; tap one first");
    Input::Feed({.kind = InputEvent::Kind::Text, .text = text});
    StepFrames(kSettleFrames);
}

void Driver::Back() {
    Input::Feed({.kind = InputEvent::Kind::Key, .key = Key::Back});
    StepFrames(kSettleFrames);
}

// Mostly the button that it has pressed least, or it would leave each screen long before it has been everywhere there.
Vec2 Driver::MonkeysChoice(std::vector<Vec2> buttons) {
    const auto presses = [this](Vec2 point) -> int& {
        return _monkeyPresses[Scenes::ActiveName() + "/" + Canvas::HitTest(point)->Path()];
    };
    std::ranges::rotate(buttons, buttons.begin() + static_cast<std::ptrdiff_t>(_monkeyChance() % buttons.size()));
    const Vec2 choice = _monkeyChance() % 4 ? std::ranges::min(buttons, {}, presses) : buttons.front();
    ++presses(choice);
    return choice;
}

void Driver::Monkey(int taps) {
    // The standard distributions differ between libraries; the generator does not.
    const auto chance = [&] { return static_cast<float>(_monkeyChance() >> 40) / (1 << 24); };
    const auto anywhere = [&] { return Vec2{chance(), chance()} * Screen::Size(); };
    for (int i = 0; i < taps; ++i) {
        const float roll = chance();
        if (roll < 0.02f) {
            Back();
        } else if (roll < 0.1f) {
            const Vec2 from = anywhere();
            Sweep(from, anywhere());
        } else {
            // Most of a screen is no button, so most taps are aimed.
            const std::vector<Vec2> buttons = roll < 0.85f ? ScreenReader::ReachableButtons() : std::vector<Vec2>();
            Press(buttons.empty() ? anywhere() : MonkeysChoice(buttons), kTapSeconds);
        }
        // Usually as quick as a double tap; now and then long enough for a screen to finish what it began.
        const float longest = chance() < 0.15f ? 2.0f : 0.3f;
        Wait(chance() * longest);
    }
}

bool Driver::Sees(const std::string& text) const { return ScreenReader::Sees(text); }

std::vector<std::string> Driver::Texts() const { return ScreenReader::Texts(); }

Bitmap Driver::Picture() {
    // Its own window draws only into bitmaps, so its surface stays small.
    if (!_window) _window = std::make_unique<Window>(WindowOptions{.size = {320, 180}, .offscreen = true});
    // No frame passes, so a script runs the same with and without its shots.
    DrawList list;
    Canvas::DrawAll(list);
    const Vec2 size = Screen::Size();
    return _window->GetRenderer().DrawToBitmap(list, static_cast<int>(size.x), static_cast<int>(size.y));
}

void Driver::Shot(const std::string& file) {
    const bool jpeg = file.ends_with(".jpg") || file.ends_with(".jpeg");
    const Bitmap picture = Picture();
    if (!(jpeg ? picture.SaveJpeg(file) : picture.SavePng(file)))
        throw DriverError(fmt::format("cannot write {}", file));
}

Json Driver::Profile() const { return ToJson(SignedInPlayer()); }

void Driver::Set(const std::string& field, const Json& value) {
    PlayerProfile& player = SignedInPlayer();
    const Json change = Json::Object({{field, value}});
    // Tried on a blank profile first, so that a bad value leaves the real one as it was.
    if (std::string error; !FromJson<PlayerProfile>(change, &error, Strictness::Strict)) throw DriverError(error);
    if (!value.HasValue()) throw DriverError(fmt::format("{} cannot be set to null", field));
    JsonCodec<PlayerProfile>::Read(change, player, Strictness::Strict);

    const Task<bool> saving = GameServices::SavePlayer();
    WaitUntil([&] { return saving.IsCompleted(); }, kSaveLimitSeconds, 1, [] { return "the save has not ended"; });
    if (!saving.Result()) throw DriverError("the profile could not be saved");
}

}  // namespace qv
