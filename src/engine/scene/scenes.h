// Loading scenes by name, and searching everything that is loaded. One scene is current at a time; a load destroys
// every root that is not kept across scenes, builds the new tree, and raises the notices, all at the start of a frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/node.h"

namespace qv {

// One loading of one scene: loading the same name again gives another id.
struct Scene {
    std::string name;
    int id = 0;
    bool operator==(const Scene&) const = default;
};

// A load in progress. While `allowActivation` is false it stays ready and the old scene runs on.
struct SceneLoad {
    std::string name;
    bool allowActivation = true;
    bool isDone = false;
    float progress = 0;  // 0.9 when ready, 1 when done
};

class Scenes {
public:
    // Creates a scene's roots. Their components start once it has returned.
    using Builder = std::function<void()>;
    // Gives the builder of a name, or none for an unknown one. Throws for a scene that cannot be read.
    using Source = std::function<Builder(const std::string& name)>;

    static void SetSource(Source source);
    // A scene built in code; it is tried before the source.
    static void Register(std::string name, Builder builder);
    static bool Exists(const std::string& name);

    // An unknown scene is logged and the current one stays: false, or null. A later load replaces a waiting one.
    static bool Load(const std::string& name);
    static std::shared_ptr<SceneLoad> LoadAsync(const std::string& name);

    static const Scene& Active();
    static const std::string& ActiveName() { return Active().name; }
    // After the new scene's OnCreate and OnEnable, before its OnFirstFrame.
    static Event<Scene>& Loaded();
    static Event<Scene>& Unloaded();

    // Every root, kept ones included. A copy.
    static std::vector<Node*> Roots();
    // A node at any depth by its name, or by the end of its path ("Canvas/TopBar").
    static Node* Find(std::string_view path, Inactive inactive = Inactive::Skip);

    template <class T>
    static T* FindComponent(Inactive inactive = Inactive::Skip) {
        return static_cast<T*>(FindFirst(&Node::CastTo<T>, inactive));
    }
    template <class T>
    static std::vector<T*> FindComponents(Inactive inactive = Inactive::Skip) {
        return Node::CastAll<T>(FindAll(&Node::CastTo<T>, inactive));
    }

    // For the frame step.
    static void ActivatePending();

private:
    static void* FindFirst(Node::Caster cast, Inactive inactive);
    static std::vector<void*> FindAll(Node::Caster cast, Inactive inactive);
};

}  // namespace qv
