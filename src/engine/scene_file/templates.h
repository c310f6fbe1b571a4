// Trees laid out ahead of time, in assets/templates/ and assets/scenes/ (ARCHITECTURE.md has the format), and copies
// of live ones. A key finds its file by its last segment, less any extension, in whichever subfolder that lies:
// "UI/Prefabs/TopBar.prefab" is TopBar.json. The new components start once all their fields are set.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "engine/scene/node.h"

namespace qv {

class Templates {
public:
    static bool Exists(std::string_view key);
    // The last child of `parent`, or a root for none. Null when there is no such file. A faulty file throws, naming
    // itself, and leaves nothing behind.
    static Node* Instantiate(std::string_view key, Node* parent = nullptr);
    // Lends a copy whose components never start, for taking sprites or sizes from it. False when there is no such file.
    static bool Inspect(std::string_view key, const std::function<void(Node&)>& read);
    // The same for each root of a scene file.
    static bool InspectScene(std::string_view name, const std::function<void(Node&)>& read);
    // Builds one node in the files' format; `source` names it in errors.
    static Node& Build(const Json& tree, Node* parent, std::string_view source);

    // Copies the nodes and the listed fields of their registered components; other components and run-time handlers
    // are left out. References into the subtree point into the copy.
    static Node& Clone(const Node& original, Node* parent);

    static std::vector<std::string> Names();
    static std::vector<std::string> SceneNames();
};

}  // namespace qv
