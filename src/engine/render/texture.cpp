/*
 * Makes texture handles over a shared TextureState and repaints render targets. Each factory wraps
 * its own kind of source, and pixel sources hold a function that runs only when called. Repaint
 * has a target's painter fill a spare list, compares that with the last picture, and raises the
 * version only where they differ. Copies of a handle share one state, so a painter set through one
 * serves them all.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "base/log.h"
#include "engine/render/changed_regions.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// A kept picture's long turned shapes, as a backdrop's light shafts, change what they reach in bands of this many rows,
// rather than the rectangle round them.
constexpr int kChangedBandRows = 128;

template <class Source>
Texture MakeTexture(int width, int height, TextureOptions options, Source source) {
    // A side of 0 or less becomes 1, so a state made here has at least one pixel.
    return Texture(std::make_shared<TextureState>(TextureState{.width = std::max(width, 1),
                                                               .height = std::max(height, 1),
                                                               .options = std::move(options),
                                                               .source = std::move(source)}));
}

// Lists given up by repaints, kept with their storage: most repaints paint what was there, and a list grown afresh for
// each allocated its storage anew. A painter may repaint other targets, so there is one for each repaint under way.
std::vector<DrawList>& SpareLists() {
    thread_local std::vector<DrawList> spare;
    return spare;
}

// A repaint nested in another takes a second list, as the outer one's has already left the pool.
DrawList TakeSpareList() {
    std::vector<DrawList>& spare = SpareLists();
    if (spare.empty()) return {};
    DrawList list = std::move(spare.back());
    spare.pop_back();
    return list;
}

void GiveBack(DrawList&& list) {
    // Cleared before it is stored, so that TakeSpareList hands out only empty lists.
    list.Clear();
    SpareLists().push_back(std::move(list));
}

}  // namespace

std::uint64_t NextTextureSerial() {
    // Counts from 1, and atomically, so that two threads never get the same number.
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

void TextureState::Repaint() {
    auto* target = std::get_if<TargetSource>(&source);
    if (!target || !target->painter || target->painting) return;
    DrawList picture = TakeSpareList();
    // A painter that leads back to its own target returns at the check above instead of recursing.
    target->painting = true;
    try {
        const Texture::Painter painter = target->painter;  // it may replace itself
        painter(picture);
    } catch (const std::exception& error) {
        Log::Error("[Texture] The painter of \"{}\" failed: {}", options.name, error.what());
        // Later repaints then keep the last picture until SetPainter gives another painter.
        target->painter = {};
    }
    target->painting = false;
    if (picture.PaintsSameAs(target->picture)) return GiveBack(std::move(picture));
    // Both this and the run count compare the old picture with the new, so they must come before
    // the swap. The changes are filed under the version that the new picture is about to get.
    if (!target->cell) {
        target->changes.Add(version + 1,
                            ChangedRegions(target->picture, picture, width, height, nullptr, kChangedBandRows));
    }
    // Where 5 runs gain 2 more this is 5; where the old picture is not continued it is 0.
    target->extendedRuns = picture.Extends(target->picture) ? target->picture.Runs().size() : 0;
    std::swap(target->picture, picture);
    ++version;
    GiveBack(std::move(picture));
}

Texture Texture::FromFile(std::filesystem::path file, int width, int height, TextureOptions options) {
    return MakeTexture(width, height, std::move(options), FileSource{std::move(file)});
}

Texture Texture::FromBitmap(Bitmap bitmap, TextureOptions options) {
    // Read before the bitmap is moved into the function below, which returns a copy at each call.
    const int width = bitmap.width;
    const int height = bitmap.height;
    return MakeTexture(width, height, std::move(options), PixelSource{[bitmap = std::move(bitmap)] { return bitmap; }});
}

Texture Texture::Generate(int width, int height, PixelFunction pixel, TextureOptions options) {
    auto fill = [width, height, pixel = std::move(pixel)] {
        Bitmap bitmap = Bitmap::Blank(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) bitmap.Set(x, y, pixel(x, y));
        }
        return bitmap;
    };
    return MakeTexture(width, height, std::move(options), PixelSource{std::move(fill)});
}

Texture Texture::Target(int width, int height, Painter painter, TextureOptions options) {
    return MakeTexture(width, height, std::move(options), TargetSource{.painter = std::move(painter), .picture = {}});
}

Texture Texture::Snapshot(int width, int height, DrawList picture) {
    return MakeTexture(width, height, {}, TargetSource{.painter = {}, .picture = std::move(picture)});
}

Texture Texture::Blurred(Texture source, int width, int height, std::vector<float> steps) {
    if (!source) return {};
    // A target's picture is thus brought up to date at once; other sources are left as they are.
    source.State()->Repaint();
    return MakeTexture(width, height, {}, BlurSource{std::move(source), std::move(steps)});
}

void Texture::SetPainter(Painter painter) const {
    if (auto* target = _state ? std::get_if<TargetSource>(&_state->source) : nullptr) {
        target->painter = std::move(painter);
    }
}

int Texture::Width() const { return _state ? _state->width : 0; }

int Texture::Height() const { return _state ? _state->height : 0; }

Vec2 Texture::Size() const { return {static_cast<float>(Width()), static_cast<float>(Height())}; }

const std::string& Texture::Name() const {
    // Outlives the call, so the reference returned for no texture stays valid.
    static const std::string none;
    return _state ? _state->options.name : none;
}

}  // namespace qv
