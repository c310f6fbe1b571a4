// Comparing pictures that a renderer painted.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace qv {
class Renderer;
}

namespace qv::test {

// Plain colours, and a sprite's window onto the whole of its picture.
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Rect kWholeTexture{0, 0, 1, 1};

// The most that a channel of one pixel differs between the two; 256 when their sizes differ.
int LargestDifference(const Bitmap& a, const Bitmap& b);

// Pixels whose colour differs by more than `levels` in a channel, alpha aside, as a display keeps none; all of them
// when the sizes differ.
int DifferentPixels(const Bitmap& a, const Bitmap& b, int levels = 0);

// Calls `each` with the three corners of every triangle of the list that shows the texture.
template <typename Each>
void ForEachTriangleShowing(const DrawList& list, const Texture& texture, Each&& each) {
    for (const DrawList::Run& run : list.Runs()) {
        if (run.texture != texture) continue;
        for (std::uint32_t i = run.firstIndex; i + 2 < run.firstIndex + run.indexCount; i += 3) {
            each(list.Vertices()[list.Indices()[i]], list.Vertices()[list.Indices()[i + 1]],
                 list.Vertices()[list.Indices()[i + 2]]);
        }
    }
}

// The area of the list's triangles that show the texture.
inline float AreaShowing(const DrawList& list, const Texture& texture) {
    float area = 0;
    ForEachTriangleShowing(list, texture, [&](const auto& a, const auto& b, const auto& c) {
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    });
    return area;
}

// The textures that the current context holds of that size, by the driver's names.
std::vector<unsigned> TexturesOfSize(int width, int height);

// An opaque picture of many levels in a target kept in memory, as the battle's layers are.
Texture KeptLayers(int width, int height);

// A light's beam over kept layers laid over all of a picture of that size, brightest along its middle and fading along
// it, as the battle's scenery is painted at each step of its shafts; its corners laid for 320x240 and stretched.
DrawList BeamOverLayers(const Texture& layers, float alpha, int width, int height);

// The picture in a file of the test's own, named after `name`, removed as the tests' process ends.
std::filesystem::path SavedPicture(int width, int height, const Texture::PixelFunction& pixel, const std::string& name);

// A frame to show, in a window of that size; `whole` paints all of it, as after the window was minimised and restored.
struct ShownFrame {
    DrawList list;
    int width;
    int height;
    bool whole = false;
};

// Shows `frames` frames in the renderer's window as the frame loop does, each repainting only what changed since the
// one before, and tells each frame whose picture lay more than a level from painting its whole list; more than 3 once
// a frame has made no draw call, composed by the processor, whose pictures' pixels lie a level from the rasteriser's
// and blend so over each other, and whose pixels the window may keep.
std::vector<std::string> FramesApartFromWhole(Renderer& renderer, int frames,
                                              const std::function<ShownFrame(int)>& frame);

}  // namespace qv::test
