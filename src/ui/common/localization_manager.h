// The texts that exist in English and Danish, by key, and the player's choice of language. The table is
// assets/data/Localization/Texts.json.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/enum.h"
#include "base/event.h"

namespace qv {

QV_ENUM(AppLanguage, English, Danish);

namespace LocalizationManager {

inline constexpr const char* PREF_KEY = "app_language";

// Reads the table and the stored language, once. Get, SetLanguage and NextLanguage call it themselves.
void Init();

// An unknown key gives the key itself.
std::string Get(std::string_view key);
// With "{0}", "{1}"... filled in:  Format("event_hub.resets_in", {countdown})
std::string Format(std::string_view key, const std::vector<std::string>& arguments);

AppLanguage Current();
void SetLanguage(AppLanguage language);
AppLanguage NextLanguage();
std::string DisplayName(AppLanguage language);
Event<>& OnLanguageChanged();

}  // namespace LocalizationManager
}  // namespace qv
