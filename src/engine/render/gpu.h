// Owners of OpenGL objects, and the renderer's shaders. Private to the renderer.
#pragma once

#include <GLES3/gl31.h>
// After it: BGRA.
#include <GLES2/gl2ext.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/composed_layers.h"
#include "engine/render/draw_list.h"
#include "engine/render/soft_rings.h"

namespace qv {

// OpenGL takes an offset into the bound buffer as a pointer.
inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// What lives as long as the renderer's context: the objects of large targets given up, whose storage the software
// rasteriser hands back to the kernel as they are deleted, 1.5 to 2.5 ms for each of a pan's layers' pictures. The
// five go in one frame once the pan ends, so they are deleted one a frame from the next.
struct GpuContext {
    GpuContext() = default;
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;
    ~GpuContext();

    struct Objects {
        GLuint texture = 0, framebuffer = 0, stencil = 0;
    };
    std::vector<Objects> givenUp;
    static constexpr std::size_t kDeletedApart = 4 << 20;  // bytes of a target's storage
    // Beyond so many waiting, as where large targets would be made and given up in every frame, one goes at once.
    static constexpr std::size_t kMostWaiting = 8;

    // The storage of targets given up that the next of their kind want again at the same size, instead of storage that
    // the rasteriser zeroes on the game's thread in fresh pages: a fight's pans show the same stretch of the back
    // layer, whose picture is the first and the narrowest of a pan's, 9 MiB at 1920x1080, and each makes the light's
    // picture and the layers' one at its end, both of the scenery's size, where their rooms in the heap often lay
    // elsewhere (1 to 10 ms each). The smallest few of those given up are kept, each until it has waited so many frames
    // or a new screen comes. The memory that a picture kept in memory too was read back into goes with them, for the
    // next to be read into: made anew on a worker, it came late when the pool was busy (2 to 9 ms waited).
    struct Kept {
        Objects objects;
        int width = 0, height = 0;
        bool windowOrder = false;
        int frames = 0;  // waited
        std::future<std::vector<std::uint8_t>> memory = {};
    };
    std::vector<Kept> kept;
    static constexpr std::size_t kMostKept = 3;
    static constexpr int kKeptFramesWaiting = 1200;

    // Whether it took those objects, as one kept: else they are the caller's to give up, and its memory goes.
    bool Keep(Kept storage);
    // Objects kept of that size and order, if any, and into `memory` the memory kept with them, where it is asked for:
    // else it goes.
    std::optional<Objects> TakeKept(int width, int height, bool windowOrder,
                                    std::future<std::vector<std::uint8_t>>* memory = nullptr);
    bool Holds(int width, int height, bool windowOrder) const;
    // As a new screen comes: the last screen's targets, which the last frames' lists may still hold, keep nothing.
    void LetKeptGo();
    int screens = 0;  // come so far

    // The first of them, if any; and the kept storage, once it has waited too long. Once a frame.
    void DeleteNext();

private:
    void GiveUp(const Objects& objects);
    void GiveUp(Kept& storage);
    static void FreeMemory(Kept& storage);
    static void Delete(const Objects& objects);
};

// Textures may outlive the context they were uploaded to; `context` expires with it and takes their objects along.
struct GpuTexture {
    explicit GpuTexture(std::weak_ptr<GpuContext> owner);
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();

    // Gives the texture empty storage, and a framebuffer that draws into it: in the same format as a picture file's, or
    // in the window's format and order of rows when `windowOrder` is set. The storage of a target given up is taken
    // where one of that size is kept, holding its last pixels: every draw into a target clears what it paints.
    void MakeTarget(int width, int height);
    // Gives a target a stencil, of undefined contents, or takes it away.
    void KeepStencil(bool kept);
    // Reads those pixels of a target's picture, as a texture of that size would, and owns nothing of it.
    static std::shared_ptr<GpuTexture> CellOf(std::shared_ptr<GpuTexture> storage, DrawList::Scissor pixels);

    std::weak_ptr<GpuContext> context;
    GLuint name = 0;
    GLuint framebuffer = 0;
    GLuint stencil = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    int unmaskedDraws = 0;  // in a row, into a target that has a stencil
    std::uint32_t version = 0;
    // A file's picture: the levels of the whole that it leaves out, and whether it holds all the smaller ones.
    int skippedLevels = 0;
    bool mipmapped = false;
    // The levels that its storage holds, and the first that its draws read, as it was last bound.
    int levels = 1;
    int baseLevel = 0;
    bool unreadable = false;  // its file could not be read again for more levels
    // A target kept in the window's format and order of rows, from the top, which a software rasteriser copies into the
    // window, and into another such target, as they stand. Its framebuffer is told so, and paints the very pixels that
    // the window would; read as a texture, its picture is upside down.
    bool windowOrder = false;
    // A target's picture read back into memory, while `pixelsCurrent`, and the window's frame in which it was last
    // painted.
    KeptPixels pixels;
    // Their memory, taken beside the game's thread as the picture is painted: its new pages cost more than the read.
    // Given back beside it too, from this size on.
    std::future<std::vector<std::uint8_t>> pixelsMemory;
    static constexpr std::size_t kFreedBeside = 1 << 20;
    bool pixelsCurrent = false;
    std::uint64_t paintedFrame = 0;
    // Of a target painted ahead in bands: the rows of its picture's version `aheadVersion` painted so far, from the
    // bottom.
    std::uint32_t aheadVersion = 0;
    int aheadRows = 0;
    // A target whose storage is kept for the next of its kind once it is given up (`GpuContext::Keep`), as is a large
    // one whose picture is kept in memory too (`TextureOptions::keptInMemory`), a fight's.
    bool keptOnceGivenUp = false;
    bool keptInMemory = false;
    int screen = 0;  // the context's, when it was made
    // The part of a file's picture that it holds, in the texels of the whole's largest level; none for all of it.
    std::optional<DrawList::Scissor> part;
    // A cell's: the target whose name it reads, and where in it.
    std::shared_ptr<GpuTexture> storage;
    std::optional<DrawList::Scissor> cell;

private:
    GpuTexture(std::weak_ptr<GpuContext> owner, GLuint borrowed) : context(std::move(owner)), name(borrowed) {}
    // Takes the objects of a target of that size given up and kept, with the sampling that this texture was given, and
    // the memory kept with them.
    bool TakeKept(int width, int height);
    std::future<std::vector<std::uint8_t>> MemoryToKeep(std::size_t bytes);
    void FreeBeside(std::future<std::vector<std::uint8_t>> memory);
};

class GpuProgram {
public:
    // A falloff program paints a round falloff of one colour, straight between its stops, worked out at each pixel from
    // where its texture coordinates lie in a picture of the falloff filling it, which it never reads.
    enum class Kind : std::uint8_t { Paint, Mask, Blur, Falloff };
    enum Attribute : std::uint8_t { kPosition, kUv, kColor, kField, kSlot };

    // Each vertex picks one of `slots` textures; none paints plain colour. Throws when the driver refuses the shaders.
    GpuProgram(Kind kind, int slots, std::span<const FalloffStop> falloff = {});
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    ~GpuProgram();

    // Points the bound vertex array at a buffer of packed vertices and one of their slots, where the programs read
    // them.
    static void DescribeVertices(GLuint vertexBuffer, GLuint slotBuffer);

    // Draws in the pixels of a target of that size.
    void Use(int targetWidth, int targetHeight) const;
    // The texture in `slot` holds only a part of its picture, which the texture coordinates cover whole: a coordinate
    // is read at `coordinate * scale + offset`, (scale x, scale y, offset x, offset y).
    void SetPart(int slot, const std::array<float, 4>& scaleAndOffset) const;
    void SetBlurStep(float u, float v) const;

private:
    GLuint _program = 0;
    GLint _toClip = -1;         // from pixels: a scale and an offset
    std::vector<GLint> _parts;  // of each slot
    GLint _blurStep = -1;
};

// Makes a texture's smaller pictures by drawing each from the one before, with a program of its own. A software
// rasteriser would otherwise build them with its internal blitter, whose shaders it compiles again in every process,
// once for each kind of size (a side a power of two or not): a tenth of a second each, on the game's thread.
class GpuMipmaps {
public:
    GpuMipmaps();
    GpuMipmaps(const GpuMipmaps&) = delete;
    GpuMipmaps& operator=(const GpuMipmaps&) = delete;
    ~GpuMipmaps();

    // Levels 1 to `lastLevel` of a texture whose storage holds them are to be drawn, from its level 0. The texture
    // must not be drawn until they are finished.
    void Start(GLuint texture, int width, int height, int lastLevel);
    // Draws the next level of each texture started. A level waits for the one before it to be painted, so a texture
    // steps one level at a time, between the uploads of others. True while some are not finished.
    bool Step();
    // Before a texture of that size is started: a software rasteriser compiles the program's first draws for each
    // kind of texture that it reads (a side a power of two or not, one level of it or several), 6 to 10 ms on this
    // thread, so they are drawn once into a small one of the same kind, while the caller waits for its pictures.
    void Ready(int width, int height);
    // Draws all that is left, and has each texture read with its mipmaps. Leaves the framebuffer, program, sampler and
    // vertex array of unit 0 unbound, and blending on.
    void Finish();

private:
    struct Picture {
        GLuint texture;
        int width;
        int height;
        int lastLevel;
        int next;
    };
    void Draw(Picture& picture) const;
    void Bind() const;
    void Unbind() const;

    std::vector<Picture> _started;
    unsigned _readyKinds = 0;  // a bit for each kind of size readied
    GLuint _program = 0;
    GLuint _framebuffer = 0;
    GLuint _sampler = 0;
    GLuint _vertexArray = 0;
};

}  // namespace qv
