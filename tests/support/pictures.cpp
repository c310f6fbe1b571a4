/*
 * Measures how far two bitmaps lie apart, makes pictures and draw lists for a renderer to paint,
 * and checks a window repainted in parts against the same list painted whole. FramesApartFromWhole
 * joins the two measures: LargestDifference decides whether a frame is told, and DifferentPixels
 * only fills in its text. SavedPicture notes the files it writes in a list that lives until the
 * process exits. TexturesOfSize asks GL directly, so it needs a current context.
 */
#include "support/pictures.h"

#include <GLES3/gl31.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "base/math.h"
#include "engine/render/changed_regions.h"
#include "engine/render/renderer.h"

namespace qv::test {
namespace {

// The tests compare whole windows of pixels, so the loops below read the bytes through plain pointers: in the
// sanitizers' unoptimised build a call for each byte's index and difference cost the drawing tests 3 % of their time.
[[gnu::always_inline]] inline int Apart(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// A texture may read its file again whenever it uploads, so the saved pictures go only as the tests' process ends.
struct SavedFiles {
    std::vector<std::filesystem::path> files;
    ~SavedFiles() {
        std::error_code ignored;
        // The overload with an error code keeps a file that is already gone from throwing out of a
        // destructor, which would end the process.
        for (const std::filesystem::path& file : files) std::filesystem::remove(file, ignored);
    }
};

void RemoveAtExit(const std::filesystem::path& file) {
    // Made at the first call and destroyed at normal exit, which is what removes the files.
    static SavedFiles saved;
    saved.files.push_back(file);
}

}  // namespace

int LargestDifference(const Bitmap& a, const Bitmap& b) {
    // One more than two bytes can differ by (255), so a mismatch of sizes exceeds every tolerance
    // that a real difference could meet.
    if (a.bytes.size() != b.bytes.size()) return 256;
    const std::uint8_t *first = a.bytes.data(), *second = b.bytes.data();
    int largest = 0;
    for (const std::uint8_t* end = first + a.bytes.size(); first != end; ++first, ++second) {
        if (const int apart = Apart(*first, *second); apart > largest) largest = apart;
    }
    return largest;
}

int DifferentPixels(const Bitmap& a, const Bitmap& b, int levels) {
    if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
    const std::uint8_t *first = a.bytes.data(), *second = b.bytes.data();
    int different = 0;
    // Four bytes make a pixel; the fourth, alpha, is stepped over. A pixel adds 1 however many of
    // its channels differ.
    for (const std::uint8_t* end = first + a.bytes.size(); first != end; first += 4, second += 4) {
        different += Apart(first[0], second[0]) > levels || Apart(first[1], second[1]) > levels ||
                     Apart(first[2], second[2]) > levels;
    }
    return different;
}

DrawList BeamOverLayers(const Texture& layers, float alpha, int width, int height) {
    DrawList list;
    const auto [wide, high] = std::pair(static_cast<float>(width), static_cast<float>(height));
    list.AddQuad(layers, MakeQuad({}, {0, 0, wide, high}, kWholeTexture, kWhite));
    const float across = wide / 320, up = high / 240;
    constexpr int kRows = 9;
    std::vector<Vertex> corners;
    for (int row = 0; row < kRows; ++row) {
        const auto along = static_cast<float>(row);
        // At 320x240 the first row has its middle at 60 and reaches 40 to each side, at y 5; the
        // last, row 8, has 216, 112 and 234.6.
        const float middle = (60 + 19.5f * along) * across, half = (40 + 9 * along) * across;
        const float y = (5 + 28.7f * along) * up;
        for (const float side : {-1.0f, 0.0f, 1.0f}) {
            // Only the middle corner of a row has any strength, so the beam fades to nothing at
            // both edges. Along it the strength falls from alpha in row 0 to a ninth of alpha in
            // row 8.
            const float strength = side == 0 ? alpha * (1 - along / kRows) : 0;
            corners.push_back({{middle + side * half, y}, {}, Color{1, 0.92f, 0.55f, strength}});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int row = 0; row + 1 < kRows; ++row) {
        // Each row pushed three corners, so a corner's index is its row times 3 plus its side. Row
        // 0, side 0 gives the triangles 0, 1, 4 and 0, 4, 3.
        const auto at = [row](int next, int side) { return static_cast<std::uint16_t>((row + next) * 3 + side); };
        for (int side = 0; side < 2; ++side) {
            indices.insert(indices.end(),
                           {at(0, side), at(0, side + 1), at(1, side + 1), at(0, side), at(1, side + 1), at(1, side)});
        }
    }
    list.AddTriangles({}, corners, indices);
    return list;
}

std::vector<unsigned> TexturesOfSize(int width, int height) {
    std::vector<unsigned> found;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // GL has no call that lists its textures, so names are tried one by one; a name of 4096 or
    // above is not found.
    for (GLuint name = 1; name < 4096; ++name) {
        if (!glIsTexture(name)) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (w == width && h == height) found.push_back(name);
    }
    // Puts back what was bound before the search, so that looking does not change what the caller
    // draws with.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return found;
}

Texture KeptLayers(int width, int height) {
    const Texture picture = Texture::Generate(width, height,
                                              [width, height](int x, int y) {
                                                  // Red rises with x and green falls with y, each over
                                                  // the full range, so both sides must be at least 2
                                                  // to keep the divisors from zero. Blue wraps: x 40,
                                                  // y 0 gives 280 % 256 = 24.
                                                  return Color{x / (width - 1.0f), 1 - y / (height - 1.0f),
                                                               ((x * 7 + y * 3) % 256) / 255.0f, 1};
                                              },
                                              {.smooth = false});
    return Texture::Target(width, height,
                           [picture, width, height](DrawList& list) {
                               list.AddQuad(picture,
                                            MakeQuad({}, {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                                     kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

std::filesystem::path SavedPicture(int width, int height, const Texture::PixelFunction& pixel,
                                   const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / fmt::format("qv-{}-{}.png", name, getpid());
    Bitmap picture = Bitmap::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.Set(x, y, pixel(x, y));
    }
    EXPECT_TRUE(picture.SavePng(file));
    RemoveAtExit(file);
    return file;
}

std::vector<std::string> FramesApartFromWhole(Renderer& renderer, int frames,
                                              const std::function<ShownFrame(int)>& frame) {
    std::vector<std::string> apart;
    DrawList shown;
    std::vector<std::int32_t> pairs;
    bool composed = false;
    for (int index = 0; index < frames; ++index) {
        ShownFrame next = frame(index);
        // Must come before the move below, while `shown` is still the previous frame's list; for
        // the first frame that list is empty.
        std::vector<DrawList::Scissor> regions = ChangedRegions(shown, next.list, next.width, next.height, &pairs);
        if (next.whole) regions.assign(1, {0, 0, next.width, next.height});
        shown = std::move(next.list);
        renderer.DrawToWindow(shown, next.width, next.height, regions, pairs);
        // Once set it stays set, since later frames may keep pixels of a composed one. The count
        // is read before DrawToBitmap paints the list again.
        composed = composed || (renderer.DrawCalls() == 0 && !regions.empty());
        const int levels = composed ? 3 : 1;
        const Bitmap wanted = renderer.DrawToBitmap(shown, next.width, next.height);
        const Bitmap got = renderer.WindowPicture();
        if (const int most = LargestDifference(got, wanted); most > levels) {
            // The pixels are counted above 1 level even when 3 are allowed, so the count can
            // include pixels that alone would have passed.
            apart.push_back(
                fmt::format("frame {}: {} pixels, {} levels", index, DifferentPixels(got, wanted, 1), most));
        }
    }
    return apart;
}

}  // namespace qv::test
