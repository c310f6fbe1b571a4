// What a Texture handle shares: where its pixels come from, and its copy on the graphics card. Private to the renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/picture_changes.h"
#include "engine/render/row_coverage.h"
#include "engine/render/soft_rings.h"
#include "engine/render/texture.h"

namespace qv {

struct GpuTexture;

// 0..1 as 0..255; anything else, not-a-number included, is clamped.
inline std::uint8_t ChannelByte(float value) {
    // Adding a half and truncating rounds correctly here, where the value is never negative.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return value > 0 ? (value < 1 ? static_cast<std::uint8_t>(value * 255 + 0.5f) : 255) : 0;
}

struct FileSource {
    std::filesystem::path file;
};

struct PixelSource {
    std::function<Bitmap()> make;
};

// A rectangle of a field, worked out on another thread.
struct FieldPiece {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::future<std::vector<std::uint8_t>> writing;  // width by height bytes
};

// One byte a pixel, zero but for its fields: those in `bytes` and the pieces that await upload.
struct FieldSource {
    std::vector<FieldPiece> pieces;
    std::vector<std::uint8_t> bytes;  // the rows from the bottom that hold fields, `rows` of them
    int rows = 0;
};

// The cells of a TargetAtlas, and its picture on the graphics card.
struct AtlasState {
    using Scissor = DrawList::Scissor;
    // A stretch of the top edge of the cells taken: they reach up to `top` from `x` to before `x + width`.
    struct Edge {
        int x = 0;
        int width = 0;
        int top = 0;
    };

    std::string name;
    int width = 0;
    bool smooth = true;
    int height = 0;  // as far as the cells taken reach
    std::vector<Edge> skyline;
    std::vector<Scissor> freed;  // given back, for others to take
    std::shared_ptr<GpuTexture> gpu;

    // Room of that size at the lowest place where it fits, or none where it is wider than the atlas.
    std::optional<Scissor> Take(int roomWidth, int roomHeight);
    void Give(const Scissor& room);
};

// A target's place in an atlas: its room there, given back when the target goes, and within it the target's pixels,
// with a clear texel on every side.
class AtlasCell {
public:
    AtlasCell(std::shared_ptr<AtlasState> atlas, DrawList::Scissor room, int width, int height);
    AtlasCell(AtlasCell&& other) noexcept;
    AtlasCell& operator=(AtlasCell&& other) noexcept;
    AtlasCell(const AtlasCell&) = delete;
    AtlasCell& operator=(const AtlasCell&) = delete;
    ~AtlasCell();

    AtlasState& Atlas() const { return *_atlas; }
    const DrawList::Scissor& Room() const { return _room; }
    DrawList::Scissor Pixels() const {
        return {_room.left + 1, _room.bottom + 1, _room.left + 1 + _width, _room.bottom + 1 + _height};
    }

    // Of the atlas's pixels, where the target's picture may have reached when last painted.
    DrawList::Scissor painted = {0, 0, 0, 0};

private:
    std::shared_ptr<AtlasState> _atlas;
    DrawList::Scissor _room;
    int _width;
    int _height;
};

struct TargetSource {
    Texture::Painter painter;
    DrawList picture;
    bool painting = false;
    std::optional<AtlasCell> cell = std::nullopt;  // a target of an atlas's
    PictureChanges changes = {};                   // of its last pictures, but in an atlas, whose cells paint apart
    // Of the picture before this one, its runs, where this one only adds to them; none where it does not.
    std::size_t extendedRuns = 0;
};

struct BlurSource {
    Texture sharp;
    std::vector<float> steps;
};

// Of the textures made so far, counting this one.
std::uint64_t NextTextureSerial();

struct TextureState {
    int width = 0;
    int height = 0;
    TextureOptions options;
    std::variant<FileSource, PixelSource, FieldSource, TargetSource, BlurSource> source;
    std::uint32_t version = 0;  // of a target's picture
    std::shared_ptr<GpuTexture> gpu = {};
    std::uint64_t lastDrawn = 0;   // the budget's frame
    RowCoverage rows = {};         // once its pixels are known: a file's or a generated picture's, or a target's
    std::uint32_t softLevels = 0;  // a file's, from the first level kept, once its levels are made here (SoftLevels)
    // Of a picture that is only a round falloff (FalloffPicture), which a draw of it alone may work out instead.
    std::vector<FalloffStop> falloff = {};
    // Tells it from every other texture made, as its address does not once another is made where it lay.
    std::uint64_t serial = NextTextureSerial();

    // Asks a target's painter for its picture, and raises the version if that has changed.
    void Repaint();
};

}  // namespace qv
