// The scene layer's own bookkeeping: the roots, the components that get frame callbacks, and what waits to be
// destroyed. Only engine/scene includes this.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/node.h"

namespace qv {

class World {
public:
    static World& Get();

    std::vector<Node*> roots;

    // Runs whichever of OnCreate, OnEnable and OnDisable the component's state calls for.
    void SyncState(Component& component);
    void Hold() { ++_holds; }
    void Release();

    void Doom(Node& node);
    void Doom(Component& component);
    // Runs a doomed subtree's last callbacks and ends its lifetimes. Its memory stays until Flush.
    void Finalize(Node& node);
    // Call only between callbacks: it frees memory.
    void Flush();

    void RunFirstFrames();
    void RunUpdates();
    void RunLateUpdates();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();

private:
    void Retire(Component& component);
    void Bury(Component& component);
    void Bury(Node& node);
    std::vector<Component*> CreatedComponents() const;

    int _holds = 0;
    std::vector<Ref<Component>> _held;
    std::vector<Ref<Component>> _unstarted;
    std::vector<Component*> _updating;
    std::vector<Node*> _doomedNodes;
    std::vector<std::shared_ptr<Component>> _doomedComponents;
    std::vector<Node*> _deadNodes;
};

}  // namespace qv
