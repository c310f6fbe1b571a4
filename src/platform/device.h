// Facts about the machine and the build, and the small services of its shell: clipboard, links and vibration.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/enum.h"

namespace qv {

QV_ENUM(RuntimePlatform, LinuxPlayer, Android, IPhonePlayer);

// A size of 0 is unknown.
struct DeviceFacts {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string appVersion;
    std::string buildGuid;
    std::string operatingSystem;
    std::string model;
    std::string processor;
    std::string graphicsName;  // the renderer fills in these two
    std::string graphicsApi;
    std::string language;  // two letters, such as "da"
    int processorCount = 0;
    int memoryMb = 0;
    int graphicsMemoryMb = 0;
    bool networkReachable = true;
    std::optional<std::map<std::string, std::string>> systemSettings;  // Android's; no other system has them

    bool IsMobile() const { return platform != RuntimePlatform::LinuxPlayer; }
};

class Device {
public:
    // Tests may change them.
    static DeviceFacts& Facts();
    static const std::string& AppVersion() { return Facts().appVersion; }
    // Desktops do not vibrate.
    static void Vibrate() {}
    // Only the real window may reach the desktop; a script or a test must not open browsers or touch the clipboard.
    static void ConnectToDesktop();
};

class Clipboard {
public:
    static std::string Text();
    static void SetText(const std::string& text);
};

// The system's sheet for sending a text to another app. Desktops have none.
class ShareSheet {
public:
    // False, with the reason, when no sheet could be opened.
    static bool Open(const std::string& text, const std::string& title, std::string& failure);
};

class Links {
public:
    // Only https: and mailto: links are opened. False when nothing was.
    static bool Open(const std::string& url);
    // What was opened while not connected to the desktop.
    static const std::vector<std::string>& Recorded();
};

}  // namespace qv
