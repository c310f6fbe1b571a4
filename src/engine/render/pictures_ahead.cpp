#include "engine/render/pictures_ahead.h"

#include <utility>

namespace qv {
namespace {

std::vector<PicturesAhead>& Asked() {
    static std::vector<PicturesAhead> asked;
    return asked;
}

}  // namespace

void ReadPicturesAhead(DrawList picture, int width, int height) {
    if (!picture.IsEmpty()) Asked().push_back({std::move(picture), width, height});
}

std::vector<PicturesAhead> TakePicturesAhead() { return std::exchange(Asked(), {}); }

}  // namespace qv
