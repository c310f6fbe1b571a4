#include "engine/render/pictures_ahead.h"

#include <cstdint>
#include <utility>

#include "base/time.h"

namespace qv {
namespace {

struct Asked {
    std::vector<PicturesAhead> pictures;
    std::int64_t frame = 0;  // in which they were asked for
};

// Only this frame's: those of a frame that drew none go, so that steps without frames never gather them.
std::vector<PicturesAhead>& AskedThisFrame() {
    static Asked asked;
    if (asked.frame != Time::FrameCount()) {
        asked.pictures.clear();
        asked.frame = Time::FrameCount();
    }
    return asked.pictures;
}

}  // namespace

void ReadPicturesAhead(DrawList picture, int width, int height, AsDrawn asDrawn) {
    if (!picture.IsEmpty()) AskedThisFrame().push_back({std::move(picture), width, height, asDrawn});
}

std::vector<PicturesAhead> TakePicturesAhead() { return std::exchange(AskedThisFrame(), {}); }

}  // namespace qv
