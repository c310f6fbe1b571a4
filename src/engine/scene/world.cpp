/*
 * Drives components through their lifecycle and disposes of them and their nodes in stages.
 * SyncState compares a component's flags with its node's and runs the callbacks that are due. Doom
 * marks and unlists, Retire runs the last callbacks, Bury ends the lifetime, and Flush repeats
 * this until nothing is waiting and then frees the memory. A newly enabled component waits in
 * _unstarted until RunFirstFrames moves it to _updating, the list that both update passes walk.
 */
#include "engine/scene/world.h"

#include "base/log.h"

namespace qv {

World& World::Get() {
    static World& world = *new World;
    return world;
}

void World::SyncState(Component& component) {
    const auto isActive = [&] { return component._node && component._node->_activeInHierarchy; };
    // Only a start is held back; a stop goes through at once. An entry may be listed twice or
    // switched off again meanwhile, since Release syncs it against the flags of that moment.
    if (_holds > 0 && isActive() && !component._running) {
        _held.emplace_back(component);
        return;
    }
    if (!component._created && isActive() && !component._doomed) {
        // Set before the callback, so a nested sync from inside OnCreate does not call it again.
        component._created = true;
        RunGuarded([&] { component.OnCreate(); });
    }
    // Worked out after OnCreate, which may have disabled the component or its node; OnEnable is
    // then left out.
    const bool shouldRun = isActive() && component._enabled && component._created;
    if (shouldRun && !component._running && !component._doomed) {
        component._running = true;
        if (!component._started) _unstarted.emplace_back(component);
        RunGuarded([&] { component.OnEnable(); });
    } else if (!shouldRun && component._running) {
        component._running = false;
        RunGuarded([&] { component.OnDisable(); });
    }
    if (!isActive()) component.StopAllRoutines();
}

void World::Release() {
    if (--_holds > 0) return;
    for (const Ref<Component>& component : std::exchange(_held, {})) {
        if (component) SyncState(*component);
    }
}

void World::Doom(Node& node) {
    std::vector<Node*> subtree = node.Descendants();
    subtree.push_back(&node);
    for (Node* member : subtree) {
        member->_doomed = true;
        for (Component* component : member->_components) component->_doomed = true;
    }
    // The flags are set before Unlink notifies the listener. Children stay linked below the node,
    // so Finalize can still reach them.
    node.Unlink();
    _doomedNodes.push_back(&node);
}

void World::Doom(Component& component) {
    component._doomed = true;
    std::erase(component._node->_components, &component);
    component._node->Notify(NodeChange::Components);
    _doomedComponents.push_back(component.shared_from_this());
}

void World::Retire(Component& component) {
    if (std::exchange(component._running, false)) RunGuarded([&] { component.OnDisable(); });
    if (std::exchange(component._created, false)) RunGuarded([&] { component.OnDestroy(); });
    component.StopAllRoutines();
}

void World::Bury(Component& component) {
    component.StopAllRoutines();
    component.EndLifetime();
    component._node = nullptr;
}

void World::Bury(Node& node) {
    // A child of a doomed node can have been finished by DestroyNow while still linked; without
    // this test it would be deleted twice.
    if (!node.IsAlive()) return;
    for (const auto& component : std::vector(node._owned)) Bury(*component);
    node.EndLifetime();
    _deadNodes.push_back(&node);
}

// All callbacks of the subtree run before any of it dies, so a component may still use its children in OnDestroy.
void World::Finalize(Node& node) {
    if (std::exchange(node._finalized, true)) return;
    std::vector<Node*> subtree = node.Descendants();
    subtree.insert(subtree.begin(), &node);
    for (const Node* member : subtree) {
        for (const auto& component : std::vector(member->_owned)) Retire(*component);
    }
    Bury(node);
    // Listed again, since OnDestroy may have added children that also have to be buried.
    for (Node* member : node.Descendants()) Bury(*member);
}

void World::Flush() {
    // Keeps these components allocated until the function returns, because the sweep of _updating
    // below still reads them through raw pointers. Nodes are deleted after that sweep for the same
    // reason: they own their components.
    std::vector<std::shared_ptr<Component>> deadComponents;
    while (!_doomedComponents.empty() || !_doomedNodes.empty()) {
        for (auto& component : std::exchange(_doomedComponents, {})) {
            Retire(*component);
            if (component->_node) std::erase(component->_node->_owned, component);
            Bury(*component);
            deadComponents.push_back(std::move(component));
        }
        for (Node* node : std::exchange(_doomedNodes, {})) Finalize(*node);
    }
    std::erase_if(_updating, [](const Component* component) {
        return !component->IsAlive() || (!component->_updates && !component->_lateUpdates);
    });
    for (Node* node : std::exchange(_deadNodes, {})) delete node;
}

void World::RunFirstFrames() {
    // OnFirstFrame may enable further components; looping gives them theirs in the same call.
    while (!_unstarted.empty()) {
        for (const Ref<Component>& component : std::exchange(_unstarted, {})) {
            // A component switched off before its first frame is dropped here; enabling it later
            // lists it again, as _started is still false.
            if (!component || !component->_running || component->_doomed || component->_started) continue;
            component->_started = true;
            _updating.push_back(component.Get());
            RunGuarded([&] { component->OnFirstFrame(); });
        }
    }
}

void World::RunUpdates() {
    for (size_t i = 0; i < _updating.size(); ++i) {
        Component& component = *_updating[i];
        if (component._updates && component._running && !component._doomed) RunGuarded([&] { component.Update(); });
    }
}

void World::RunLateUpdates() {
    for (size_t i = 0; i < _updating.size(); ++i) {
        Component& component = *_updating[i];
        if (component._lateUpdates && component._running && !component._doomed) {
            RunGuarded([&] { component.LateUpdate(); });
        }
    }
}

// A snapshot, so the broadcasts' callbacks may change the tree. A component destroyed by an
// earlier callback stays allocated until Flush and is skipped by its _doomed flag.
std::vector<Component*> World::CreatedComponents() const {
    std::vector<void*> found;
    for (const Node* root : roots) root->CollectComponents(&Node::CastTo<Component>, Inactive::Skip, found);
    std::vector<Component*> components = Node::CastAll<Component>(found);
    std::erase_if(components, [](const Component* component) { return !component->_created; });
    return components;
}

void World::BroadcastPause(bool paused) {
    for (Component* component : CreatedComponents()) {
        if (!component->_doomed) RunGuarded([&] { component->OnApplicationPause(paused); });
    }
}

void World::BroadcastFocus(bool focused) {
    for (Component* component : CreatedComponents()) {
        if (!component->_doomed) RunGuarded([&] { component->OnApplicationFocus(focused); });
    }
}

void World::BroadcastQuit() {
    for (Component* component : CreatedComponents()) {
        if (!component->_doomed) RunGuarded([&] { component->OnApplicationQuit(); });
    }
}

}  // namespace qv
