// A stack of idle effect nodes, kept across scenes, so that a hit or a shot builds nothing once the pool is warm.
// A pool lasts as long as the program; a node that is out when its scene goes is simply lost.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace qv {

class NodePool {
public:
    static constexpr int kUnbounded = std::numeric_limits<int>::max();
    // Adds one new node to the holder, which is inactive, and answers it.
    using Factory = std::function<Widget(const Widget& holder)>;

    // Idle nodes wait under the root of that name; pools may share one.
    NodePool(std::string holderName, int capacity, Factory create);

    // The last child of `parent`: active, upright and at scale 1. Everything else is as it was returned.
    Widget Rent(const Widget& parent);
    // Destroys the node when the pool is full.
    void Return(const Widget& node);
    // Builds nodes until `count` are idle, `perFrame` of them a frame.
    Routine Prewarm(int count, int perFrame);

    int IdleCount() const { return static_cast<int>(_idle.size()); }
    // How many nodes all pools together have built so far.
    static int TotalCreated();

private:
    static Routine Fill(NodePool* pool, int count, int perFrame);
    Widget Create();
    Widget Holder();

    std::string _holderName;
    int _capacity;
    Factory _create;
    Widget _holder;
    std::vector<Widget> _idle;
};

}  // namespace qv
