/*
 * Lends out nodes and keeps returned ones for reuse, hidden under a holder that survives scene
 * changes. Rent takes the newest idle node or creates one, and Return destroys a node when the
 * pool is full. Prewarm fills the pool ahead of need.
 */
#include "battle/presentation/node_pool.h"

#include "engine/scene/scenes.h"

namespace qv {
namespace {

int totalCreated = 0;

}  // namespace

NodePool::NodePool(std::string holderName, int capacity, Factory create)
    : _holderName(std::move(holderName)), _capacity(capacity), _create(std::move(create)) {}

int NodePool::TotalCreated() { return totalCreated; }

Widget NodePool::Holder() {
    if (!_holder) _holder = Scenes::Find(_holderName, Inactive::Include);
    if (!_holder) {
        _holder = Widget(Node::Create(_holderName)).Hidden();
        _holder->KeepAcrossScenes();
    }
    return _holder;
}

Widget NodePool::Create() {
    ++totalCreated;
    return _create(Holder());
}

Widget NodePool::Rent(const Widget& parent) {
    Widget node;
    // Idle nodes may have been destroyed meanwhile, so dead entries are dropped until a live one
    // turns up.
    while (!node && !_idle.empty()) {
        node = _idle.back();
        _idle.pop_back();
    }
    if (!node) node = Create();
    node->SetParent(parent.Get());
    return node.Scale(1).Rotation(0).Active(true);
}

void NodePool::Return(const Widget& node) {
    if (!node || node->IsBeingDestroyed()) return;
    if (IdleCount() >= _capacity) return node.Destroy();
    node->SetParent(Holder().Get());
    _idle.push_back(node);
}

Routine NodePool::Prewarm(int count, int perFrame) { return Fill(this, count, perFrame); }

Routine NodePool::Fill(NodePool* pool, int count, int perFrame) {
    // Dead entries would count as idle and leave the pool short.
    std::erase_if(pool->_idle, [](const Widget& node) { return !node; });
    for (int made = 1; pool->IdleCount() < count; ++made) {
        pool->_idle.push_back(pool->Create());
        // perFrame must not be 0.
        if (made % perFrame == 0) co_await NextFrame();
    }
}

}  // namespace qv
