/*
 * Loads JSON definitions on first request and hands out plain pointers to them. A request takes
 * the lock, looks in the cache, checks the key against the names listed at start, then parses the
 * file through a reader for the wanted type. References inside a file come back through the same
 * path while the lock is held. Finished objects are owned by a list that nothing here empties,
 * which is what keeps the pointers valid.
 */
#include "base/data_assets.h"

#include <map>
#include <mutex>
#include <set>

#include "base/asset_files.h"
#include "base/log.h"

namespace qv {
namespace {

constexpr std::string_view kFolder = "data/";
constexpr std::string_view kExtension = ".json";

struct Loaded {
    const std::type_info* type;
    const void* definition;  // null for a file that could not be read, and while it is being read
};

// Any thread may load: one at a time, so that nobody meets a definition half read. A load reads the definitions that it
// refers to under the same lock, and only its own thread sees one that it is still reading.
struct State {
    // Recursive because a load locks again on its own thread, through Exists, KeepErased and the
    // loads of referenced definitions.
    std::recursive_mutex mutex;
    std::set<std::string, std::less<>> keys;
    std::map<std::string, Loaded, std::less<>> loaded;
    // Each pointer keeps the deleter of its real type, although the type is erased here.
    std::vector<std::shared_ptr<void>> kept;
};

State& Library() {
    static State& state = *[] {
        auto* fresh = new State;
        for (const std::string& file : AssetFiles::List(kFolder)) {
            if (!file.ends_with(kExtension)) continue;
            // Turns data/heroes/Diza.json into heroes/Diza by cutting five characters from each
            // end.
            fresh->keys.insert(file.substr(kFolder.size(), file.size() - kFolder.size() - kExtension.size()));
        }
        return fresh;
    }();
    return state;
}

}  // namespace

bool DataAssets::Exists(std::string_view key) {
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    return library.keys.contains(key);
}

std::vector<std::string> DataAssets::KeysIn(std::string_view folder) {
    // The closing slash keeps the folder "heroes" from matching keys such as heroes2/Diza. An
    // empty folder matches every key.
    const std::string prefix =
        folder.empty() || folder.ends_with('/') ? std::string(folder) : std::string(folder) + "/";
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    std::vector<std::string> keys;
    for (const std::string& key : library.keys) {
        if (key.starts_with(prefix)) keys.push_back(key);
    }
    return keys;
}

void DataAssets::HideFiles() {
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    library.keys.clear();
    // Drops only the cache entries; definitions already handed out stay alive in `kept`.
    library.loaded.clear();
}

const void* DataAssets::LoadErased(std::string_view key, const std::type_info& type, Reader read) {
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    // A failed load is cached as null too, so it is neither read nor logged again.
    if (const auto known = library.loaded.find(key); known != library.loaded.end()) {
        if (*known->second.type == type) return known->second.definition;
        Log::Error("[DataAssets] '{}' was asked for as two different kinds of definition.", key);
        return nullptr;
    }
    if (!Exists(key)) return nullptr;

    // Entered before reading, to end cycles: if A refers to B and B to A, the inner request for A
    // finds null, so B fails as a broken reference and then A does. The reference stays valid
    // while nested loads insert, since map nodes do not move.
    Loaded& entry = library.loaded[std::string(key)] = {&type, nullptr};
    const std::string file = fmt::format("{}{}{}", kFolder, key, kExtension);
    try {
        std::string error;
        const std::optional<Json> json = Json::Parse(AssetFiles::Read(file).value_or(""), &error);
        if (!json) throw JsonError(error);
        // The last part of heroes/Diza is Diza. Without a slash, rfind gives npos, which plus one
        // wraps to 0 and takes the whole key.
        entry.definition = KeepErased(read(*json, key.substr(key.rfind('/') + 1)));
    } catch (const JsonError& fault) {
        Log::Error("[DataAssets] {}: {}", file, fault.what());
    }
    return entry.definition;
}

const void* DataAssets::KeepErased(std::shared_ptr<void> definition) {
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    return library.kept.emplace_back(std::move(definition)).get();
}

void DataAssets::ProvideErased(std::string_view key, const std::type_info& type, const void* definition) {
    State& library = Library();
    const std::lock_guard lock(library.mutex);
    library.keys.emplace(key);
    // Replaces any cached entry, but pointers obtained earlier still lead to the old definition.
    library.loaded[std::string(key)] = {&type, definition};
}

}  // namespace qv
