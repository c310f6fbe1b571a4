// Texts by key in the current language.
#pragma once

#include <string>

namespace qv {

namespace LocalizationManager {

std::string Get(std::string_view key);

}  // namespace LocalizationManager
}  // namespace qv
