// Where each of a render target's last few pictures differs from the one before it, in the target's pixels, so that a
// frame that shows it anew repaints only what it shows of those pixels. Private to the renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

class PictureChanges {
public:
    using Scissor = DrawList::Scissor;

    // Kept: a frame is shown at most a few of a target's pictures after the last.
    static constexpr std::size_t kKept = 4;

    // The picture of `version` differs from the one before it within `pixels`, which do not overlap.
    void Add(std::uint32_t version, std::vector<Scissor> pixels);
    // Where the picture of `to` differs from that of `from`, in rectangles that do not overlap; none where they are
    // the same, and nothing where that is not known, as for pictures older than those kept.
    std::optional<std::vector<Scissor>> Between(std::uint32_t from, std::uint32_t to) const;

private:
    struct Change {
        std::uint32_t version;
        std::vector<Scissor> pixels;
    };
    std::vector<Change> _last;  // oldest first, versions one after another
};

}  // namespace qv
