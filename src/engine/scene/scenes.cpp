/*
 * Holds the current scene and at most one waiting load, and searches the loaded tree. LoadAsync
 * finds a builder and stores it; ActivatePending later swaps the trees in a fixed order: destroy
 * the old roots, flush them, raise Unloaded, build, raise Loaded. Searches walk down from the
 * World's roots.
 */
#include "engine/scene/scenes.h"

#include <map>

#include "base/collections.h"
#include "base/log.h"
#include "engine/scene/world.h"

namespace qv {
namespace {

struct State {
    Scenes::Source source;
    std::map<std::string, Scenes::Builder> registered;
    Scene active;
    std::shared_ptr<SceneLoad> pending;
    Scenes::Builder pendingBuilder;
    Event<Scene> loaded;
    Event<Scene> unloaded;
};

State& TheScenes() {
    static State& state = *new State;
    return state;
}

Scenes::Builder BuilderOf(const std::string& name) {
    const State& scenes = TheScenes();
    if (const Scenes::Builder* builder = Lookup(scenes.registered, name)) return *builder;
    // An exception in the source leaves this empty, so the name counts as unknown.
    Scenes::Builder builder;
    if (scenes.source) RunGuarded([&] { builder = scenes.source(name); });
    return builder;
}

Node* FindBelow(const std::vector<Node*>& nodes, std::string_view path, Inactive inactive) {
    const size_t slash = path.find('/');
    for (Node* node : nodes) {
        // The node's own flag is enough, as the walk gets here only through active parents.
        if (inactive == Inactive::Skip && !node->IsActive()) continue;
        if (node->Name() == path) return node;
        if (slash != std::string_view::npos && node->Name() == path.substr(0, slash)) {
            Node* found = node->Find(path.substr(slash + 1));
            // Node::Find also returns inactive nodes, so the match is checked here.
            if (found && (inactive == Inactive::Include || found->IsActiveInHierarchy())) return found;
        }
        if (Node* found = FindBelow(node->ChildList(), path, inactive)) return found;
    }
    return nullptr;
}

}  // namespace

void Scenes::SetSource(Source source) { TheScenes().source = std::move(source); }
void Scenes::Register(std::string name, Builder builder) { TheScenes().registered[name] = std::move(builder); }
bool Scenes::Exists(const std::string& name) { return BuilderOf(name) != nullptr; }
const Scene& Scenes::Active() { return TheScenes().active; }
Event<Scene>& Scenes::Loaded() { return TheScenes().loaded; }
Event<Scene>& Scenes::Unloaded() { return TheScenes().unloaded; }
std::vector<Node*> Scenes::Roots() { return World::Get().roots; }

bool Scenes::Load(const std::string& name) { return LoadAsync(name) != nullptr; }

std::shared_ptr<SceneLoad> Scenes::LoadAsync(const std::string& name) {
    Builder builder = BuilderOf(name);
    if (!builder) {
        Log::Warning("[Scenes] Scene '{}' could not be loaded.", name);
        return nullptr;
    }
    State& scenes = TheScenes();
    // A replaced load is reported as done although its scene is never built, so code that polls it
    // does not wait forever.
    if (scenes.pending) *scenes.pending = {.name = scenes.pending->name, .isDone = true, .progress = 1};
    scenes.pendingBuilder = std::move(builder);
    return scenes.pending = std::make_shared<SceneLoad>(SceneLoad{.name = name});
}

void Scenes::ActivatePending() {
    State& scenes = TheScenes();
    if (!scenes.pending) return;
    scenes.pending->progress = 0.9f;
    if (!scenes.pending->allowActivation) return;
    // Taken out before any callback runs: a Load called from OnDestroy, the builder or a listener
    // then queues a new load instead of being cleared here.
    const std::shared_ptr<SceneLoad> load = std::exchange(scenes.pending, nullptr);
    const Builder build = std::exchange(scenes.pendingBuilder, nullptr);

    for (Node* root : Roots()) {
        if (!root->IsKeptAcrossScenes()) root->Destroy();
    }
    // Runs the old scene's OnDisable and OnDestroy before the builder makes anything new.
    World::Get().Flush();
    // Ids start at 1 with the first load, so a previous id of 0 means there was no scene to
    // unload.
    const Scene previous = std::exchange(scenes.active, {load->name, scenes.active.id + 1});
    if (previous.id != 0) scenes.unloaded.Raise(previous);
    {
        // The inner block ends the hold, which lets OnCreate and OnEnable run, before the load is
        // marked done and Loaded is raised.
        const CreationHold hold;
        RunGuarded(build);
    }
    load->progress = 1;
    load->isDone = true;
    scenes.loaded.Raise(scenes.active);
}

Node* Scenes::Find(std::string_view path, Inactive inactive) { return FindBelow(World::Get().roots, path, inactive); }

void* Scenes::FindFirst(Node::Caster cast, Inactive inactive) {
    for (const Node* root : World::Get().roots) {
        if (void* found = root->FindComponentBelow(cast, inactive)) return found;
    }
    return nullptr;
}

std::vector<void*> Scenes::FindAll(Node::Caster cast, Inactive inactive) {
    std::vector<void*> found;
    for (const Node* root : World::Get().roots) root->CollectComponents(cast, inactive, found);
    return found;
}

}  // namespace qv
