// Records kept as JSON in the preference store.
#pragma once

#include <optional>
#include <string>

#include "base/record.h"
#include "platform/prefs.h"

namespace qv {

// Nothing when there is no such key or its value cannot be read. Such a value (an empty text or a number too) is set
// aside, and `error` says what is wrong.
template <class T>
std::optional<T> LoadStoredRecord(std::string_view key, std::string* error = nullptr) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    std::optional<T> record = FromJsonText<T>(Prefs::GetString(key), error);
    if (!record) Prefs::SetAside(key);
    return record;
}

// False when it did not reach the disk.
template <class T>
bool SaveStoredRecord(std::string_view key, const T& record) {
    Prefs::SetString(key, ToJsonText(record));
    return Prefs::Save();
}

}  // namespace qv
