/*
 * Finds baked tree files by name and has TreeReader turn them into nodes. Templates and scenes
 * each have a TreeFolder that lists its files on first use, parses a file when it is first
 * requested and keeps the result. Inspection builds the same way, but under a parent that is
 * inactive and already doomed. Scenes gets its builders from here through a hook set during static
 * initialisation.
 */
#include "engine/scene_file/templates.h"

#include <map>

#include "base/asset_files.h"
#include "base/collections.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/tree_reader.h"

namespace qv {
namespace {

std::string StemOf(std::string_view key) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so nothing is cut.
    // "Menus/Shop.json" and "Shop" both become "Shop".
    key.remove_prefix(key.find_last_of("/\\") + 1);
    return std::string(key.substr(0, key.rfind('.')));
}

// The files of one baked folder by name, each parsed when it is first asked for.
class TreeFolder {
public:
    explicit TreeFolder(std::string_view folder) {
        for (const std::string& path : AssetFiles::List(folder)) {
            if (!path.ends_with(".json")) continue;
            // Lookups ignore the folder part, so two files with one stem would be
            // indistinguishable even in different subfolders; the second one throws.
            const auto [entry, added] = _files.emplace(StemOf(path), TreeFile{path});
            if (!added) throw std::runtime_error(fmt::format("{} has the same name as {}", path, entry->second.source));
        }
    }

    const TreeFile* Find(std::string_view key) {
        TreeFile* file = Lookup(_files, StemOf(key));
        // Returns early both for an unknown name, as null, and for a file that an earlier call has
        // parsed.
        if (!file || file->tree.HasValue()) return file;
        std::string error;
        std::optional<Json> tree = Json::Parse(AssetFiles::Read(file->source).value_or(""), &error);
        if (!tree) throw std::runtime_error(fmt::format("{}: {}", file->source, error));
        file->tree = std::move(*tree);
        return file;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        names.reserve(_files.size());
        for (const auto& [name, file] : _files) names.push_back(name);
        return names;
    }

private:
    std::map<std::string, TreeFile> _files;
};

TreeFolder& TemplateFolder() {
    static TreeFolder& folder = *new TreeFolder("templates");
    return folder;
}

TreeFolder& SceneFolder() {
    static TreeFolder& folder = *new TreeFolder("scenes");
    return folder;
}

Node& BuildOne(const TreeFile& file, Node* parent) {
    // An array would describe several roots, while the callers hand out a single node.
    if (!file.tree.IsObject()) throw std::runtime_error(file.source + ": expected one node");
    return *TreeReader::Build(file, parent).front();
}

// A parent that is out of the tree from the start and goes at the end of the frame, so nothing below it ever runs.
Node& Workbench() {
    Node& node = Node::Create("Inspected");
    node.SetActive(false);
    node.Destroy();
    return node;
}

Scenes::Builder SceneBuilder(const std::string& name) {
    const TreeFile* file = SceneFolder().Find(name);
    if (!file) return {};
    // The captured pointer stays valid: the folder is not destroyed, and a std::map does not move
    // its elements.
    return [file] { TreeReader::Build(*file, nullptr); };
}

// The comma expression turns the call into an initialiser, so it runs at start-up without anyone
// calling into this code.
[[maybe_unused]] const bool kHooked = (Scenes::SetSource(&SceneBuilder), true);

}  // namespace

const TreeFile* FindTemplateFile(std::string_view key) { return TemplateFolder().Find(key); }

bool Templates::Exists(std::string_view key) { return FindTemplateFile(key) != nullptr; }

Node* Templates::Instantiate(std::string_view key, Node* parent) {
    const TreeFile* file = FindTemplateFile(key);
    return file ? &BuildOne(*file, parent) : nullptr;
}

bool Templates::Inspect(std::string_view key, const std::function<void(Node&)>& read) {
    // The copy hangs below a doomed parent, so `read` must not keep the node for later frames.
    Node* copy = Instantiate(key, &Workbench());
    if (copy) read(*copy);
    return copy != nullptr;
}

bool Templates::InspectScene(std::string_view name, const std::function<void(Node&)>& read) {
    const TreeFile* file = SceneFolder().Find(name);
    if (!file) return false;
    for (Node* root : TreeReader::Build(*file, &Workbench())) read(*root);
    return true;
}

Node& Templates::Build(const Json& tree, Node* parent, std::string_view source) {
    // The temporary TreeFile lives until BuildOne returns, by which time its fields have been
    // read.
    return BuildOne({std::string(source), tree}, parent);
}

std::vector<std::string> Templates::Names() { return TemplateFolder().Names(); }
std::vector<std::string> Templates::SceneNames() { return SceneFolder().Names(); }

}  // namespace qv
