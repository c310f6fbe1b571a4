// The game's program: reads the options, opens the save and the window, and runs until the player quits.
#include "app/game.h"
#include "base/asset_files.h"
#include "engine/audio/audio.h"
#include "engine/host/command_line.h"
#include "engine/host/frame_loop.h"
#include "engine/host/message_box.h"
#include "engine/host/window.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "platform/data_folder.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/server_address.h"
#include "ui/common/release_log_filter.h"

namespace qv {
namespace {

// What the two server options left behind. An empty url with offline false means that neither was
// given, and ServerAddress::Choose receives both as they are.
struct ServerChoice {
    std::string url;
    bool offline = false;
};

// Throws with one line for the player.
void Play(std::string dataFolder, const WindowOptions& options, const ServerChoice& server) {
    // Tested before the save is opened, so a program without its assets leaves the data folder
    // alone.
    if (!AssetFiles::Read("catalogue.tsv")) throw std::runtime_error("the assets folder is missing beside the program");
    if (dataFolder.empty()) dataFolder = DataFolder::Default();
    // The default can come back empty too, so the name is tested a second time before Prefs::Open
    // gets it.
    if (dataFolder.empty()) throw std::runtime_error("there is no folder for saved data; name one with --data-dir");
    if (const Prefs::OpenResult store = Prefs::Open(dataFolder); !store.ok) throw std::runtime_error(store.error);
    if (const std::string refused = ServerAddress::Choose(server.url, server.offline); !refused.empty()) {
        throw std::runtime_error(refused);
    }

    // The save and the server are settled before this point, so a refusal from either is reported
    // without a window having opened.
    Window window(options);
    Device::ConnectToDesktop();
    Audio::UseSoundDevice();
    // The renderer belongs to the window, so these two facts can be read only once the window
    // exists.
    Device::Facts().graphicsName = window.GetRenderer().DeviceName();
    Device::Facts().graphicsApi = window.GetRenderer().ApiName();

    FrameLoop loop(window);
    ReleaseLogFilter::Apply();
    StartGame();
    loop.Run();
    Application::Shutdown();
    // Saving follows Shutdown, so that anything written to Prefs while the game closes is
    // included. The result is held until after Close, so the store is closed even when the save
    // failed.
    const bool saved = Prefs::Save();
    Prefs::Close();
    if (!saved) throw std::runtime_error("the latest progress could not be saved in " + dataFolder);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    std::string dataFolder;
    qv::ServerChoice server;
    qv::WindowOptions window = {.title = "Quorvane"};
    qv::CommandLine commandLine("quorvane", qv::Device::AppVersion(),
                                "Collect heroes, build a squad of three, and fight turn-based battles.");
    commandLine.AddDataFolder("Keep the save here instead of in your data folder", dataFolder);
    qv::AddWindowSizeOption(commandLine, "The window's size", window.size);
    commandLine.AddFlag("--fullscreen", "Fill the screen", window.fullscreen);
    // The callback stores the value and answers false when it is empty.
    commandLine.AddOption("--server", "URL", "Play online against this server, now and at later starts",
                          [&](const std::string& value) { return !(server.url = value).empty(); });
    commandLine.AddFlag("--offline", "Play offline again, now and at later starts", server.offline);
    commandLine.SetFooter("The mouse taps and drags, the wheel scrolls, and Escape goes back.");
    // A status from Parse ends the program here, before any folder or window is touched.
    if (const std::optional<int> status = commandLine.Parse(argc, argv)) return *status;

    try {
        qv::Play(dataFolder, window, server);
    } catch (const std::exception& fault) {
        const int status = commandLine.Fail(fault.what());
        // A player who started the game from a launcher sees no terminal.
        qv::MessageBox::ShowError("Quorvane could not start", fault.what());
        return status;
    }
    return 0;
}
