/*
 * Gathers facts about the machine once, on first use, and routes the clipboard and links through a
 * single desktop switch. Until ConnectToDesktop is called, copied text stays in this process and
 * accepted links are only recorded. Nothing here turns the switch back off.
 */
#include "platform/device.h"

#include <SDL.h>
#include <sys/utsname.h>

#include "base/hash.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv {
namespace {

bool onDesktop = false;
std::string privateClipboard;
std::vector<std::string> recordedLinks;

DeviceFacts ReadFacts() {
    utsname system{};
    uname(&system);
    // Two letters are kept: "da_DK.UTF-8" gives "da", while an unset LANG or "C.UTF-8" gives "en".
    const char* locale = std::getenv("LANG");
    return {
        .appVersion = QV_VERSION,
        .buildGuid = Sha256Hex(fmt::format("{} {} {}", QV_VERSION, QV_DEV, __clang_version__)).substr(0, 32),
        .operatingSystem = fmt::format("{} {}", system.sysname, system.release),
        .model = "PC",
        .processor = system.machine,
        .language = locale && std::strlen(locale) >= 2 && locale[0] != 'C' ? std::string(locale, 2) : "en",
        .processorCount = SDL_GetCPUCount(),
        .memoryMb = SDL_GetSystemRAM(),
    };
}

}  // namespace

DeviceFacts& Device::Facts() {
    // Never deleted, so the facts stay usable while other statics are destroyed at exit.
    static DeviceFacts& facts = *new DeviceFacts(ReadFacts());
    return facts;
}

void Device::ConnectToDesktop() { onDesktop = true; }

std::string Clipboard::Text() {
    if (!onDesktop) return privateClipboard;
    const std::unique_ptr<char, void (*)(void*)> text(SDL_GetClipboardText(), SDL_free);
    return text ? text.get() : "";
}

void Clipboard::SetText(const std::string& text) {
    privateClipboard = text;
    if (onDesktop) SDL_SetClipboardText(text.c_str());
}

bool ShareSheet::Open(const std::string&, const std::string&, std::string& failure) {
    failure = "this platform has no share sheet";
    return false;
}

bool Links::Open(const std::string& url) {
    // Checked before the desktop switch, so a refused link is not recorded either.
    if (!StartsWithIgnoreCase(url, "https://") && !StartsWithIgnoreCase(url, "mailto:")) {
        Log::Warning("[Links] Refused a link that is neither https nor mailto.");
        return false;
    }
    if (onDesktop) return SDL_OpenURL(url.c_str()) == 0;
    recordedLinks.push_back(url);
    return true;
}

const std::vector<std::string>& Links::Recorded() { return recordedLinks; }

}  // namespace qv
