// Turns the JSON of a scene or template into nodes. All nodes and components are made first and their fields read
// afterwards, so that a reference may point forwards. Only engine/scene_file uses it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/scene_file/component_type.h"

namespace qv {

struct TreeFile {
    std::string source;
    Json tree;
};

// Null when there is no such template. Throws for one that is not JSON.
const TreeFile* FindTemplateFile(std::string_view key);

class TreeReader {
public:
    // The file holds one node or a list of them. On a fault nothing is left behind, and the exception names the file.
    static std::vector<Node*> Build(const TreeFile& file, Node* parent);

    // What the references of one file can see.
    struct Scope {
        std::string source;
        std::vector<Node*> roots;
        int depth = 0;
    };

private:
    struct PendingFields {
        Component* component;
        const ComponentType* type;
        Json fields;
        const Scope* scope;
    };

    void Describe(Node& node, const Json& description, const Scope& scope);
    void Include(Node& node, const std::string& key, const Scope& outer);
    void ApplyKey(Node& node, const std::string& key, const Json& value, const Scope& scope);
    void AddComponent(Node& node, std::string_view key, const Json& value, const Scope& scope);
    void AddScroll(Node& node, Json options, const Scope& scope);
    static void ReadFields(const PendingFields& pending);

    std::deque<Scope> _scopes;
    std::vector<PendingFields> _pending;
};

}  // namespace qv
