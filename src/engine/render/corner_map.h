// Where each corner of a list went among the corners copied out of it for some of its triangles, each copied once at
// its first use. Private to the renderer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// A corner's place is known for the pass that set it, so the map is never cleared between passes.
class CornerMap {
public:
    static CornerMap& OfThread() {
        thread_local CornerMap map;
        return map;
    }

    void Start(std::size_t corners) {
        if (++_pass == 0) {
            std::ranges::fill(_passOf, 0);
            _pass = 1;
        }
        if (_passOf.size() < corners) {
            _passOf.resize(corners, 0);
            _placeOf.resize(corners);
        }
    }

    // The corner's place: at its first use in the pass, what `copy` returns once it has copied it.
    template <class Copy>
    std::uint32_t Place(std::uint32_t index, Copy&& copy) {
        if (_passOf[index] != _pass) {
            _passOf[index] = _pass;
            _placeOf[index] = copy();
        }
        return _placeOf[index];
    }

    // The corner's index in `to`, where it is copied on its first use.
    std::uint32_t Place(std::uint32_t index, const std::vector<DrawList::PackedVertex>& from,
                        std::vector<DrawList::PackedVertex>& to) {
        return Place(index, [&] {
            to.push_back(from[index]);
            return static_cast<std::uint32_t>(to.size() - 1);
        });
    }

private:
    std::uint32_t _pass = 0;
    std::vector<std::uint32_t> _passOf;
    std::vector<std::uint32_t> _placeOf;
};

}  // namespace qv
