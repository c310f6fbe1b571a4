// Records kept as JSON in the preference store.
#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "platform/prefs.h"

namespace qv {

// Nothing when the key is empty or its text cannot be read. Such a text is set aside, and `error` says what is wrong.
template <class T>
std::optional<T> LoadStoredRecord(const std::string& key, std::string* error = nullptr) {
    const std::string text = Prefs::GetString(key);
    if (text.empty()) return std::nullopt;
    std::optional<T> record = FromJsonText<T>(text, error);
    if (!record) Prefs::SetAside(key);
    return record;
}

// False when it did not reach the disk.
template <class T>
bool SaveStoredRecord(const std::string& key, const T& record) {
    Prefs::SetString(key, ToJsonText(record));
    return Prefs::Save();
}

}  // namespace qv
