/*
 * Looks texts up by key in a table that is loaded once, in the language held by a variable that
 * all the functions here share. Get runs Init first and Format builds on Get, so their callers
 * need no preparation. SetLanguage stores the choice and then raises the event on which labels
 * fetch their texts again.
 */
#include "ui/common/localization_manager.h"

#include <array>
#include <map>

#include "base/collections.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "platform/device.h"
#include "platform/prefs.h"

namespace qv::LocalizationManager {
namespace {

// A row holds one text for each AppLanguage.
using Table = std::map<std::string, std::array<std::string, 2>, std::less<>>;

const Table* table = nullptr;
bool initialized = false;
AppLanguage current = AppLanguage::English;

}  // namespace

void Init() {
    // The flag is set before the load, so a table that could not be loaded is not tried again; Get
    // then answers with the keys.
    if (std::exchange(initialized, true)) return;
    table = DataAssets::Load<Table>("Localization/Texts");
    const int stored = Prefs::GetInt(PREF_KEY, -1);
    // Only 0 and 1 are taken over, because the number later indexes a row of two texts. Anything
    // else leaves the choice to the device's language.
    if (stored == 0 || stored == 1) {
        current = static_cast<AppLanguage>(stored);
    } else if (Device::Facts().language == "da") {
        current = AppLanguage::Danish;
    }
}

std::string Get(std::string_view key) {
    Init();
    const auto* row = table ? Lookup(*table, key) : nullptr;
    // A text missing in the current language falls back to the first of the row, the English one.
    return row ? OrElse((*row)[static_cast<size_t>(current)], row->front()) : std::string(key);
}

// In one pass, so that a placeholder inside an argument (a player's name, say) stays as it is.
std::string Format(std::string_view key, const std::vector<std::string>& arguments) {
    const std::string pattern = Get(key);
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder has exactly one digit, so "{10}" is copied as it stands.
        const bool braced = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}';
        const int index = braced ? pattern[i + 1] - '0' : -1;
        // With one argument "5h", "In {0}" becomes "In 5h": the skip of 2 and the loop's own step
        // pass the three characters. "{1}" has no argument then and stays visible.
        if (index >= 0 && index < Count(arguments)) {
            text += arguments[index];
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

AppLanguage Current() { return current; }

void SetLanguage(AppLanguage language) {
    Init();
    if (language == current) return;
    // Changed before the event is raised, so that subscribers calling Get already read the new
    // language.
    current = language;
    Prefs::SetInt(PREF_KEY, static_cast<int>(language));
    Prefs::Save();
    OnLanguageChanged().Raise();
}

AppLanguage NextLanguage() {
    Init();
    return current == AppLanguage::English ? AppLanguage::Danish : AppLanguage::English;
}

std::string DisplayName(AppLanguage language) { return language == AppLanguage::Danish ? "Dansk" : "English"; }

Event<>& OnLanguageChanged() {
    // Created on first use, so a subscriber does not depend on the order in which globals are set
    // up.
    static Event<> event;
    return event;
}

}  // namespace qv::LocalizationManager
