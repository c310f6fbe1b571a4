#include "platform/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/collections.h"
#include "base/log.h"
#include "platform/data_folder.h"
#include "platform/prefs_file.h"
#include "platform/set_aside_mark.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Store {
    PrefsFile::Values saved;
    PrefsFile::Changes pending;
    std::optional<PrefsFile> file;
    std::optional<PrefsFile> copy;
    int lock = -1;
    std::string setAsideFile;
    std::string folder;
    // While a file set aside waits for the first save that tells the player of it.
    std::optional<SetAsideMark> mark;
    std::string copyPath;  // the second copy, which takes every save after the file
    // What a second copy that had to be made again still held: it may have kept what the file lost.
    PrefsFile::Values formerCopy;
    int generation = 0;  // of the latest save
    bool folderUsedBefore = false;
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
    // The lock outlives the game, so a folder that has one held a save before.
    TheStore().folderUsedBefore = fs::exists(folder + "/lock", error);
    TheStore().lock = error ? -1 : open((folder + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (TheStore().lock < 0) {
        return fmt::format("cannot write to the data folder {}: {}", folder,
                           error ? error.message() : std::strerror(errno));
    }
    if (flock(TheStore().lock, LOCK_EX | LOCK_NB) != 0) return "Quorvane is already running on " + folder;
    return "";
}

constexpr const char* kMainFile = "prefs.sqlite";
constexpr const char* kCopyFile = "prefs.copy.sqlite";
constexpr const char* kNoticeKey = "save_recovery_notice";
// Counts the saves, in the file and in its second copy alike, so that a file that lost its latest writes is found.
constexpr const char* kGenerationKey = "save_generation";

int TakeGeneration(PrefsFile::Values& values) {
    const auto found = values.find(kGenerationKey);
    if (found == values.end()) return 0;
    const int* generation = std::get_if<int>(&found->second);
    const int taken = generation ? *generation : 0;
    values.erase(found);
    return taken;
}

// A count that a damaged file set out of range starts again.
int NextGeneration(int generation) {
    return generation >= 0 && generation < std::numeric_limits<int>::max() ? generation + 1 : 1;
}

int GenerationOf(const std::string& copy) {
    if (!fs::exists(copy)) return 0;
    try {
        const PrefsFile second(copy, PrefsFile::Durability::Full, PrefsFile::Opening::Lazy);
        const std::optional<PrefsFile::Value> value = second.ReadValue(kGenerationKey);
        const int* generation = value ? std::get_if<int>(&*value) : nullptr;
        return generation ? *generation : 0;
    } catch (const PrefsFile::Error&) {
        return 0;
    }
}

// Values that fail their checksum are kept aside under a free key, as unreadable records are.
void KeepDamagedValues(const PrefsFile::Values& damaged) {
    for (const auto& [key, value] : damaged) {
        const std::string kept = FreeName(key, [](const std::string& name) { return Prefs::HasKey(name); });
        Log::Warning("[Prefs] The saved value of {} is damaged; it is kept as {}.", key, kept);
        TheStore().pending[kept] = value;
    }
}

// Answers the values that failed their checksums, which are kept aside.
PrefsFile::Values Load(const std::string& path) {
    PrefsFile::Contents contents = TheStore().file.emplace(path).Read();
    TheStore().generation = TakeGeneration(contents.values);
    TheStore().saved = std::move(contents.values);
    KeepDamagedValues(contents.damaged);
    return std::move(contents.damaged);
}

// A second copy of the same save holds sound values for those that are damaged here. The number repaired.
size_t RepairFromSecondCopy(const std::string& copy, const PrefsFile::Values& damaged) {
    if (damaged.empty() || !fs::exists(copy)) return 0;
    size_t repaired = 0;
    try {
        const PrefsFile second(copy);
        const std::optional<PrefsFile::Value> generation = second.ReadValue(kGenerationKey);
        if (!generation || *generation != PrefsFile::Value(TheStore().generation)) return 0;
        for (const auto& [key, value] : damaged) {
            if (std::optional<PrefsFile::Value> sound = second.ReadValue(key)) {
                TheStore().pending[key] = std::move(*sound);
                ++repaired;
            }
        }
    } catch (const PrefsFile::Error& fault) {
        Log::Warning("[Prefs] The second copy of the saved data could not be read: {}", fault.what());
    }
    return repaired;
}

// The note that the file is set aside is on the disk before the file moves.
void MarkSetAside(SetAsideMark::Why why, const std::string& kept) {
    Store& store = TheStore();
    store.mark = SetAsideMark{.why = why, .kept = fs::path(kept).filename()};
    if (!SetAsideMark::Write(store.folder, *store.mark)) {
        Log::Warning("[Prefs] Could not note that {} is set aside.", kept);
    }
}

void ClearSetAsideMark() {
    if (!TheStore().mark) return;
    SetAsideMark::Remove(TheStore().folder);
    TheStore().mark.reset();
}

std::string SetAsideDamagedFile(const std::string& path, const std::string& reason, SetAsideMark::Why why) {
    TheStore().file.reset();
    const std::string kept = FreeName(path, [](const std::string& name) { return fs::exists(name); });
    MarkSetAside(why, kept);
    fs::rename(path, kept);
    if (fs::exists(path + "-wal")) fs::rename(path + "-wal", kept + "-wal");
    Log::Warning("[Prefs] The saved data could not be read ({}); it is kept as {}.", reason, kept);
    TheStore().setAsideFile = kept;
    return kept;
}

// The second copy replaces the save when it is sound itself.
bool RestoreSecondCopy(const std::string& copy, const std::string& path) {
    if (!fs::exists(copy)) return false;
    try {
        PrefsFile(copy).CopyTo(path);
        return true;
    } catch (const PrefsFile::Error& fault) {
        Log::Warning("[Prefs] The second copy of the saved data could not be read either: {}", fault.what());
        return false;
    }
}

// A new save at `path` takes whatever records the file set aside as `kept` still holds.
std::string RecoverFromSetAside(const std::string& kept, const std::string& path) {
    PrefsFile::Values salvaged = PrefsFile::Salvage(kept);
    Load(path);
    TheStore().generation = TakeGeneration(salvaged);
    if (salvaged.empty()) return "Your save could not be read. It was set aside and a new game was started.";
    for (const auto& [key, value] : salvaged) TheStore().pending[key] = value;
    Log::Warning("[Prefs] {} values were recovered from the damaged file.", salvaged.size());
    return fmt::format("Your save was damaged. {} of its records were recovered, and the damaged file was kept.",
                       salvaged.size());
}

// What the player is told of the values that failed their checksums: that the second copy restored them, or that some
// could not be, and were kept aside. The feature whose record was lost may not notice, so the save tells.
std::string DamagedValuesNotice(size_t damaged, size_t repaired) {
    if (damaged == 0) return "";
    if (repaired == damaged) return "Part of your save was damaged, and it was restored from its second copy.";
    return "Part of your save was damaged and could not be recovered. The damaged records were kept.";
}

// What follows a file set aside as `kept`: the second copy restored in its place, or else a new save that takes what
// the kept file still holds. A file that is only behind its copy, when the copy cannot be restored, is taken back.
std::string AfterSetAside(SetAsideMark::Why why, const std::string& kept, const std::string& path,
                          const std::string& copy) {
    if (RestoreSecondCopy(copy, path)) {
        Load(path);
        return why == SetAsideMark::Why::Behind
                   ? "Your save had lost its latest progress, so its second copy was restored. The older file was kept."
                   : "Your save could not be read, so its second copy was restored. The damaged file was kept.";
    }
    if (why == SetAsideMark::Why::Damaged) return RecoverFromSetAside(kept, path);
    fs::rename(kept, path);
    TheStore().setAsideFile.clear();
    ClearSetAsideMark();
    return DamagedValuesNotice(Load(path).size(), 0);
}

// A launch killed after it set a file aside and before its first save told the player nothing, and kept nothing of
// what it recovered. Whatever it left in the file's place is not yet the player's: the work is done again from the
// kept file, which is as it was, and so is the second copy, which no save has written since.
std::optional<std::string> FinishSetAside(const std::string& folder, const std::string& path, const std::string& copy) {
    const std::optional<SetAsideMark> mark = SetAsideMark::Read(folder);
    const std::string kept = mark ? folder + "/" + mark->kept : "";
    // No note, or one left by a launch killed before the file moved or after the new file's first save.
    if (!mark || !fs::exists(kept) || (mark->generation && GenerationOf(path) > *mark->generation)) {
        SetAsideMark::Remove(folder);
        return std::nullopt;
    }
    Log::Warning("[Prefs] The launch that set the saved data aside as {} was cut short; it is finished now.", kept);
    std::error_code error;
    for (const char* part : {"", "-wal"}) fs::remove(path + part, error);
    TheStore().mark = SetAsideMark{.why = mark->why, .kept = mark->kept};
    TheStore().setAsideFile = kept;
    return AfterSetAside(mark->why, kept, path, copy);
}

// Opens the save, or whatever can be recovered of it, and says what happened to the player.
std::string LoadOrRecover(const std::string& folder) {
    const std::string path = folder + "/" + kMainFile;
    const std::string copy = folder + "/" + kCopyFile;
    if (std::optional<std::string> notice = FinishSetAside(folder, path, copy)) return std::move(*notice);
    if (!fs::exists(path) && RestoreSecondCopy(copy, path)) {
        Load(path);
        return "Your save file was missing, so its second copy was restored.";
    }
    // The next save would write the copy over from the new file.
    if (!fs::exists(path) && fs::exists(copy)) {
        const std::string kept =
            SetAsideDamagedFile(copy, "the save is missing and its second copy is damaged", SetAsideMark::Why::Damaged);
        return AfterSetAside(SetAsideMark::Why::Damaged, kept, path, copy);
    }
    if (!fs::exists(path) && TheStore().folderUsedBefore) {
        Load(path);
        return "Your save was not found in its folder, so a new game was started.";
    }
    try {
        const PrefsFile::Values damaged = Load(path);
        if (GenerationOf(copy) <= TheStore().generation) {
            return DamagedValuesNotice(damaged.size(), RepairFromSecondCopy(copy, damaged));
        }
        const std::string kept = SetAsideDamagedFile(path, "its latest saves are missing", SetAsideMark::Why::Behind);
        return AfterSetAside(SetAsideMark::Why::Behind, kept, path, copy);
    } catch (const PrefsFile::Error& fault) {
        if (!fault.corrupt) throw;
        const std::string kept = SetAsideDamagedFile(path, fault.what(), SetAsideMark::Why::Damaged);
        return AfterSetAside(SetAsideMark::Why::Damaged, kept, path, copy);
    }
}

// Once the new file is made, its count of saves tells the next launch whether its first save was made.
void NoteNewFileMade() {
    Store& store = TheStore();
    if (!store.mark) return;
    store.mark->generation = store.generation;
    if (!SetAsideMark::Write(store.folder, *store.mark)) Log::Warning("[Prefs] Could not note the new save's start.");
}

// The second copy as it stands, when it holds every save up to `generation` and is sound throughout.
std::optional<PrefsFile> InStepCopy(const std::string& copy, int generation) {
    try {
        PrefsFile second(copy, PrefsFile::Durability::Light);
        if (second.ReadValue(kGenerationKey) == PrefsFile::Value(generation)) return second;
        Log::Warning("[Prefs] The second copy of the saved data missed a save and is made again.");
    } catch (const PrefsFile::Error& fault) {
        Log::Warning("[Prefs] The second copy of the saved data is damaged and is made again: {}", fault.what());
    }
    return std::nullopt;
}

// The second copy takes every save after the file itself, so that a file lost or cut short costs nothing. When it
// missed a save or is damaged, it is made again whole from the file.
void KeepSecondCopy(const PrefsFile::Changes& changes, const PrefsFile::Prepared& stored) {
    Store& store = TheStore();
    // The copy stays as it was found until the player's notice is saved: a launch that finishes this one's work
    // decides from it again.
    if (!store.file || store.copyPath.empty() || store.mark) return;
    try {
        if (!store.copy && fs::exists(store.copyPath)) {
            store.copy = InStepCopy(store.copyPath, store.generation);
            if (!store.copy) store.formerCopy = PrefsFile::Salvage(store.copyPath);
        }
        if (store.copy) {
            if (!changes.empty()) store.copy->Commit(changes, stored);
            return;
        }
        store.file->CopyTo(store.copyPath);
        store.copy.emplace(store.copyPath, PrefsFile::Durability::Light, PrefsFile::Opening::Lazy);
    } catch (const PrefsFile::Error& fault) {
        store.copy.reset();
        Log::Warning("[Prefs] Could not keep the second copy of the save: {}", fault.what());
    }
}

}  // namespace

Prefs::OpenResult Prefs::Open(const std::string& folder) {
    Close();
    std::string error = LockFolder(folder);
    try {
        if (error.empty()) {
            TheStore().folder = folder;
            TheStore().copyPath = folder + "/" + kCopyFile;
            const std::string notice = LoadOrRecover(folder);
            NoteNewFileMade();
            if (!notice.empty()) SetRecoveryNotice(notice);
            if (!TheStore().pending.empty()) Save();
            KeepSecondCopy({}, {});
        }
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
    store.copy.reset();
    store.file.reset();
    store.saved.clear();
    store.pending.clear();
    store.setAsideFile.clear();
    store.folder.clear();
    store.mark.reset();
    store.copyPath.clear();
    store.formerCopy.clear();
    store.generation = 0;
    if (store.lock >= 0) close(std::exchange(store.lock, -1));
    DataFolder::Set("");
}

const std::string& Prefs::SetAsideFile() { return TheStore().setAsideFile; }

std::optional<std::string> Prefs::SecondCopyString(std::string_view key) {
    Store& store = TheStore();
    const PrefsFile::Value* saved = Lookup(store.saved, key);
    const auto differing = [&](const PrefsFile::Value* held) -> std::optional<std::string> {
        const std::string* text = held ? std::get_if<std::string>(held) : nullptr;
        if (!text || (saved && *saved == *held)) return std::nullopt;
        return *text;
    };
    std::optional<PrefsFile::Value> current;
    try {
        if (store.copy) current = store.copy->ReadValue(std::string(key));
    } catch (const PrefsFile::Error& fault) {
        Log::Warning("[Prefs] The second copy of the saved data could not be read: {}", fault.what());
    }
    if (std::optional<std::string> text = differing(current ? &*current : nullptr)) return text;
    return differing(Lookup(store.formerCopy, key));
}

std::string Prefs::RecoveryNotice() { return GetString(kNoticeKey); }

void Prefs::SetRecoveryNotice(std::string_view notice) {
    const std::string earlier = RecoveryNotice();
    if (earlier.find(notice) != std::string::npos) return;
    SetString(kNoticeKey, earlier.empty() ? std::string(notice) : earlier + " " + std::string(notice));
    Save();
}

void Prefs::RecoveryNoticeShown() {
    DeleteKey(kNoticeKey);
    Save();
}

int Prefs::GetInt(std::string_view key, int fallback) { return Get(key, fallback); }
float Prefs::GetFloat(std::string_view key, float fallback) { return Get(key, fallback); }
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Get(key, std::string(fallback));
}
bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }
const std::string* Prefs::FindString(std::string_view key) { return std::get_if<std::string>(Find(key)); }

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
void Prefs::PutString(std::string_view key, std::string value) { Change(key, std::move(value)); }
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
    PrefsFile::Prepared stored;
    try {
        if (store.fullDisk) throw PrefsFile::Error("database or disk is full", false);
        store.pending[kGenerationKey] = NextGeneration(store.generation);
        stored = PrefsFile::Prepare(store.pending);
        if (store.file) store.file->Commit(store.pending, stored);
    } catch (const PrefsFile::Error& fault) {
        store.pending.erase(kGenerationKey);
        Log::Warning("[Prefs] Could not save: {}", fault.what());
        store.saveFailed.Raise(fault.what());
        return false;
    }
    // The notice of a file set aside, and what was recovered of it, are saved.
    ClearSetAsideMark();
    KeepSecondCopy(store.pending, stored);
    store.pending.erase(kGenerationKey);
    store.generation = NextGeneration(store.generation);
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
