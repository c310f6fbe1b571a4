#include "engine/render/renderer.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <future>

#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "engine/async/worker_pool.h"
#include "engine/render/batcher.h"
#include "engine/render/gpu.h"
#include "engine/render/hidden_parts.h"
#include "engine/render/rectangles.h"
#include "engine/render/region_batches.h"
#include "engine/render/still_picture.h"
#include "engine/render/texture_budget.h"
#include "engine/render/texture_levels.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Batch = Batcher::Batch;
using Run = DrawList::Run;
using Stencil = DrawList::Stencil;

constexpr std::size_t kFileTextureBytes = 48 << 20;
// About a second of motion, in which a new screen's popups and lessons show up.
constexpr int kNewScreenFrames = 60;

using Scissor = DrawList::Scissor;

// A picture copied into every region instead of clearing it, its corner at (x, y) of the surface.
struct Base {
    const GpuTexture* picture = nullptr;
    int x = 0;
    int y = 0;
};

struct Surface {
    GpuTexture* target;  // none for the window's own framebuffer, which has no stencil
    int width;
    int height;
    float clearAlpha = 0;
    std::span<const Scissor> regions = {};  // to repaint, keeping the rest; none is the whole
    // Copied into every region instead of clearing it, and holding them all. All are copied before any is painted: a
    // software rasteriser finishes what it was painting into a target before each copy into it.
    Base base = {};
    // The target's corner among the pixels, where it holds only those from there on.
    int x = 0;
    int y = 0;
};

std::string DriverText(GLenum which) {
    const auto* text = reinterpret_cast<const char*>(glGetString(which));
    return text ? text : "";
}

bool IsSoftwareDriver() {
    const std::string name = DriverText(GL_RENDERER);
    return ContainsText(name, "llvmpipe") || ContainsText(name, "softpipe");
}

// A software rasteriser copies a picture's rows as they stand into the window, which it keeps in BGRA, only from a
// picture of that format and order of rows. Elsewhere a copy by rows saves nothing.
bool WindowRowsCopyAsTheyStand() {
    return IsSoftwareDriver() && ContainsText(DriverText(GL_EXTENSIONS), "GL_EXT_texture_format_BGRA8888");
}

// A software rasteriser pays for every branch of a shader on every pixel, and little for a draw call.
int BestSlotCount() { return IsSoftwareDriver() ? 1 : Renderer::kHardwareSlots; }

void BlitToWindow(const Scissor& region) {
    glBlitFramebuffer(region.left, region.bottom, region.right, region.top, region.left, region.bottom, region.right,
                      region.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Sanitized, this loop alone would take a third of a second for a screen's art.
[[clang::no_sanitize("address", "undefined")]] void PremultiplyPixels(std::uint8_t* begin, std::uint8_t* end) {
    for (std::uint8_t* pixel = begin; pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 255 || (alpha | pixel[0] | pixel[1] | pixel[2]) == 0) continue;
        for (int i = 0; i < 3; ++i) pixel[i] = static_cast<std::uint8_t>((pixel[i] * alpha + 127) / 255);
    }
}

// A large picture's parts on the workers' threads.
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

struct Decoded {
    std::vector<Bitmap> levels;
    RowCoverage rows;  // of the largest level
};

// Runs on any thread. No levels when the file cannot be read. Its rows are measured across the whole picture, of
// which only `part` may be kept.
Decoded Decode(const std::filesystem::path& file, int skipped, bool mipmaps, std::optional<Texels> part) {
    std::optional<Bitmap> bitmap = Bitmap::Load(file);
    if (!bitmap) return {};
    PremultiplyAlpha(*bitmap);
    Bitmap largest = WithoutLevels(std::move(*bitmap), skipped);
    const RowCoverage rows = MeasureRows(largest);
    if (part) largest = PartOf(largest, *part, skipped);
    return {MipmapsFrom(std::move(largest), skipped, mipmaps), rows};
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

// A render target's, from its picture as it is.
void BuildMipmaps(const GpuTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLastMipmap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Storage for exactly the levels that draws read, so that the driver keeps room for no others. With `mipmaps`, those
// smaller ones that `levels` lacks are drawn by `drawer`.
void UploadLevels(GpuTexture& texture, const std::vector<Bitmap>& levels, int skipped, bool mipmaps, GpuMipmaps* drawer,
                  std::optional<Texels> part = std::nullopt) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    const Bitmap& largest = levels.front();
    const int count = mipmaps ? MipmapCount(largest.width, largest.height, skipped) : 1;
    glTexStorage2D(GL_TEXTURE_2D, count, GL_RGBA8, largest.width, largest.height);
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
    texture.part = part;
}

// How coordinates reach a picture as it is kept: upside down in a target kept in the window's order.
std::array<float, 4> PartWindow(const GpuTexture* picture) {
    return picture && picture->windowOrder ? std::array<float, 4>{1, -1, 0, 1} : std::array<float, 4>{1, 1, 0, 0};
}

// How a cell's coordinates reach its pixels in the atlas, as the atlas is kept.
std::array<float, 4> CellWindow(const GpuTexture& cell) {
    const auto width = static_cast<float>(cell.storage->targetWidth);
    const auto height = static_cast<float>(cell.storage->targetHeight);
    const Texels& pixels = *cell.cell;
    const float across = static_cast<float>(pixels.right - pixels.left) / width;
    const float up = static_cast<float>(pixels.top - pixels.bottom) / height;
    const float left = static_cast<float>(pixels.left) / width, bottom = static_cast<float>(pixels.bottom) / height;
    return cell.windowOrder ? std::array{across, -up, left, 1 - bottom} : std::array{across, up, left, bottom};
}

// How a texture's coordinates reach the part of its picture that it holds.
std::array<float, 4> PartWindow(const TextureState* texture) {
    const GpuTexture* gpu = texture ? texture->gpu.get() : nullptr;
    if (gpu && gpu->cell) return CellWindow(*gpu);
    const std::optional<Texels>& part = gpu ? gpu->part : std::nullopt;
    if (!part) return PartWindow(gpu);
    const auto width = static_cast<float>(part->right - part->left);
    const auto height = static_cast<float>(part->top - part->bottom);
    return {static_cast<float>(texture->width) / width, static_cast<float>(texture->height) / height,
            -static_cast<float>(part->left) / width, -static_cast<float>(part->bottom) / height};
}

// The rows from `bottom` to `top` of a picture whose lowest row is row `corner` of its surface, as OpenGL numbers them
// in its storage (none for the window's framebuffer): from the last in a target kept in the window's order.
std::pair<int, int> StoredRows(const GpuTexture* picture, int corner, int bottom, int top) {
    if (!picture || !picture->windowOrder) return {bottom - corner, top - corner};
    return {picture->targetHeight - (bottom - corner), picture->targetHeight - (top - corner)};
}

// A generated picture is small, so its mipmaps are made with it. A software rasteriser would draw them, and first
// compile shaders for the picture's kind of size: a tenth of a second on the game's thread for the main menu's
// particles.
void UploadGenerated(TextureState& texture, Bitmap bitmap) {
    const bool smooth = texture.options.smooth;
    texture.rows = MeasureRows(bitmap);
    UploadLevels(*texture.gpu, PictureLevels(std::move(bitmap), 0, smooth), 0, smooth, nullptr);
}

// A fresh texture starts from zeros and takes every piece, made again where it was uploaded before.
void UploadField(const TextureState& texture, FieldSource& field, bool fresh) {
    if (!fresh && field.uploaded == field.pieces.size()) return;
    glBindTexture(GL_TEXTURE_2D, texture.gpu->name);
    if (fresh) {
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(texture.width) * texture.height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture.width, texture.height, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
        field.uploaded = 0;
    }
    for (; field.uploaded < field.pieces.size(); ++field.uploaded) {
        FieldPiece& piece = field.pieces[field.uploaded];
        const std::vector<std::uint8_t> bytes = piece.writing.valid() ? piece.writing.get() : piece.make();
        glTexSubImage2D(GL_TEXTURE_2D, 0, piece.x, piece.y, piece.width, piece.height, GL_RED, GL_UNSIGNED_BYTE,
                        bytes.data());
    }
}

void SetScissor(const Scissor& clip, const Scissor& region, const Surface& surface) {
    const int left = std::max(clip.left, region.left);
    const int bottom = std::max(clip.bottom, region.bottom);
    const int top = std::max(std::min(clip.top, region.top), bottom);
    const auto [first, end] = StoredRows(surface.target, surface.y, bottom, top);
    glScissor(left - surface.x, std::min(first, end), std::max(std::min(clip.right, region.right) - left, 0),
              top - bottom);
}

GLuint FramebufferOf(const Surface& surface) { return surface.target ? surface.target->framebuffer : 0; }

void Bind(const Surface& surface) {
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(surface));
    const auto [first, end] = StoredRows(surface.target, surface.y, 0, surface.height);
    glViewport(-surface.x, std::min(first, end), surface.width, surface.height);
    glEnable(GL_SCISSOR_TEST);
}

bool UpsideDown(const Surface& surface) { return surface.target && surface.target->windowOrder; }

void Clear(const Surface& surface, const Scissor& region, bool keepColour) {
    SetScissor({}, region, surface);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, surface.clearAlpha);
    glClear(keepColour ? GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CopyBase(const Base& base, const Surface& surface, std::span<const Scissor> regions) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, base.picture->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FramebufferOf(surface));
    glDisable(GL_SCISSOR_TEST);
    // Between two pictures kept in the same order, the rows are copied as they stand.
    for (const Scissor& region : regions) {
        const auto [from, fromEnd] = StoredRows(base.picture, base.y, region.bottom, region.top);
        const auto [to, toEnd] = StoredRows(surface.target, surface.y, region.bottom, region.top);
        glBlitFramebuffer(region.left - base.x, from, region.right - base.x, fromEnd, region.left - surface.x, to,
                          region.right - surface.x, toEnd, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

// Only what a mask cuts reads the stencil.
bool Masks(const DrawList& list) {
    return std::ranges::any_of(list.Runs(),
                               [](const Run& run) { return run.stencil == Stencil::Test && run.maskDepth > 0; });
}

// A target has a stencil while what is drawn into it masks. A whole picture gives it up once painted, and a target
// repainted in regions after a second of frames in a row that mask nothing. Its contents are never kept from one draw
// to the next: every mask takes back what it adds, and the stencil is cleared where masks are drawn.
void FitStencil(GpuTexture& target, const DrawList& list) {
    constexpr int kUnmaskedDrawsKeeping = 60;
    if (Masks(list)) {
        target.KeepStencil(true);
    } else if (target.stencil && ++target.unmaskedDraws >= kUnmaskedDrawsKeeping) {
        target.KeepStencil(false);
    }
}

bool Contains(const Scissor& outer, const Scissor& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.bottom <= inner.bottom &&
           inner.top <= outer.top;
}

// The first run, when all that it does is show an opaque render target pixel for pixel over every region, as the
// kept picture of a shaken backdrop does: a software rasteriser copies it for a twentieth of what painting it costs.
std::optional<Base> CopiedFirst(const DrawList& list, std::span<const Scissor> regions) {
    if (list.IsEmpty()) return std::nullopt;
    const Run& run = list.Runs().front();
    const TextureState* texture = run.texture.State();
    if (!HidesWhatLiesUnder(run) || run.indexCount != 6 || !texture ||
        !std::holds_alternative<TargetSource>(texture->source) || !texture->rows.IsOpaque() || texture->gpu->cell) {
        return std::nullopt;
    }
    const auto corners = QuadAt(list, run.firstIndex);
    if (!corners) return std::nullopt;
    const auto& [p, q, r, t] = *corners;
    // Corners round the edge from the bottom left, as MakeQuad makes them, the whole picture at its own size.
    const auto at = [](const DrawList::PackedVertex& c, float x, float y, float u, float w) {
        return c.x == x && c.y == y && c.u == u && c.v == w &&
               c.color == std::array<std::uint8_t, 4>{255, 255, 255, 255};
    };
    const float left = p.x, bottom = p.y, right = left + static_cast<float>(texture->width),
                top = bottom + static_cast<float>(texture->height);
    if (left != std::floor(left) || bottom != std::floor(bottom) || !at(p, left, bottom, 0, 0) ||
        !at(q, left, top, 0, 1) || !at(r, right, top, 1, 1) || !at(t, right, bottom, 1, 0)) {
        return std::nullopt;
    }
    const Scissor& clip = run.scissor;
    const Scissor shown{std::max(static_cast<int>(left), clip.left), std::max(static_cast<int>(bottom), clip.bottom),
                        std::min(static_cast<int>(right), clip.right), std::min(static_cast<int>(top), clip.top)};
    if (!std::ranges::all_of(regions, [&](const Scissor& region) { return Contains(shown, region); }))
        return std::nullopt;
    return Base{texture->gpu.get(), static_cast<int>(left), static_cast<int>(bottom)};
}

// Where masks and what they mask are drawn, which alone read the stencil; none when there are none.
Scissor MaskedReach(std::span<const RegionBatches::Piece> pieces, const Batcher& batcher) {
    Scissor reach{0, 0, 0, 0};
    for (const RegionBatches::Piece& piece : pieces) {
        const Batch& batch = batcher.Batches()[piece.batch];
        if (batch.state->stencil == Stencil::Test && batch.state->maskDepth == 0) continue;
        const Scissor drawn = Intersection(batch.reach, batch.state->scissor);
        if (!IsEmpty(drawn)) reach = IsEmpty(reach) ? drawn : Union(reach, drawn);
    }
    return reach;
}

Rect RectOf(const Scissor& pixels) {
    return {static_cast<float>(pixels.left), static_cast<float>(pixels.bottom),
            static_cast<float>(pixels.right - pixels.left), static_cast<float>(pixels.top - pixels.bottom)};
}

// Lays the same pixels of a picture, whose corner stands at `corner` of the target, over each rectangle.
void AddPicture(DrawList& list, const Texture& picture, std::span<const Scissor> rectangles, Vec2 corner) {
    const Vec2 size = picture.Size();
    for (const Scissor& pixels : rectangles) {
        const Rect rect = RectOf(pixels);
        const Rect texels{(rect.x - corner.x) / size.x, (rect.y - corner.y) / size.y, rect.width / size.x,
                          rect.height / size.y};
        list.AddQuad(picture, MakeQuad({}, rect, texels, {1, 1, 1, 1}));
    }
}

Scissor BoundsOf(std::span<const Scissor> rectangles) {
    Scissor bounds{0, 0, 0, 0};
    for (const Scissor& rectangle : rectangles) bounds = IsEmpty(bounds) ? rectangle : Union(bounds, rectangle);
    return bounds;
}

Scissor Moved(const Scissor& pixels, int dx, int dy) {
    return {pixels.left + dx, pixels.bottom + dy, pixels.right + dx, pixels.top + dy};
}

// Of a target's pixels, those that its picture, once measured, may paint.
Scissor PaintedPart(const TextureState& target, bool blank) {
    const RowCoverage& rows = target.rows;
    if (blank) return {0, 0, 0, 0};
    if (rows.height == 0) return {0, 0, target.width, target.height};
    return {rows.clearLeft, rows.clearBelow, target.width - rows.clearRight, target.height - rows.clearAbove};
}

// The parts of `reach` within the regions.
std::vector<Scissor> Within(std::span<const Scissor> reach, std::span<const Scissor> regions) {
    std::vector<Scissor> parts;
    for (const Scissor& a : reach) {
        for (const Scissor& b : regions) {
            const Scissor part{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                               std::min(a.top, b.top)};
            if (part.left < part.right && part.bottom < part.top) parts.push_back(part);
        }
    }
    return parts;
}

void ApplyState(const Batch& batch, const Scissor& region, const Surface& surface) {
    const Run& run = *batch.state;
    SetScissor(run.scissor, region, surface);
    if (batch.blended) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    const GLboolean paints = run.stencil == Stencil::Test;
    glColorMask(paints, paints, paints, paints);
    if (paints && run.maskDepth == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, run.maskDepth, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, paints ? GL_KEEP : run.stencil == Stencil::Raise ? GL_INCR : GL_DECR);
}

// OpenGL takes an offset into the bound buffer as a pointer.
const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

template <class T>
void Stream(GLenum kind, GLuint buffer, std::span<const T> data) {
    glBindBuffer(kind, buffer);
    glBufferData(kind, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

}  // namespace

class Renderer::Device {
public:
    explicit Device(int slotCount);
    ~Device();

    // A picture that waits for its upload is uploaded by the first draw that reads it, at the latest before the
    // outermost Draw returns.
    void Draw(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep = {});
    std::shared_ptr<GpuTexture> NewTexture(const TextureOptions& options) const;
    // The framebuffer of the window's picture, kept between frames so that a frame may repaint only a part of it.
    GLuint Screen(int width, int height, bool& fresh);
    GLuint ScreenFramebuffer() const { return _screen ? _screen->framebuffer : 0; }
    bool HasScreen() const { return _screenWidth > 0; }
    // Repaints `regions` of the screen, from the kept picture of what stands still where that serves.
    void DrawScreen(const DrawList& list, std::span<const Scissor> regions, std::span<const std::int32_t> pairs);
    void KeepStillPictures(StillPicture::Use use, std::span<const Scissor> regions);
    // Paints them anew, holding what stands still within `box` of the screen.
    void PaintStillPictures(const Scissor& box);
    // Copies the regions of a picture into the window's framebuffer.
    void CopyToWindow(const Base& base, std::span<const Scissor> regions);
    // The same by rows, from a target kept in the window's format and order of rows: false for any other picture.
    bool CopyRowsToWindow(const Base& base, std::span<const Scissor> regions);
    // A frame of the window's is over.
    void EndWindowFrame();
    void ReleaseOldScenes();
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }

    int drawCalls = 0;
    std::optional<PaintedPixels> painted;  // of the last frame, while counting
    bool loadedFiles = false;              // since the last frame
    bool targetsDropped = false;  // since the last frame: kept pictures of the screen's that gave up their memory
    bool paintsWindow = false;
    bool windowStencil = false;  // the window's framebuffer has one of its own
    TextureBudget budget{kFileTextureBytes};

private:
    bool DrawMaskedApart(const DrawList& list, const Surface& window, std::span<const Scissor> regions,
                         const Scissor& masked);
    GpuTexture& ApartPicture(int width, int height);
    void DrawBatches(const Surface& surface, const Scissor& region, std::span<const RegionBatches::Piece> pieces,
                     std::optional<Vec2> blurStep);

    // A file's picture, decoded, that waits for the first draw that reads it.
    struct Pending {
        Texture texture;
        std::vector<Bitmap> levels;
        int skipped;
        bool mipmaps;
        std::optional<Texels> part;
    };
    // What was drawn and uploaded since the rasteriser was last handed the frame. A draw is handed over at once when
    // a few MiB were uploaded before it, at most that often, since each hand-over costs the rasteriser a pass.
    struct Handing {
        static constexpr std::size_t kBytesBetween = 4 << 20;
        int handed = 0;
        int draws = 0;
        std::size_t bytes = 0;

        void HandOver() {
            glFlush();
            *this = {.handed = handed + 1};
        }
        void Drawn() {
            ++draws;
            if (bytes >= kBytesBetween) HandOver();
        }
    };

    void DrawOne(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep);
    void LoadFiles(const DrawList& list, int width, int height);
    void Upload(const Pending& picture);
    void UploadFor(const Batch& batch, Handing& handing);
    // The picture of `texture` that waits for its upload, or the end.
    std::vector<Pending>::iterator Waiting(const TextureState* texture);
    // Its bytes.
    std::size_t UploadWaiting(std::vector<Pending>::iterator waiting);
    // Of the pictures that no draw read.
    void UploadRest();
    void Prepare(TextureState& texture);
    void PrepareCell(TextureState& texture, TargetSource& target);
    void PaintCells();
    void Blur(TextureState& texture, const BlurSource& blur);
    const GpuProgram& ProgramFor(const Batch& batch) const;
    const GpuProgram& BlurProgram();

    std::shared_ptr<void> _context = std::make_shared<int>();
    int _slotCount;
    GpuProgram _paint{GpuProgram::Kind::Paint, _slotCount};
    GpuProgram _plain{GpuProgram::Kind::Paint, 0};
    // Made with the others, however few screens draw it: the compiler is let go once all are made.
    GpuProgram _mask{GpuProgram::Kind::Mask, 1};
    // Only a popup's backdrop blurs, seldom: a program holds about 1 MiB of the driver's.
    std::optional<GpuProgram> _blur;
    GpuMipmaps _mipmaps;
    std::vector<Pending> _pending;
    std::vector<TextureState*> _cells;  // targets of atlases whose pictures wait to be painted
    int _drawDepth = 0;                 // of draws within draws, as a render target's within a frame
    Texture _white = Texture::Generate(1, 1, [](int, int) { return Color{1, 1, 1, 1}; }, {.smooth = false});
    std::shared_ptr<GpuTexture> _scratch;  // a pixel, for ReleaseOldScenes
    // Whether render targets are painted in the window's format and order of rows (see CopyRowsToWindow).
    bool _windowOrder = WindowRowsCopyAsTheyStand();
    // Where masks draw into a window that has no stencil, and the frames since it was last drawn into.
    std::shared_ptr<GpuTexture> _apart;
    int _apartUnused = 0;
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _slotBuffer = 0;
    GLuint _indexBuffer = 0;
    // Reads only the largest picture of a texture, without the choice between its mipmaps: by far the cheaper
    // sampling on a software rasteriser. Clamped, and repeating.
    std::array<GLuint, 2> _largestOnly = {};
    HiddenParts _hidden;
    Batcher _batcher{_slotCount};
    RegionBatches _pieces;
    std::shared_ptr<GpuTexture> _screen;
    std::vector<DrawList::PackedVertex> _shownVertices;
    std::vector<float> _shownSlots;
    std::vector<std::uint32_t> _shownIndices;
    int _screenWidth = 0;
    int _screenHeight = 0;
    // What has stood still on the screen, under and over what moves.
    StillPicture _still;
    Scissor _stillBox{0, 0, 0, 0};  // of the screen, which the kept pictures hold
    std::shared_ptr<GpuTexture> _under;
    Texture _over;
    // A rectangle of the screen that the over picture holds, and where the picture's corner stands for it.
    struct OverPart {
        Scissor pixels;
        Vec2 corner;
    };
    std::vector<OverPart> _overParts;
};

Renderer::Device::Device(int slotCount) : _slotCount(slotCount) {
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    for (GLuint* buffer : {&_vertexBuffer, &_slotBuffer, &_indexBuffer}) glGenBuffers(1, buffer);

    using Packed = DrawList::PackedVertex;
    const auto describe = [](GLuint attribute, int count, GLenum type, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, count, type, type != GL_FLOAT, stride, BufferOffset(offset));
    };
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    describe(GpuProgram::kPosition, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, x));
    describe(GpuProgram::kUv, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, u));
    describe(GpuProgram::kColor, 4, GL_UNSIGNED_BYTE, sizeof(Packed), offsetof(Packed, color));
    describe(GpuProgram::kField, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, edge));
    glBindBuffer(GL_ARRAY_BUFFER, _slotBuffer);
    describe(GpuProgram::kSlot, 1, GL_FLOAT, 0, 0);

    glGenSamplers(2, _largestOnly.data());
    for (const bool repeat : {false, true}) {
        const GLuint sampler = _largestOnly[repeat ? 1 : 0];
        for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
            glSamplerParameteri(sampler, axis, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        }
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    windowStencil = stencilBits > 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Prepare(*_white.State());
    // Every program that a screen's first frame may need is made: the driver may give up what its compiler holds for
    // the process, as Mesa's built-in functions (about 6 MiB, made again at the next compilation, a few milliseconds).
    glReleaseShaderCompiler();
}

Renderer::Device::~Device() {
    for (const GLuint buffer : {_vertexBuffer, _slotBuffer, _indexBuffer}) glDeleteBuffers(1, &buffer);
    glDeleteSamplers(2, _largestOnly.data());
    glDeleteVertexArrays(1, &_vertexArray);
}

std::shared_ptr<GpuTexture> Renderer::Device::NewTexture(const TextureOptions& options) const {
    auto texture = std::make_shared<GpuTexture>(_context);
    SetSampling(*texture, options);
    return texture;
}

// A new screen's pictures are decoded side by side. A picture kept without a level, the mipmaps or a part of it that a
// draw now reads is read again, before that draw.
void Renderer::Device::LoadFiles(const DrawList& list, int width, int height) {
    struct Load {
        Texture texture;
        int skipped;
        bool mipmaps;
        std::optional<Texels> part;
        std::future<Decoded> levels;
        std::shared_ptr<GpuTexture> kept;  // what is drawn until the picture is read again, and if it cannot be
    };
    std::vector<Load> loads;
    const bool settling = budget.Settling();
    for (const LevelNeed& need : FileLevelNeeds(list, width, height, settling)) {
        TextureState& texture = *need.texture.State();
        budget.NoteDrawn(texture);
        if (settling) budget.NoteNeed(need);
        int skipped = need.skippable;
        bool mipmaps = need.shrunk;
        std::optional<Texels> part = need.part;
        std::shared_ptr<GpuTexture> kept;
        if (!NeedsUpload(texture)) {
            // Read again, it is kept whole: a picture that grows on the screen is then read twice at most.
            kept = texture.gpu;
            if (kept->unreadable ||
                (kept->skippedLevels <= skipped && (kept->mipmapped || !mipmaps) && Holds(kept->part, part))) {
                continue;
            }
            // One that waits for a draw of an outer list is kept as it was read, until it is read again.
            if (const auto waiting = Waiting(&texture); waiting != _pending.end()) UploadWaiting(waiting);
            skipped = 0;
            mipmaps = mipmaps || kept->mipmapped;
            part = std::nullopt;
        }
        texture.gpu = NewTexture(texture.options);
        // As it will be kept, for a draw that reads it before its upload.
        texture.gpu->skippedLevels = skipped;
        texture.gpu->mipmapped = mipmaps;
        texture.gpu->part = part;
        const std::filesystem::path file = std::get<FileSource>(texture.source).file;
        const bool here = mipmaps && HalvesExactly(texture.width, texture.height);
        const double pixels = static_cast<double>(texture.width) * texture.height;
        loads.push_back({need.texture, skipped, mipmaps, part,
                         WorkerPool::Shared().Run(
                             [file, skipped, here, part] { return Decode(file, skipped, here, part); }, pixels),
                         std::move(kept)});
        loadedFiles = true;
    }
    // Each is uploaded as soon as it is decoded, while the larger ones are still being decoded.
    while (!loads.empty()) {
        const auto decoded = std::ranges::find_if(loads, [](const Load& load) {
            return load.levels.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
        });
        if (decoded == loads.end()) {
            if (!_mipmaps.Step()) loads.front().levels.wait_for(std::chrono::milliseconds(1));
            continue;
        }
        auto [levels, rows] = decoded->levels.get();
        Load load = {decoded->texture, decoded->skipped, decoded->mipmaps, decoded->part, {}, std::move(decoded->kept)};
        loads.erase(decoded);
        if (levels.empty()) {
            load.part = std::nullopt;
            Log::Error("[Texture] Cannot read the picture {}",
                       std::get<FileSource>(load.texture.State()->source).file.string());
            if (load.kept) {
                // The picture as it was kept draws on, rather than a blank, and is not asked for again.
                load.kept->unreadable = true;
                load.texture.State()->gpu = load.kept;
                continue;
            }
            levels.push_back(Bitmap::Blank(1, 1));
        }
        load.texture.State()->rows = rows;
        // Once every picture is decoded, the rest wait for the draws that read them, so that the rasteriser paints
        // the first of those while the others are uploaded. One whose mipmaps the graphics card draws goes at once.
        const int count = load.mipmaps ? MipmapCount(levels.front().width, levels.front().height, load.skipped) : 1;
        const bool decoding = std::ranges::any_of(loads, [](const Load& other) {
            return other.levels.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
        });
        Pending picture{load.texture, std::move(levels), load.skipped, load.mipmaps, load.part};
        if (decoding || std::ssize(picture.levels) < count) {
            Upload(picture);
        } else {
            _pending.push_back(std::move(picture));
        }
        _mipmaps.Step();
    }
    _mipmaps.Finish();
}

void Renderer::Device::Upload(const Pending& picture) {
    UploadLevels(*picture.texture.State()->gpu, picture.levels, picture.skipped, picture.mipmaps, &_mipmaps,
                 picture.part);
    budget.NoteUploaded(picture.texture);
}

// Uploads what a draw reads that awaits its upload. What was drawn before the first upload is handed to the
// rasteriser first, so that it paints while the pictures of later draws are uploaded.
void Renderer::Device::UploadFor(const Batch& batch, Handing& handing) {
    for (const TextureState* texture : batch.textures) {
        const auto waiting = Waiting(texture);
        if (!texture || waiting == _pending.end()) continue;
        if (handing.draws > 0 && handing.handed == 0) handing.HandOver();
        handing.bytes += UploadWaiting(waiting);
    }
}

std::vector<Renderer::Device::Pending>::iterator Renderer::Device::Waiting(const TextureState* texture) {
    return std::ranges::find(_pending, texture, [](const Pending& p) { return p.texture.State(); });
}

std::size_t Renderer::Device::UploadWaiting(std::vector<Pending>::iterator waiting) {
    std::size_t bytes = 0;
    for (const Bitmap& level : waiting->levels) bytes += level.bytes.size();
    Upload(*waiting);
    _pending.erase(waiting);
    return bytes;
}

void Renderer::Device::UploadRest() {
    for (const Pending& picture : _pending) Upload(picture);
    _pending.clear();
}

// Everything but a file's picture.
void Renderer::Device::Prepare(TextureState& texture) {
    if (auto* target = std::get_if<TargetSource>(&texture.source); target && target->cell) {
        return PrepareCell(texture, *target);
    }
    const bool fresh = NeedsUpload(texture);
    if (fresh) texture.gpu = NewTexture(texture.options);
    GpuTexture& gpu = *texture.gpu;

    if (auto* field = std::get_if<FieldSource>(&texture.source)) {
        UploadField(texture, *field, fresh);
    } else if (const auto* target = std::get_if<TargetSource>(&texture.source)) {
        if (fresh) {
            gpu.windowOrder = _windowOrder && texture.options.windowOrder;
            gpu.MakeTarget(texture.width, texture.height, gpu.windowOrder ? GL_BGRA_EXT : GL_RGBA);
        }
        if (!fresh && gpu.version == texture.version) return;
        gpu.version = texture.version;
        Draw(target->picture, {&gpu, texture.width, texture.height});
        texture.rows = PaintedRows(target->picture, texture.width, texture.height);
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

// A target of an atlas's waits to be painted with the others that changed. A cell taken anew is cleared whole, with the
// clear texels round it, since it may have been another's.
void Renderer::Device::PrepareCell(TextureState& texture, TargetSource& target) {
    AtlasCell& cell = *target.cell;
    AtlasState& atlas = cell.Atlas();
    if (!atlas.gpu || atlas.gpu->context.expired() || atlas.gpu->targetHeight < atlas.height) {
        targetsDropped = targetsDropped || atlas.gpu;
        atlas.gpu = NewTexture({.smooth = atlas.smooth});
        atlas.gpu->windowOrder = _windowOrder;
        atlas.gpu->MakeTarget(atlas.width, std::max(atlas.height, 1), _windowOrder ? GL_BGRA_EXT : GL_RGBA);
    }
    if (!texture.gpu || texture.gpu->storage != atlas.gpu) {
        texture.gpu = GpuTexture::CellOf(atlas.gpu, cell.Pixels());
        cell.painted = cell.Room();
    } else if (texture.gpu->version == texture.version) {
        return;
    }
    if (std::ranges::find(_cells, &texture) == _cells.end()) _cells.push_back(&texture);
}

// Those of one atlas in one pass, each region where a picture reached before or reaches now. A new picture of the
// atlas is cleared whole first.
void Renderer::Device::PaintCells() {
    while (!_cells.empty()) {
        AtlasState& atlas = std::get<TargetSource>(_cells.front()->source).cell->Atlas();
        DrawList pictures;
        std::vector<Scissor> regions;
        for (auto it = _cells.begin(); it != _cells.end();) {
            TextureState& texture = **it;
            auto& target = std::get<TargetSource>(texture.source);
            AtlasCell& cell = *target.cell;
            if (&cell.Atlas() != &atlas) {
                ++it;
                continue;
            }
            const Scissor pixels = cell.Pixels();
            // The atlas may have grown since it was prepared.
            if (texture.gpu->storage != atlas.gpu) texture.gpu = GpuTexture::CellOf(atlas.gpu, pixels);
            texture.rows = PaintedRows(target.picture, texture.width, texture.height);
            const Scissor reach = Moved(PaintedPart(texture, target.picture.IsEmpty()), pixels.left, pixels.bottom);
            const std::array both{cell.painted, reach};
            if (const Scissor region = BoundsOf(both); !IsEmpty(region)) regions.push_back(region);
            cell.painted = reach;
            // Unclipped, the cells' pictures share draw calls.
            const bool within = target.picture.LiesWithin(texture.width, texture.height);
            pictures.AddMoved(target.picture, pixels.left, pixels.bottom,
                              within ? std::nullopt : std::optional(pixels));
            texture.gpu->version = texture.version;
            it = _cells.erase(it);
        }
        GpuTexture& storage = *atlas.gpu;
        const Scissor whole{0, 0, storage.targetWidth, storage.targetHeight};
        if (std::exchange(storage.version, 1) == 0) regions.assign(1, whole);
        if (!regions.empty()) Draw(pictures, {&storage, whole.right, whole.top, 0, regions});
    }
}

void Renderer::Device::Blur(TextureState& texture, const BlurSource& blur) {
    const Vec2 size = {static_cast<float>(texture.width), static_cast<float>(texture.height)};
    const auto copyOf = [&](const Texture& source) {
        DrawList list;
        list.AddQuad(source, MakeQuad({}, {0, 0, size.x, size.y}, {0, 0, 1, 1}, {1, 1, 1, 1}));
        return list;
    };
    const Texture result = Texture::Target(texture.width, texture.height);
    const Texture between = Texture::Target(texture.width, texture.height);
    const auto pass = [&](const Texture& from, const Texture& to, std::optional<Vec2> step) {
        Prepare(*to.State());
        Draw(copyOf(from), {to.State()->gpu.get(), texture.width, texture.height}, step);
    };

    const DrawList whole = copyOf(blur.sharp);
    LoadFiles(whole, texture.width, texture.height);  // with the mipmaps that the copy needs
    Prepare(*blur.sharp.State());
    PaintCells();
    const bool target = std::holds_alternative<TargetSource>(blur.sharp.State()->source);
    if (target) BuildMipmaps(*blur.sharp.State()->gpu);
    pass(blur.sharp, result, {});
    if (target) SetSampling(*blur.sharp.State()->gpu, blur.sharp.State()->options);  // its mipmaps would go stale
    for (const float step : blur.steps) {
        pass(result, between, Vec2{step / size.x, 0});
        pass(between, result, Vec2{0, step / size.y});
    }
    texture.gpu = result.State()->gpu;
}

const GpuProgram& Renderer::Device::BlurProgram() {
    if (!_blur) {
        _blur.emplace(GpuProgram::Kind::Blur, 1);
        glReleaseShaderCompiler();
    }
    return *_blur;
}

const GpuProgram& Renderer::Device::ProgramFor(const Batch& batch) const {
    if (batch.state->stencil != Stencil::Test) return _mask;
    return batch.textures.size() == 1 && !batch.textures.front() ? _plain : _paint;
}

void Renderer::Device::Draw(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep) {
    {
        ++_drawDepth;
        const ScopeExit left([this] { --_drawDepth; });
        DrawOne(list, surface, blurStep);
    }
    if (_drawDepth == 0) UploadRest();
}

void Renderer::Device::DrawOne(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep) {
    LoadFiles(list, surface.width, surface.height);
    // Render targets draw lists of their own, so they go before any state is set for this one.
    for (const Run& run : list.Runs()) {
        if (run.texture) Prepare(*run.texture.State());
    }
    PaintCells();
    const Scissor whole{0, 0, surface.width, surface.height};
    const std::span<const Scissor> regions = surface.regions.empty() ? std::span(&whole, 1) : surface.regions;
    // What nothing shows is left out, the parts of pictures that paint nothing and of what an opaque picture hides.
    // A first picture that is copied instead is left out too.
    const std::optional<Base> copied = blurStep ? std::nullopt : CopiedFirst(list, regions);
    const DrawList& drawn = _hidden.LeaveOut(list, copied ? 1 : 0) ? _hidden.Visible() : list;
    if (!list.IsEmpty()) {
        _batcher.Sort(drawn);
        _pieces.Sort(drawn, _batcher, regions);
    }
    std::span<const RegionBatches::Piece> pieces =
        list.IsEmpty() ? std::span<const RegionBatches::Piece>() : std::span(_pieces.Pieces());
    if (!surface.target && !windowStencil && DrawMaskedApart(list, surface, regions, MaskedReach(pieces, _batcher)))
        return;
    if (surface.target) FitStencil(*surface.target, list);
    const std::optional<Base> base = copied                 ? copied
                                     : surface.base.picture ? std::optional(surface.base)
                                                            : std::nullopt;
    if (base && !surface.target) {
        if (!copied || !CopyRowsToWindow(*copied, regions)) CopyToWindow(*base, regions);
    } else if (base) {
        CopyBase(*base, surface, regions);
    }
    if (!list.IsEmpty()) {
        glBindVertexArray(_vertexArray);
        Stream(GL_ARRAY_BUFFER, _vertexBuffer, _pieces.Vertices());
        Stream(GL_ARRAY_BUFFER, _slotBuffer, _pieces.Slots());
        Stream(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, _pieces.Indices());
    }
    Bind(surface);
    Scissor reach = regions.front();
    for (const Scissor& region : regions) {
        if (!base) Clear(surface, region, false);
        reach = Union(reach, region);
    }
    // Every mask takes back what it adds to the stencil, so it needs clearing only where masks are drawn.
    if (const Scissor masked = MaskedReach(pieces, _batcher); base && masked.right > masked.left) {
        Clear(surface, masked, true);
    }
    DrawBatches(surface, reach, pieces, blurStep);
    if (surface.target && surface.regions.empty()) surface.target->KeepStencil(false);
}

void Renderer::Device::DrawScreen(const DrawList& list, std::span<const Scissor> regions,
                                  std::span<const std::int32_t> pairs) {
    const Surface screen{
        .target = _screen.get(), .width = _screenWidth, .height = _screenHeight, .clearAlpha = 1, .regions = regions};
    const StillPicture::Use use = _still.Follow(list, pairs, _screenWidth, _screenHeight);
    if (use == StillPicture::Use::None) {
        targetsDropped = targetsDropped || _under || _over;
        _under.reset();
        _over = {};
        _overParts.clear();
        if (painted) painted = MovingPixels(list, regions, {});
        return Draw(list, screen);
    }
    KeepStillPictures(use, regions);
    LoadFiles(list, _screenWidth, _screenHeight);  // which the budget counts as drawn
    DrawList& moving = _still.Moving();
    std::vector<Scissor> over;
    std::vector<Vec2> corners;
    for (const OverPart& part : _overParts) {
        for (const Scissor& shown : Within(std::span(&part.pixels, 1), regions)) {
            over.push_back(shown);
            corners.push_back(part.corner);
        }
    }
    if (painted) {
        painted = MovingPixels(moving, regions, _still.MovingStill());
        painted->copied = AreaOf(regions);
        painted->over = AreaOf(over);
    }
    for (std::size_t i = 0; i < over.size(); ++i) AddPicture(moving, _over, std::span(&over[i], 1), corners[i]);
    Surface between = screen;
    between.base = {_under.get(), _stillBox.left, _stillBox.bottom};
    Draw(moving, between);
}

// The window has no stencil, which would cost as much memory as its picture for the few frames that draw masks into
// it. The parts of its regions where masks draw are painted into a picture of their own that has one, and copied in;
// the rest are painted straight into the window. False when no mask draws within the regions.
bool Renderer::Device::DrawMaskedApart(const DrawList& list, const Surface& window, std::span<const Scissor> regions,
                                       const Scissor& masked) {
    std::vector<Scissor> inside, outside;
    for (const Scissor& region : regions) {
        const Scissor part = Intersection(region, masked);
        if (IsEmpty(part)) {
            outside.push_back(region);
            continue;
        }
        inside.push_back(part);
        AddOutside(region, masked, outside);
    }
    if (inside.empty()) return false;
    if (!outside.empty())
        Draw(list, {window.target, window.width, window.height, window.clearAlpha, outside, window.base});
    Scissor reach = inside.front();
    for (const Scissor& part : inside) reach = Union(reach, part);
    GpuTexture& picture = ApartPicture(reach.right - reach.left, reach.top - reach.bottom);
    Draw(list,
         {&picture, window.width, window.height, window.clearAlpha, inside, window.base, reach.left, reach.bottom});
    CopyToWindow({&picture, reach.left, reach.bottom}, inside);
    return true;
}

GpuTexture& Renderer::Device::ApartPicture(int width, int height) {
    _apartUnused = 0;
    if (!_apart || _apart->targetWidth < width || _apart->targetHeight < height) {
        targetsDropped = targetsDropped || _apart;
        _apart = NewTexture({.smooth = false});
        _apart->MakeTarget(width, height);
    }
    return *_apart;
}

// Kept for a second of frames that draw no masks into the window.
void Renderer::Device::EndWindowFrame() {
    constexpr int kUnusedFramesKeeping = 60;
    if (_apart && ++_apartUnused > kUnusedFramesKeeping) {
        _apart.reset();
        targetsDropped = true;
    }
}

// One draw for all of them: a software rasteriser pays for each copy of a rectangle into the window, whose pixels are
// laid out unlike a picture's, as for a pass of its own.
void Renderer::Device::CopyToWindow(const Base& base, std::span<const Scissor> regions) {
    const auto width = static_cast<float>(base.picture->targetWidth);
    const auto height = static_cast<float>(base.picture->targetHeight);
    const Vec2 corner{static_cast<float>(base.x), static_cast<float>(base.y)};
    _shownVertices.clear();
    _shownIndices.clear();
    for (const Scissor& region : regions) {
        const auto first = static_cast<std::uint32_t>(_shownVertices.size());
        const auto [left, bottom] = std::pair(static_cast<float>(region.left), static_cast<float>(region.bottom));
        const auto [right, top] = std::pair(static_cast<float>(region.right), static_cast<float>(region.top));
        for (const auto& [x, y] : {std::pair{left, bottom}, {left, top}, {right, top}, {right, bottom}}) {
            _shownVertices.push_back(
                {x, y, (x - corner.x) / width, (y - corner.y) / height, {255, 255, 255, 255}, 0, 0});
        }
        _shownIndices.insert(_shownIndices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    _shownSlots.assign(_shownVertices.size(), 0);
    glBindVertexArray(_vertexArray);
    Stream(GL_ARRAY_BUFFER, _vertexBuffer, std::span<const DrawList::PackedVertex>(_shownVertices));
    Stream(GL_ARRAY_BUFFER, _slotBuffer, std::span<const float>(_shownSlots));
    Stream(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, std::span<const std::uint32_t>(_shownIndices));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _screenWidth, _screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The picture is opaque: its pixels replace the window's, which need not be read.
    glDisable(GL_BLEND);
    _paint.Use(_screenWidth, _screenHeight);
    _paint.SetPart(0, PartWindow(base.picture));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, base.picture->name);
    glBindSampler(0, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_shownIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    glEnable(GL_BLEND);
}

// A software rasteriser keeps the window's rows in the other order from a picture's, and its pixels in another
// format, so a copy into the window from anything else is painted as a draw would be. From a picture already in the
// window's format and order of rows it copies the rows as they stand: 1 ms of processor time for 1920x1080 instead of
// 12 to 14. So it paints every render target that way, as a shaken backdrop's kept picture: upside down, which costs
// nothing, and in BGRA, as the copies between such targets are.
bool Renderer::Device::CopyRowsToWindow(const Base& base, std::span<const Scissor> regions) {
    if (!base.picture->windowOrder) return false;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, base.picture->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (const Scissor& region : regions) {
        const auto [bottom, top] = StoredRows(base.picture, base.y, region.bottom, region.top);
        glBlitFramebuffer(region.left - base.x, bottom, region.right - base.x, top, region.left, region.bottom,
                          region.right, region.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return true;
}

// What changes from frame to frame keeps near what moves, so the kept pictures hold only what lies there: they are
// painted anew when what stands still is sorted anew, and made larger once something changes outside them.
void Renderer::Device::KeepStillPictures(StillPicture::Use use, std::span<const Scissor> regions) {
    const Scissor shown = BoundsOf(regions);
    const Scissor& moves = _still.MovingReach();
    Scissor changed = IsEmpty(moves) ? shown : IsEmpty(shown) ? moves : Union(shown, moves);
    if (IsEmpty(changed)) changed = {0, 0, _screenWidth, _screenHeight};
    if (use == StillPicture::Use::Repaint || !_under) {
        PaintStillPictures(changed);
    } else if (!IsEmpty(shown) && !Contains(_stillBox, shown)) {
        PaintStillPictures(Union(_stillBox, changed));
    }
}

void Renderer::Device::PaintStillPictures(const Scissor& box) {
    _stillBox = box;
    const int boxWidth = box.right - box.left, boxHeight = box.top - box.bottom;
    if (!_under || _under->targetWidth != boxWidth || _under->targetHeight != boxHeight) {
        targetsDropped = targetsDropped || _under;
        _under = NewTexture({.smooth = false});
        _under->MakeTarget(boxWidth, boxHeight);
    }
    Draw(_still.Under(), {.target = _under.get(),
                          .width = _screenWidth,
                          .height = _screenHeight,
                          .clearAlpha = 1,
                          .x = box.left,
                          .y = box.bottom});
    // The picture over what moves holds only what it has there, which lies in rows of cells often far apart: they are
    // laid side by side, each painted where it lies.
    const std::vector<Scissor> reach = Within(_still.OverReach(), std::span(&box, 1));
    _overParts.clear();
    if (_still.Over().IsEmpty() || reach.empty()) {
        targetsDropped = targetsDropped || _over;
        _over = {};
        return;
    }
    const SideBySide laid = LaidSideBySide(reach);
    if (!_over || _over.Width() < laid.width || _over.Height() < laid.height) {
        targetsDropped = targetsDropped || _over;
        _over =
            Texture::Target(laid.width, laid.height, {}, {.name = "still over", .smooth = false, .windowOrder = false});
    }
    Prepare(*_over.State());
    for (std::size_t i = 0; i < reach.size(); ++i) {
        const int x = reach[i].left - laid.corners[i].first, y = reach[i].bottom - laid.corners[i].second;
        _overParts.push_back({reach[i], {static_cast<float>(x), static_cast<float>(y)}});
        Draw(_still.Over(), {.target = _over.State()->gpu.get(),
                             .width = _screenWidth,
                             .height = _screenHeight,
                             .regions = std::span(&reach[i], 1),
                             .x = x,
                             .y = y});
    }
}

// A software rasteriser holds on to what each of its few scenes last drew from and into, pictures and targets, until
// that scene is used again, which may be never: each new one takes the first that is free. Scenes that follow each
// other at once, each waiting behind the one before, take them all in turn, and the pictures that the game gave up go.
void Renderer::Device::ReleaseOldScenes() {
    constexpr int kScenes = 8;
    if (!_scratch) {
        _scratch = NewTexture({.smooth = false});
        _scratch->MakeTarget(1, 1);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _scratch->framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int scene = 0; scene < kScenes; ++scene) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
    }
}

void Renderer::Device::DrawBatches(const Surface& surface, const Scissor& region,
                                   std::span<const RegionBatches::Piece> pieces, std::optional<Vec2> blurStep) {
    Handing handing;
    for (const RegionBatches::Piece& piece : pieces) {
        const Batch& batch = _batcher.Batches()[piece.batch];
        UploadFor(batch, handing);
        const GpuProgram& program = blurStep ? BlurProgram() : ProgramFor(batch);
        program.Use(surface.width, surface.height, UpsideDown(surface));
        if (blurStep) program.SetBlurStep(blurStep->x, blurStep->y);
        ApplyState(batch, region, surface);
        // Unused slots are bound too: one left holding the surface's own texture would be a feedback loop.
        for (int slot = _slotCount - 1; slot >= 0; --slot) {
            const TextureState* texture = slot < std::ssize(batch.textures) ? batch.textures[slot] : nullptr;
            glActiveTexture(GL_TEXTURE0 + slot);
            glBindTexture(GL_TEXTURE_2D, (texture ? texture : _white.State())->gpu->name);
            // Where no mipmap would be read, a draw need not choose between them.
            const bool largest =
                !blurStep && texture && texture->options.smooth && (batch.shrunkSlots >> slot & 1) == 0;
            glBindSampler(slot, largest ? _largestOnly[texture->options.repeat ? 1 : 0] : 0);
            program.SetPart(slot, PartWindow(texture));
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(piece.indexCount), GL_UNSIGNED_INT,
                       BufferOffset(piece.firstIndex * sizeof(std::uint32_t)));
        ++drawCalls;
        handing.Drawn();
    }
}

void Renderer::TuneAllocator() {
    // Left to tune itself, the allocator would hold on to the memory of every picture once decoded.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // It would also give every thread that allocates while the others do an arena of its own, and keep the free memory
    // at the top of each (2 to 10 MiB on the menu): each picture decoded side by side, each glyph's field, each of a
    // software rasteriser's threads. Four shared arenas cost a battle's frame no measurable time.
    mallopt(M_ARENA_MAX, 4);
}

Renderer::Renderer(int textureSlots)
    : _device(std::make_unique<Device>(textureSlots > 0 ? textureSlots : BestSlotCount())) {}

Renderer::~Renderer() = default;

GLuint Renderer::Device::Screen(int width, int height, bool& fresh) {
    fresh = !HasScreen() || _screenWidth != width || _screenHeight != height;
    if (fresh) {
        std::tie(_screenWidth, _screenHeight) = std::pair(width, height);
        _screen.reset();
        if (!paintsWindow) {
            _screen = NewTexture({.smooth = false});
            _screen->MakeTarget(width, height);
        }
    }
    return ScreenFramebuffer();
}

void Renderer::DrawToWindow(const DrawList& list, int width, int height) {
    const Scissor whole{0, 0, width, height};
    DrawToWindow(list, width, height, std::span(&whole, 1));
}

bool Renderer::DrawToWindow(const DrawList& list, int width, int height, std::span<const Scissor> regions,
                            std::span<const std::int32_t> pairs) {
    bool fresh = false;
    const GLuint screen = _device->Screen(width, height, fresh);
    _device->drawCalls = 0;
    const Scissor whole{0, 0, width, height};
    _device->DrawScreen(list, fresh ? std::span(&whole, 1) : regions, fresh ? std::span<const std::int32_t>() : pairs);
    // The rasteriser paints the frame while the pictures that it no longer needs are let go.
    glFlush();
    _device->EndWindowFrame();
    const bool dropped = _device->budget.EndFrame();
    if (std::exchange(_device->targetsDropped, false) || dropped) _device->ReleaseOldScenes();
    // Building a screen and decoding its pictures leave the allocator's arenas with free memory that it would keep.
    // Handing it back takes a millisecond or two, beside the game's thread.
    if (std::exchange(_device->loadedFiles, false) || dropped) WorkerPool::Shared().Run([] { malloc_trim(0); });
    if (screen != 0) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        BlitToWindow(whole);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return !fresh;
}

Bitmap Renderer::DrawToBitmap(const DrawList& list, int width, int height) {
    const std::shared_ptr<GpuTexture> target = _device->NewTexture({});
    target->MakeTarget(width, height);
    _device->drawCalls = 0;
    _device->Draw(list, {.target = target.get(), .width = width, .height = height, .clearAlpha = 1});
    _device->budget.EndFrame();
    Bitmap bitmap = Bitmap::Blank(width, height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.bytes.data());
    return bitmap;
}

Bitmap Renderer::WindowPicture() const {
    const bool shown = _device->HasScreen();
    Bitmap bitmap = Bitmap::Blank(shown ? _device->ScreenWidth() : 1, shown ? _device->ScreenHeight() : 1);
    if (!shown) return bitmap;
    glBindFramebuffer(GL_FRAMEBUFFER, _device->ScreenFramebuffer());
    glReadPixels(0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.bytes.data());
    return bitmap;
}

void Renderer::PaintIntoWindow() { _device->paintsWindow = true; }

void Renderer::Finish() { glFinish(); }

void Renderer::NewScreen() { _device->budget.NewScreen(kNewScreenFrames); }

std::string Renderer::DeviceName() const { return DriverText(GL_RENDERER); }

bool Renderer::IsSoftware() const { return IsSoftwareDriver(); }

std::string Renderer::ApiName() const { return DriverText(GL_VERSION); }

int Renderer::DrawCalls() const { return _device->drawCalls; }

void Renderer::CountPixels(bool on) { _device->painted = on ? std::optional(PaintedPixels()) : std::nullopt; }

const PaintedPixels& Renderer::LastPainted() const {
    static const PaintedPixels kNone;
    return _device->painted ? *_device->painted : kNone;
}

}  // namespace qv
