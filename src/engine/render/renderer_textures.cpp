// The textures' storage on the graphics card, and the upload of every picture but a file's: generated pictures, fields
// and render targets, and the levels of their mipmaps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// Each channel times its pixel's alpha, rounded: opaque and clear pixels come out as they were.
void PremultiplyEach(std::uint8_t* begin, std::uint8_t* end) {
    for (std::uint8_t* pixel = begin; pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        for (int i = 0; i < 3; ++i) pixel[i] = static_cast<std::uint8_t>((pixel[i] * alpha + 127) / 255);
    }
}

// Four pixels at a time, each channel widened and multiplied by its pixel's alpha, the alpha by 255, and divided again;
// four that are all opaque or all clear are left as they are. A pixel's own test for whether it needed it went the
// wrong way wherever clear, opaque and partly covered pixels mix: the baked pictures take a third of the time they
// did. Sanitized, this loop alone would take a third of a second for a screen's art.
[[clang::no_sanitize("address", "undefined")]] void PremultiplyPixels(std::uint8_t* begin, std::uint8_t* end) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    constexpr Bytes kAlphaKept = {0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff};
    std::uint8_t* pixel = begin;
    for (; end - pixel >= static_cast<std::ptrdiff_t>(sizeof(Bytes)); pixel += sizeof(Bytes)) {
        Bytes four;
        std::memcpy(&four, pixel, sizeof four);
        std::uint64_t halves[2];
        std::memcpy(halves, &four, sizeof halves);
        constexpr std::uint64_t kOpaque = 0xff000000ff000000;
        // Opaque or clear, as most of a picture is, they stay as they are.
        if ((halves[0] & halves[1] & kOpaque) == kOpaque || (halves[0] | halves[1]) == 0) continue;
        const Bytes alphas =
            __builtin_shufflevector(four, four, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        const Wide times = __builtin_convertvector(alphas | kAlphaKept, Wide);
        const Bytes premultiplied =
            __builtin_convertvector((__builtin_convertvector(four, Wide) * times + 127) / 255, Bytes);
        std::memcpy(pixel, &premultiplied, sizeof premultiplied);
    }
    PremultiplyEach(pixel, end);
}

// A generated picture is small, so its mipmaps are made with it. A software rasteriser would draw them, and first
// compile shaders for the picture's kind of size: a tenth of a second on the game's thread for the main menu's
// particles.
void UploadGenerated(TextureState& texture, Bitmap bitmap) {
    const bool smooth = texture.options.smooth;
    texture.rows = MeasureRows(bitmap);
    UploadLevels(*texture.gpu, PictureLevels(std::move(bitmap), 0, smooth), 0, smooth, nullptr);
}

// The pieces waiting are written into the page's bytes, and the rows that they take go to the graphics card: all the
// rows that hold fields, into new storage, or those from the pieces' lowest up. The rows are whole, and reach a row
// past the fields, so that whatever a field's filtering reads beside it is zero.
void UploadField(const TextureState& texture, FieldSource& field, bool newStorage) {
    const auto width = static_cast<std::size_t>(texture.width);
    const int held = field.rows;
    int from = texture.height, to = 0;
    for (const FieldPiece& piece : field.pieces) {
        from = std::min(from, piece.y);
        to = std::max(to, piece.y + piece.height);
    }
    to = std::min(to + 1, texture.height);
    field.rows = std::max(held, to);
    field.bytes.resize(width * field.rows);
    for (FieldPiece& piece : field.pieces) {
        const std::vector<std::uint8_t> bytes = piece.writing.get();
        for (int row = 0; row < piece.height; ++row) {
            std::memcpy(&field.bytes[(piece.y + row) * width + piece.x],
                        &bytes[row * static_cast<std::size_t>(piece.width)], piece.width);
        }
    }
    field.pieces.clear();
    from = newStorage ? 0 : std::min(from, held);
    if (newStorage) to = field.rows;
    glBindTexture(GL_TEXTURE_2D, texture.gpu->name);
    if (newStorage)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture.width, texture.height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    if (from < to) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, texture.width, to - from, GL_RED, GL_UNSIGNED_BYTE,
                        &field.bytes[from * width]);
    }
}

}  // namespace

void PremultiplyAlpha(Bitmap& bitmap) {
    const std::size_t pixels = bitmap.bytes.size() / 4;
    const int parts = PartsToSplit(pixels);
    WorkerPool::Shared().Split(
        parts,
        [&, bytes = bitmap.bytes.data()](int part) {
            PremultiplyPixels(bytes + pixels * part / parts * 4, bytes + pixels * (part + 1) / parts * 4);
        },
        static_cast<double>(pixels));
}

bool Renderer::Device::DrawnSoFar() {
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    const bool done = glClientWaitSync(drawn, 0, 0) != GL_TIMEOUT_EXPIRED;
    glDeleteSync(drawn);
    return done;
}

bool NeedsUpload(const TextureState& texture) { return !texture.gpu || texture.gpu->context.expired(); }

void SetSampling(const GpuTexture& texture, const TextureOptions& options) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glTexParameteri(GL_TEXTURE_2D, axis, options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glTexParameteri(GL_TEXTURE_2D, filter, options.smooth ? GL_LINEAR : GL_NEAREST);
    }
}

void UploadLevels(GpuTexture& texture, const std::vector<Bitmap>& levels, int skipped, bool mipmaps, GpuMipmaps* drawer,
                  std::optional<Texels> part, const HeapRoom* room) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    const Bitmap& largest = levels.front();
    const int count = mipmaps ? MipmapCount(largest.width, largest.height, skipped) : 1;
    {
        const HeapRoom::Taking taking(room);
        glTexStorage2D(GL_TEXTURE_2D, count, GL_RGBA8, largest.width, largest.height);
    }
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const Bitmap& picture = levels[level];
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, picture.width, picture.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, picture.bytes.data());
    }
    if (count > 1 && std::ssize(levels) == count)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    if (std::ssize(levels) < count && drawer) drawer->Start(texture.name, largest.width, largest.height, count - 1);
    texture.skippedLevels = skipped;
    texture.mipmapped = mipmaps;
    texture.levels = count;
    texture.part = part;
}

std::shared_ptr<GpuTexture> Renderer::Device::NewTexture(const TextureOptions& options) const {
    auto texture = std::make_shared<GpuTexture>(_context);
    SetSampling(*texture, options);
    return texture;
}

// A new render target's storage, which the software rasteriser zeroes on this thread: from the room made for a new
// screen, or else for the next picture kept in memory, whose pages a worker has faulted in, where either is open.
void Renderer::Device::MakeTarget(GpuTexture& target, int width, int height) {
    const bool next = !_room.IsOpen() && _nextTargetRoom.IsOpen();
    const std::size_t held = _nextTargetRoom.HeldBytes();
    {
        const HeapRoom::Taking taking(next ? &_nextTargetRoom : &_room);
        target.MakeTarget(width, height);
    }
    // One made in the storage of a target given up, as a pan's light is, takes nothing from the room, which waits for
    // the next: closed there, its free top went back to the kernel at the game's thread's next free (2 to 4 ms at
    // 1920x1080, within the light's clear), and the light's read-ahead made it anew at once (2,272 fresh pages).
    if (next && _nextTargetRoom.HeldBytes() == held) {
        _nextTargetRoomAge = 0;
    } else if (next) {
        _nextTargetRoom.Close();
    }
    _targetSizes.Made(width, height);
}

void Renderer::Device::RoomForNextTarget(int width, int height) {
    if (_room.IsOpen() || _nextTargetRoom.IsOpen()) return;
    const std::optional<TargetSizes::Size> next = _targetSizes.Next();
    const std::size_t bytes =
        next ? HeapRoom::PictureBytes(next->width, next->height, 1) : HeapRoom::PictureBytes(width, height, 1);
    _nextTargetRoom.Hold(std::span(&bytes, 1));
    _nextTargetRoomAge = 0;
}

// A room that no target took goes back with the allocator's next trim. A pan's light is made 12 to 14 frames after its
// front layer's picture, whose room it takes.
void Renderer::Device::CloseUnusedTargetRoom() {
    constexpr int kFramesWaiting = 16;
    if (_nextTargetRoom.IsOpen() && ++_nextTargetRoomAge > kFramesWaiting) _nextTargetRoom.Close();
}

// A picture that only adds to the one before it, as the bands laid back over a pan's layers once it ends, is painted
// over that one's pixels: only what it adds.
void Renderer::Device::PaintAdded(const TargetSource& target, const Surface& surface) {
    DrawList added;
    added.AssignRuns(target.picture, target.extendedRuns, target.picture.Runs().size());
    Draw(added, surface);
}

// Everything but a file's picture.
void Renderer::Device::Prepare(TextureState& texture, bool ahead) {
    if (auto* field = std::get_if<FieldSource>(&texture.source)) {
        const bool fresh = NeedsUpload(texture);
        if (!fresh && field->pieces.empty()) return;
        // Written into while the frames before may still read it, a page would first wait for them (3 to 36 ms at a
        // pan's end): it takes new storage then instead.
        const bool newStorage = fresh || !DrawnSoFar();
        if (newStorage) texture.gpu = NewTexture(texture.options);
        return UploadField(texture, *field, newStorage);
    }
    if (auto* target = std::get_if<TargetSource>(&texture.source); target && target->cell) {
        return PrepareCell(texture, *target);
    }
    const bool fresh = NeedsUpload(texture);
    if (fresh) texture.gpu = NewTexture(texture.options);
    GpuTexture& gpu = *texture.gpu;

    if (std::holds_alternative<TargetSource>(texture.source)) {
        if (fresh) {
            gpu.windowOrder = _windowOrder;
            gpu.keptInMemory = texture.options.keptInMemory;
            if (!texture.options.paintedAheadInBands) MakeTarget(gpu, texture.width, texture.height);
        }
        const bool made = texture.options.paintedAheadInBands ? MakeTargetAhead(texture) : fresh;
        if (gpu.targetWidth == 0 && texture.options.paintedAheadInBands) return;
        if (!made && gpu.version == texture.version) {
            // Read back in the frame after the one that painted it, though no frame composes it yet, as a pan's
            // layers painted ahead of it: the first frame that composes them then reads none.
            FinishComposingFor(gpu);
            FinishComposedReading(gpu);
            if (texture.options.keptInMemory && gpu.windowOrder) ReadBackAhead(texture);
            return;
        }
        if (!ahead || PaintBandAhead(texture)) PaintTarget(texture, made);
    } else if (!fresh) {
        return;
    } else if (const auto* blur = std::get_if<BlurSource>(&texture.source)) {
        Blur(texture, *blur);
    } else {
        Bitmap bitmap = std::get<PixelSource>(texture.source).make();
        PremultiplyAlpha(bitmap);
        UploadGenerated(texture, std::move(bitmap));
    }
}

}  // namespace qv
