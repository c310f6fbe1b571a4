/*
 * Turns script text into calls on a Driver and gathers what they print. Run splits the text at
 * newlines and passes each piece to RunLine, which has ReadCommand parse it into a closure, checks
 * that nothing is left over, and only then calls it. Lines act in order on the same running game,
 * so a later one meets the state an earlier one left. The first error ends the script, and the
 * output gathered until then is lost with it.
 */
#include "base/clock.h"
#include "base/json.h"
#include "base/strings.h"
#include "drive/driver.h"
#include "drive/screen_reader.h"

namespace qv {

const char* const kScriptHelp = R"(The script comes on the standard input: one command a line, # for comments,
and double quotes round an argument with blanks.

  wait SECONDS        until-scene NAME SECONDS    until-text TEXT SECONDS
  tap TARGET          hold TARGET SECONDS         drag TARGET DX DY
  type TEXT           back                        load SCENE
  shot FILE.png       texts                       tree
  profile             set FIELD JSON              clock +SECONDS
  monkey TAPS

TARGET is a visible text, @Node/Path (the end of a path) or X,Y. Positions are a
screenshot's pixels, from the top-left corner. A shot named .jpg is a JPEG.)";

namespace {

// A command whose arguments have been read. It gives what it prints.
using Command = std::function<std::string()>;

// Adapts an action that prints nothing. The action is held by copy, because it runs after
// ReadCommand has returned.
template <class Action>
Command Silent(Action action) {
    return [action] {
        action();
        return std::string();
    };
}

Json ReadJson(ScriptLine& line) {
    std::string error;
    const std::optional<Json> value = Json::Parse(line.Rest("JSON"), &error);
    if (!value) throw DriverError("the value is not JSON: " + error);
    return *value;
}

// Reading and running are apart so that a malformed line does nothing at all.
Command ReadCommand(Driver& driver, ScriptLine& line) {
    // The closures below hold the driver by reference, which outlives them, but arguments by
    // value, since these locals are gone when the command runs.
    const std::string name = line.Word("the command");
    if (name == "back") return Silent([&] { driver.Back(); });
    if (name == "texts") return ScreenReader::DescribeTexts;
    if (name == "tree") return ScreenReader::DescribeTree;
    if (name == "profile") return [&] { return driver.Profile().Dump() + "\n"; };
    if (name == "wait") return Silent([&, seconds = line.Amount("SECONDS")] { driver.Wait(seconds); });
    if (name == "tap") return Silent([&, target = line.Word("TARGET")] { driver.Tap(target); });
    if (name == "type") return Silent([&, text = line.Word("TEXT")] { driver.Type(text); });
    if (name == "load") return Silent([&, scene = line.Word("SCENE")] { driver.Load(scene); });
    if (name == "shot") return Silent([&, file = line.Word("FILE")] { driver.Shot(file); });
    // The cast drops a fraction, so 2.9 makes two taps.
    if (name == "monkey") return Silent([&, taps = line.Amount("TAPS")] { driver.Monkey(static_cast<int>(taps)); });
    if (name == "clock") {
        // No frame is stepped here; the game meets the new time in the frames of a later command.
        return Silent([seconds = line.Number("SECONDS")] { Clock::Advance(TimeSpan::FromSeconds(seconds)); });
    }
    if (name == "until-scene") {
        const std::string scene = line.Word("NAME");
        return Silent([&, scene, seconds = line.Amount("SECONDS")] { driver.UntilScene(scene, seconds); });
    }
    if (name == "until-text") {
        const std::string text = line.Word("TEXT");
        return Silent([&, text, seconds = line.Amount("SECONDS")] { driver.UntilText(text, seconds); });
    }
    if (name == "hold") {
        const std::string target = line.Word("TARGET");
        return Silent([&, target, seconds = line.Amount("SECONDS")] { driver.Hold(target, seconds); });
    }
    if (name == "drag") {
        const std::string target = line.Word("TARGET");
        // Braces evaluate left to right, so DX is read before DY; call arguments would not promise
        // that order.
        const Vec2 distance{line.Number("DX"), line.Number("DY")};
        return Silent([&, target, distance] { driver.Drag(target, distance); });
    }
    if (name == "set") {
        const std::string field = line.Word("FIELD");
        return Silent([&, field, value = ReadJson(line)] { driver.Set(field, value); });
    }
    throw DriverError(fmt::format("there is no command \"{}\"", name));
}

}  // namespace

std::string Driver::RunLine(std::string_view text, int number) {
    ScriptLine line(text);
    if (line.AtEnd()) return {};
    try {
        const Command command = ReadCommand(*this, line);
        // This must precede the call: a surplus argument then fails the line before the game is
        // touched.
        line.ExpectEnd();
        return command();
    } catch (const std::exception& fault) {
        throw DriverError(fmt::format("line {} ({}): {}", number, Trim(text), fault.what()));
    }
}

std::string Driver::Run(std::string_view script) {
    std::string output;
    int number = 0;
    for (const std::string& line : Split(script, '\n')) output += RunLine(line, ++number);
    return output;
}

}  // namespace qv
