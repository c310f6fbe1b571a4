// quorvane-drive: plays the real game from a script on the standard input.
#include <iostream>
#include <random>

#include "app/game.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "drive/driver.h"
#include "engine/assets/assets.h"
#include "engine/host/command_line.h"
#include "engine/scene/application.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/server_address.h"
#include "platform/temp_folder.h"

namespace qv {
namespace {

// The defaults already make a full run: a random seed, the present time and an empty server. What
// the command line gives overwrites them before anything reads them.
struct Options {
    std::string dataFolder;
    WindowSize size = Driver::kDefaultSize;
    std::int64_t seed = std::random_device()();
    DateTime utc = DateTime::FromUnixSeconds(Clock::UtcNow().UnixSeconds());
    bool verbose = false;
    std::string server;
};

// A failed parse leaves the option at its default and returns false: "7" for --seed stores 7 and
// returns true, while "x" keeps the random seed.
template <class T>
bool Take(const std::optional<T>& parsed, T& option) {
    option = parsed.value_or(option);
    return parsed.has_value();
}

void AddOptions(CommandLine& commandLine, Options& options) {
    commandLine.AddDataFolder("Keep the save here; without it, a new game that is thrown away", options.dataFolder);
    AddWindowSizeOption(commandLine, "The screen's size", options.size);
    commandLine.AddOption("--seed", "N", "The seed of all chance; without it, any",
                          [&](const std::string& value) { return Take(ParseInt64(value), options.seed); });
    commandLine.AddOption("--utc", "ISO-TIME", "When the run begins; without it, now",
                          [&](const std::string& value) { return Take(DateTime::Parse(value), options.utc); });
    commandLine.AddOption("--server", "URL", "Play online against this server; without it, offline",
                          [&](const std::string& value) { return !(options.server = value).empty(); });
    commandLine.AddFlag("--verbose", "Print the whole log, not only warnings and errors", options.verbose);
    commandLine.SetFooter(kScriptHelp);
}

// Gives what went wrong, a line each.
std::vector<std::string> Play(const Options& options) {
    std::vector<std::string> failures;
    int lineNumber = 0;
    int errors = 0;
    int firstErrorLine = 0;
    // The listener holds references to the locals above, so it must be removed before they go out
    // of scope. The count rises only for errors, and only the first one stores its line.
    const int listener = Log::AddListener([&](LogLevel level, const std::string&) {
        if (level >= LogLevel::Error && errors++ == 0) firstErrorLine = lineNumber;
    });

    Driver driver(options.size, static_cast<std::uint64_t>(options.seed));
    // An exception from the start or from a script line ends the script there; the shutdown and
    // the save below still run, and its message becomes one of the failures.
    try {
        StartGame();
        Application::Step();
        for (std::string line; std::getline(std::cin, line);) {
            // Flushed after each line, so that a program feeding the script through a pipe can
            // read an answer before it sends the next line.
            std::cout << driver.RunLine(line, ++lineNumber) << std::flush;
        }
    } catch (const std::exception& fault) {
        failures.emplace_back(fault.what());
    }
    // The listener is still on through the shutdown and the save, so errors logged there count
    // too, under the number of the last line run.
    Application::Shutdown();
    if (!Prefs::Save()) failures.emplace_back("the last save failed");
    Log::RemoveListener(listener);

    if (errors > 0) failures.push_back(fmt::format("{} error(s) logged, the first at line {}", errors, firstErrorLine));
    for (const std::string& key : Assets::MissingKeys()) failures.push_back("missing asset: " + key);
    return failures;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    Options options;
    CommandLine commandLine("quorvane-drive", Device::AppVersion(), "Plays Quorvane from a script, with no display.");
    AddOptions(commandLine, options);
    if (const std::optional<int> status = commandLine.Parse(argc, argv)) return *status;

    // Declared outside the condition so that the temporary folder lives until main returns, after
    // the save and the closing of the store.
    std::optional<TempFolder> scratch;
    if (options.dataFolder.empty()) options.dataFolder = scratch.emplace().Path();
    if (options.verbose) Log::SetConsoleLevel(LogLevel::Info);
    // The cast wraps a negative seed, so -1 becomes 18446744073709551615; Play makes the same cast
    // for the driver.
    Random::Seed(static_cast<std::uint64_t>(options.seed));
    Clock::SetVirtual(options.utc);
    if (const Prefs::OpenResult store = Prefs::Open(options.dataFolder); !store.ok)
        return commandLine.Fail(store.error);
    if (const std::string refused = ServerAddress::Choose(options.server, false); !refused.empty())
        return commandLine.Fail(refused);

    const std::vector<std::string> failures = Play(options);
    Prefs::Close();
    // Called for the message alone; the exit status comes from the last call below, which names
    // the seed and time even when they were defaults.
    for (const std::string& failure : failures) commandLine.Fail(failure);
    if (failures.empty()) return 0;
    return commandLine.Fail(fmt::format("failed; replay with --seed {} --utc {}", options.seed, options.utc.ToIso()));
}
