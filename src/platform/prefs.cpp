#include "platform/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/collections.h"
#include "base/log.h"
#include "platform/data_folder.h"
#include "platform/prefs_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Store {
    PrefsFile::Values saved;
    PrefsFile::Changes pending;
    std::optional<PrefsFile> file;
    int lock = -1;
    std::string setAsideFile;
    int openBatches = 0;
    bool saveOwed = false;
    bool fullDisk = false;
    Event<std::string> saveFailed;
};

Store& TheStore() {
    static Store& store = *new Store;
    return store;
}

const PrefsFile::Value* Find(std::string_view key) {
    if (const auto* change = Lookup(TheStore().pending, key)) return *change ? &**change : nullptr;
    return Lookup(TheStore().saved, key);
}

template <class T>
T Get(std::string_view key, T fallback) {
    const T* value = std::get_if<T>(Find(key));
    return value ? *value : fallback;
}

void Change(std::string_view key, std::optional<PrefsFile::Value> value) {
    const PrefsFile::Value* saved = Lookup(TheStore().saved, key);
    if (saved ? value == *saved : !value) {
        TheStore().pending.erase(std::string(key));
    } else {
        TheStore().pending[std::string(key)] = std::move(value);
    }
}

template <class IsTaken>
std::string FreeName(const std::string& original, IsTaken isTaken) {
    std::string name = original + ".unreadable";
    for (int number = 2; isTaken(name); ++number) name = fmt::format("{}.unreadable{}", original, number);
    return name;
}

// Empty when the folder is now ours. The system releases the lock however the process ends.
std::string LockFolder(const std::string& folder) {
    std::error_code error;
    if (fs::create_directories(folder, error)) fs::permissions(folder, fs::perms::owner_all, error);
    TheStore().lock = error ? -1 : open((folder + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (TheStore().lock < 0) {
        return fmt::format("cannot write to the data folder {}: {}", folder,
                           error ? error.message() : std::strerror(errno));
    }
    if (flock(TheStore().lock, LOCK_EX | LOCK_NB) != 0) return "Quorvane is already running on " + folder;
    return "";
}

void Load(const std::string& path) { TheStore().saved = TheStore().file.emplace(path).ReadAll(); }

void LoadOrSetAside(const std::string& path) {
    try {
        Load(path);
    } catch (const PrefsFile::Error& fault) {
        if (!fault.corrupt) throw;
        TheStore().file.reset();
        const std::string kept = FreeName(path, [](const std::string& name) { return fs::exists(name); });
        fs::rename(path, kept);
        if (fs::exists(path + "-wal")) fs::rename(path + "-wal", kept + "-wal");
        Log::Warning("[Prefs] The saved data could not be read ({}); it is kept as {}.", fault.what(), kept);
        TheStore().setAsideFile = kept;
        Load(path);
    }
}

}  // namespace

Prefs::OpenResult Prefs::Open(const std::string& folder) {
    Close();
    std::string error = LockFolder(folder);
    try {
        if (error.empty()) LoadOrSetAside(folder + "/prefs.sqlite");
    } catch (const std::runtime_error& fault) {
        error = fmt::format("cannot open the saved data in {}: {}", folder, fault.what());
    }
    if (!error.empty()) {
        Close();
        return {.error = error};
    }
    DataFolder::Set(folder);
    return {.ok = true};
}

void Prefs::Close() {
    Store& store = TheStore();
    store.file.reset();
    store.saved.clear();
    store.pending.clear();
    store.setAsideFile.clear();
    if (store.lock >= 0) close(std::exchange(store.lock, -1));
    DataFolder::Set("");
}

const std::string& Prefs::SetAsideFile() { return TheStore().setAsideFile; }

int Prefs::GetInt(std::string_view key, int fallback) { return Get(key, fallback); }
float Prefs::GetFloat(std::string_view key, float fallback) { return Get(key, fallback); }
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Get(key, std::string(fallback));
}
bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

std::vector<std::string> Prefs::Keys() {
    std::vector<std::string> keys;
    for (const auto& entry : TheStore().saved) {
        if (!TheStore().pending.contains(entry.first)) keys.push_back(entry.first);
    }
    for (const auto& [key, value] : TheStore().pending) {
        if (value) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void Prefs::SetInt(std::string_view key, int value) { Change(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Change(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Change(key, std::string(value)); }
void Prefs::DeleteKey(std::string_view key) { Change(key, std::nullopt); }

void Prefs::DeleteAll() {
    for (const std::string& key : Keys()) DeleteKey(key);
}

std::string Prefs::SetAside(std::string_view key) {
    const PrefsFile::Value* value = Find(key);
    if (!value) return "";
    const std::string kept = FreeName(std::string(key), HasKey);
    Change(kept, *value);
    DeleteKey(key);
    return kept;
}

void Prefs::DeleteSetAside(std::string_view keyPrefix) {
    constexpr std::string_view kMark = ".unreadable";
    for (const std::string& key : Keys()) {
        const size_t mark = key.rfind(kMark);
        if (mark == std::string::npos || mark < keyPrefix.size() || !key.starts_with(keyPrefix)) continue;
        const std::string_view number = std::string_view(key).substr(mark + kMark.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) DeleteKey(key);
    }
}

bool Prefs::Save() {
    Store& store = TheStore();
    store.saveOwed = store.openBatches > 0;
    if (store.saveOwed || store.pending.empty()) return true;
    try {
        if (store.fullDisk) throw PrefsFile::Error("database or disk is full", false);
        if (store.file) store.file->Commit(store.pending);
    } catch (const PrefsFile::Error& fault) {
        Log::Warning("[Prefs] Could not save: {}", fault.what());
        store.saveFailed.Raise(fault.what());
        return false;
    }
    for (auto& [key, value] : std::exchange(store.pending, {})) {
        if (value) {
            store.saved[key] = std::move(*value);
        } else {
            store.saved.erase(key);
        }
    }
    return true;
}

Prefs::Batch::Batch() { ++TheStore().openBatches; }

Prefs::Batch::~Batch() {
    if (--TheStore().openBatches == 0 && TheStore().saveOwed) Save();
}

Event<std::string>& Prefs::SaveFailed() { return TheStore().saveFailed; }
void Prefs::SimulateFullDisk(bool full) { TheStore().fullDisk = full; }
void Prefs::DiscardUnsaved() { TheStore().pending.clear(); }

}  // namespace qv
