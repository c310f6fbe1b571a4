// The renderer's side of the graphics card: what it keeps there from frame to frame, and how a draw list is painted
// into a surface. Its work is spread over the renderer's files by job: the driver, the files' pictures, the other
// textures, the targets' pictures painted whole or ahead in bands, the cells of atlases, the blur, the draw of a list,
// the masks painted apart, the window and the kept still pictures. Private to the renderer.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/code_pages.h"
#include "engine/render/batcher.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_kinds.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/heap_room.h"
#include "engine/render/hidden_parts.h"
#include "engine/render/kept_free_memory.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/picture_triangles.h"
#include "engine/render/plain_triangles.h"
#include "engine/render/region_batches.h"
#include "engine/render/renderer.h"
#include "engine/render/repeated_pictures.h"
#include "engine/render/row_coverage.h"
#include "engine/render/still_picture.h"
#include "engine/render/texture.h"
#include "engine/render/texture_budget.h"
#include "engine/render/texture_levels.h"
#include "engine/render/texture_state.h"
#include "engine/render/unchanged_cover.h"

namespace qv {

inline constexpr std::size_t kFileTextureBytes = 48 << 20;

// A picture copied into every region instead of clearing it, its corner at (x, y) of the surface.
struct Base {
    const GpuTexture* picture = nullptr;
    int x = 0;
    int y = 0;
};

// The rows of a picture held in memory, from the bottom, in the window's order of channels.
struct HeldRows {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    bool fromTop = false;  // as a picture painted in memory keeps them, to upload

    const std::uint8_t* Row(int y) const {
        return bytes + static_cast<std::size_t>(fromTop ? height - 1 - y : y) * width * 4;
    }
};

// Each vertex's run; false where one is shared by two.
bool RunsOfVertices(const DrawList& list, std::vector<std::uint32_t>& runOf);

// A run's triangle as the processor paints it, within its own reach and its run's.
struct PaintedShape {
    std::array<DrawList::PackedVertex, 3> corners;
    Shading shading;
    DrawList::Scissor reach;
    std::uint32_t run;
};

struct Surface {
    GpuTexture* target;  // none for the window's own framebuffer, which has no stencil
    int width;
    int height;
    float clearAlpha = 0;
    std::span<const DrawList::Scissor> regions = {};  // to repaint, keeping the rest; none is the whole
    // Copied into every region instead of clearing it, and holding them all. All are copied before any is painted: a
    // software rasteriser finishes what it was painting into a target before each copy into it.
    Base base = {};
    // The target's corner among the pixels, where it holds only those from there on.
    int x = 0;
    int y = 0;
    // The regions hold already what lies under the list: they are neither cleared nor copied into.
    bool filled = false;
    // The base is held in memory, as a shaken screen's moved picture: what memory holds of the list over it is painted
    // there region by region, as over a first picture copied.
    bool overHeld = false;
};

struct Decoded {
    std::vector<Bitmap> levels;
    RowCoverage rows;  // of the largest level
    std::uint32_t softLevels = 0;
};

// How a file's picture is read: without its first levels, with its mipmaps, and only a part of it (none for the whole).
struct Reading {
    int skipped = 0;
    bool mipmaps = false;
    std::optional<Texels> part;
    bool operator==(const Reading&) const = default;
};

// The driver's, and what it tells of itself.
bool WindowRowsCopyAsTheyStand();
bool WindowRowsCopyAsTheyStand(std::string_view renderer, std::string_view version, std::string_view extensions);
int BestSlotCount();
// Where the driver compiles shaders by a library whose code it runs only then.
std::shared_ptr<LibraryCode> SoftwareCompilerCode();
// Where the driver's past scenes hold on to the targets that they painted until they are used again.
bool PastScenesHoldTargets();
// Where the driver reads a draw's vertices as the draw is made, so that their buffer may be written again at once.
bool ReadsVerticesAtDraw();

// Uploads those rows of a picture painted in memory, in the window's format and order, into the target's.
void UploadRows(const GpuTexture& target, const ComposedFrame& frame, std::span<const DrawList::Scissor> regions);

// A run that paints no pixel, as the quads of no size that a held cache adds for the targets that it paints ahead.
bool PaintsNothing(const DrawList& list, const DrawList::Run& run);

// The pixels that a run of one upright quad shows of its picture at its own size, on whole pixels, every corner white;
// none for any other run.
std::optional<DrawList::Scissor> ShownAtOwnSize(const DrawList& list, const DrawList::Run& run);

// How coordinates reach a picture as it is kept: upside down in a target kept in the window's order.
std::array<float, 4> PartWindow(const GpuTexture* picture);
// How a texture's coordinates reach the part of its picture that it holds.
std::array<float, 4> PartWindow(const TextureState* texture);
// The level of the texture as kept that every member of the batch reads alone in the slot; none where they read
// through the mipmaps.
std::optional<int> LevelAlone(const TextureState* texture, const Batcher::Batch& batch, int slot);

bool NeedsUpload(const TextureState& texture);
void SetSampling(const GpuTexture& texture, const TextureOptions& options);
// A large picture's parts on the workers' threads.
void PremultiplyAlpha(Bitmap& bitmap);
// Storage for exactly the levels that draws read, so that the driver keeps room for no others. With `mipmaps`, those
// smaller ones that `levels` lacks are drawn by `drawer`. Where a room is open, the storage is taken from it.
void UploadLevels(GpuTexture& texture, const std::vector<Bitmap>& levels, int skipped, bool mipmaps, GpuMipmaps* drawer,
                  std::optional<Texels> part = std::nullopt, const HeapRoom* room = nullptr);
// What the graphics card takes to keep a file's picture read so.
std::size_t StorageBytes(const TextureState& texture, int skipped, bool mipmaps, const std::optional<Texels>& part);

// A buffer that each list's vertices or indices are streamed into.
struct StreamedBuffer {
    GLuint name = 0;
    // Whether its storage is kept and written again in place, where the driver has read the last list's vertices by
    // then: storage of its own for every list is taken afresh by a software rasteriser, zeroed, written and freed at
    // the next. A graphics card may still be reading them, so there each list takes new storage.
    bool inPlace = false;
    std::size_t capacity = 0;  // in bytes, where it is kept
};

template <class T>
void Stream(GLenum kind, StreamedBuffer& buffer, std::span<const T> data) {
    glBindBuffer(kind, buffer.name);
    const auto bytes = static_cast<GLsizeiptr>(data.size_bytes());
    if (!buffer.inPlace) return glBufferData(kind, bytes, data.data(), GL_STREAM_DRAW);
    if (data.size_bytes() > buffer.capacity) {
        buffer.capacity = std::max(data.size_bytes(), buffer.capacity * 2);
        glBufferData(kind, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(kind, 0, bytes, data.data());
}

// A run of a frame's moving shapes as the processor paints it from what is held in memory: plain triangles, or
// triangles of a picture's level, or quads of the picture over what moves laid at its own size.
struct HeldPicture {
    std::array<DrawList::PackedVertex, 3> corners;
    DrawList::Scissor reach;  // the pixels that it may paint
    PictureTexels texels;
};
struct HeldQuad {
    DrawList::Scissor pixels;
    int x = 0, y = 0;  // where the picture's lower left corner lies
};
struct HeldRun {
    DrawList::Scissor clip;
    std::vector<PlainTriangle> plain;
    std::vector<HeldPicture> pictures;
    std::vector<HeldQuad> over;
    const KeptPixels* overPixels = nullptr;
};
class Renderer::Device {
public:
    using Batch = Batcher::Batch;
    using Scissor = DrawList::Scissor;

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
    // What the screen's frames know of a list that the screen shows whole, though painted otherwise, so that the next
    // frame's regions and pairs may be found against it: nothing stands still yet.
    void FollowShownWhole(const DrawList& list);
    void ForgetTrianglePixels() { _trianglePixels.clear(); }
    void ForgetStillPictures();
    void KeepStillPictures(StillPicture::Use use, std::span<const Scissor> regions);
    // Paints them anew, holding what stands still within `box` of the screen.
    void PaintStillPictures(const Scissor& box);
    void Painted(GpuTexture& picture) const;
    // Finds the areas of movers whose pictures come back, and returns the regions less their cells that show already
    // what they would.
    std::vector<Scissor> FollowMovers(const DrawList& moving, std::size_t movingTriangles,
                                      std::span<const Scissor> regions);
    double OverArea(std::span<const Scissor> regions) const;
    // Paints the moving shapes between the kept still pictures, copying the areas of movers whose pictures are kept.
    void DrawMovers(DrawList& moving, const Surface& between, std::size_t movingTriangles);
    void KeepMoversPictures(const DrawList& moving, const Base& under);
    // Copies the parts of a kept area from the slots of its cells.
    void CopyKeptCells(const RepeatedPictures::Area& area, const Surface& surface, std::span<const Scissor> parts);
    // Once the screen is another, or nothing lies under what moves.
    void ForgetMoversPictures();
    void RenewMoversPictures();
    void DrawPart(const DrawList& moving, std::span<const std::uint8_t> keep, const Surface& surface,
                  std::span<const std::uint8_t> still);
    // Where the moving shapes are painted: the parts of the regions outside every kept area, with the triangles painted
    // there, and each area's parts, with the triangles that follow its picture.
    struct MoverParts {
        std::span<const Scissor> outside;
        const DrawList& outsideList;
        std::span<const std::vector<Scissor>> within;
        std::span<const DrawList> withinLists;
    };
    // Composes the regions in memory, where every run reads what is held there, uploads them and copies them into the
    // window; false, painting nothing, where one does not.
    bool ComposeMovers(const DrawList& moving, const Surface& between, const MoverParts& parts);
    // The picture under what moves read back; where it was painted in this frame, not yet, and memory of its new size
    // is made ready for the read in the next.
    bool ReadUnder();
    // Whether the screen is small enough for the memory that its frames so composed hold.
    static constexpr double kMostComposedBytes = 32 << 20;
    bool ComposesMovers() const;
    // The regions are composed a band of so many rows at a time, in memory and in the picture that the window copies
    // them from, so that neither holds more than a band of the screen.
    static constexpr int kComposedBandRows = 128;
    // A band's regions painted in memory, which touches nothing of the driver's and so may run on a worker, and then
    // uploaded and copied into the window.
    double PaintBand(const Scissor& band, ComposedFrame& frame, const Surface& between, const MoverParts& parts,
                     std::span<const HeldRun> outside, std::span<const std::vector<HeldRun>> within) const;
    void ShowBand(const Scissor& band, const ComposedFrame& frame, const Surface& between);
    ComposedFrame& MoversBand(int turn);
    GpuTexture& MoversPicture();
    void LetMoversBandGo();
    bool ComposeOrDrawMovers(const DrawList& moving, const Surface& between, std::span<const Scissor> outside,
                             std::span<const std::uint8_t> outsideKeep, std::span<const std::vector<Scissor>> within,
                             std::span<const std::vector<std::uint8_t>> followingKeep);
    void HoldCell(std::span<const std::uint8_t> picture, const Scissor& area, const Scissor& pixels,
                  std::uint32_t slot);
    // Paints a list whose first runs move whole (see DrawList::MoveAddedWhole) into the screen: those are kept unmoved
    // in a picture of their own, painted again only where they changed, which is copied moved, and the rest is
    // painted over all of it. False, painting nothing, where the rest masks.
    bool DrawMovedWhole(const DrawList& list);
    // Once a frame moves nothing whole: true when the last one did and was not followed as shown, against which the
    // pairs then tell nothing.
    bool ForgetMovedWhole();
    // After a frame of the window's: the picture of what moved whole goes once unused for a while.
    void LetMovedWholeGo();
    // At once, as a new screen comes: the shakes were the last screen's.
    void ForgetMovedWholePicture();
    // The storage kept for the next pan's first picture, at a new screen.
    void ForgetKeptTarget();
    // A new screen takes no storage asked for ahead by the one before, whose frames have gone.
    void ForgetStorageAhead();
    // Once a frame of the window's is shown: the bands that it asked for, which the rasteriser paints meanwhile.
    void PaintBandsAfterFrame();
    // The first runs of a frame of the screen's, composed in memory where they are kept pictures laid at their own
    // size, the first opaque over all of the regions; the picture that holds them there, to copy into the regions.
    struct Composed {
        Base picture;
        std::size_t runs = 0;
        double area = 0;    // of the runs within the regions
        double pixels = 0;  // composed of them, less what nearer ones hide and what is clear
    };
    std::optional<Composed> ComposeFirst(const DrawList& list, std::span<const Scissor> regions);
    // The composed frame's rectangle round the regions, into the composed picture, in one upload.
    void UploadComposed(std::span<const Scissor> regions);
    // Where a pass into the window's picture, or into the picture of what moves whole, starts with a kept picture
    // whose pixels memory holds, over all of its regions: in each region, the runs before the first one that reads what
    // memory does not hold, painted over that picture by the processor and uploaded.
    struct PaintedFirst {
        // Those painted in memory, those where the picture is copied as before, and those beyond it.
        std::vector<Scissor> regions;
        std::size_t inMemory = 0;              // of the regions, the first so many
        std::vector<Scissor> asBefore;         // still to be copied so: none once copied while the others were painted
        std::vector<std::uint32_t> firstRuns;  // of each region, the first run left to the rasteriser
        std::vector<std::uint32_t> runOfVertex;  // of each of the list's vertices
        double pixels = 0;                       // of the runs painted
    };
    // `regions` lie within the picture, and `beyond` holds those parts of the surface's regions that do not; `window`
    // while the window's frame is counted.
    std::optional<PaintedFirst> PaintFirstInMemory(const DrawList& list, const Surface& surface, const Base& base,
                                                   std::span<const Scissor> regions, std::span<const Scissor> beyond,
                                                   bool window);
    // Over the composed frame, in each region, the runs of the list left after its composed layers up to the first
    // that reads what memory does not hold, painted in memory; then the frame uploaded. None where memory paints none
    // of them.
    std::optional<PaintedFirst> LayOverComposed(const DrawList& list, std::span<const Scissor> regions, bool window);
    // Copies the regions of a picture into the surface.
    void CopyInto(const Base& base, const Surface& surface, std::span<const Scissor> regions);
    // Before a pass whose batches those are, into a target or the screen.
    void FinishScenesBefore(const Batcher& batcher);
    // Once the window's pass has composed its first layers: the targets painted since `passesBefore` handed to the
    // rasteriser.
    void HandOverPrepared(int passesBefore);
    // Once the window's pass has prepared its other targets: the rows of the bands laid back over a pan's layers read,
    // and the scenery's rows over them painted on the workers, where the rasteriser has laid them by then; else left
    // for the first that reads either picture, which the window's sort and the runs it finds in memory come before.
    void ReadLaidBandsIfPainted();
    // As those bands are handed to the rasteriser.
    void FenceLaidBands();
    GLsync _bandsLaid = nullptr;
    // Copies the regions of a picture into the window's framebuffer.
    void CopyToWindow(const Base& base, std::span<const Scissor> regions);
    // The same by rows, from a target kept in the window's format and order of rows: false for any other picture.
    bool CopyRowsToWindow(const Base& base, std::span<const Scissor> regions);
    // Into a target, from the target painted in memory where its texture lags: the lagging rows uploaded straight
    // from memory, and the regions that the texture holds left in `rest` to be copied; false, doing nothing, from any
    // other picture or into the window.
    bool UploadHeldInto(const Base& base, const Surface& surface, std::span<const Scissor> regions,
                        std::vector<Scissor>& rest);
    // Starts reading on the workers what the game asked to be read ahead of the frames that draw it.
    void ReadAsked();
    // The levels that a new screen's pictures read, held ahead of the pass that first paints them in memory, in its
    // first frames that leave room for it (renderer_levels_ahead.cpp); each once, so that one let go unread stays gone.
    // So too those of pictures asked for ahead as they will be drawn that the graphics card holds already, in any
    // frame.
    void ReadLevelsAhead(const DrawList& list);
    void ReadLevelsAheadOfScreen();
    void ReadLevelsOfScreen(const DrawList& list, std::size_t& bytes);
    bool ReadLevelsAsked(const DrawList& asked, std::size_t& bytes);
    // A frame of the window's is over.
    void EndWindowFrame();
    // Flushes `scenes` empty scenes in a row, each waiting behind the one before, which take the old ones' places.
    static constexpr int kOldScenes = 8;
    void ReleaseOldScenes(int scenes = kOldScenes);
    // Once a screen has settled and after every stretch of shown frames: the allocator's free memory handed back, and
    // the code of a software rasteriser's compiler let go, which is mapped again for the next screen's first frames.
    void ReleaseIdleMemoryWhenDue();
    // The allocator's free memory handed back on a worker, unless the screen readies pictures for its pans, whose
    // storage the next pan takes again: see `KeptFreeMemory`.
    void HandBackFreeMemory();
    // A new screen keeps what the pans of the one before left only until it begins readying its own.
    void NoLongerReadying() {
        _keptFree.NewScreen();
        _roomWasOpen = _nextTargetRoom.IsOpen();
    }
    void RestoreCompilerCode();
    // Once a frame, before the window's frame is handed to the driver: the next kind of draw of a target's picture
    // over the window asked for ahead (`ReadyTargetDrawsAhead`), where the driver compiles its draws by a library, in
    // a `quiet` frame.
    void ReadyTargetDraws(bool quiet);
    int DrawsMadeAhead() const { return std::popcount(_targetDrawKinds) + _kindsMadeAhead; }
    // Each draw's kind, as the driver compiles it, noted as it is made (renderer_draws_ahead.cpp); and a part of a
    // target cleared, which the driver paints as a draw.
    void NoteDrawKind(const GpuProgram& program, const Batcher::Batch& batch, const Surface& surface);
    void NoteClearKind(const Surface& surface, const DrawList::Scissor& region, bool keepsColour);
    // In a new screen's first frame: the kinds of draw that the screens so far made into some surfaces and not into
    // others, made into those, where the driver compiles them.
    void MakeDrawKindsAhead();
    void NewScreenForDrawKinds() {
        _kindsOfNewScreen = true;
        _kindsDrawn.clear();
    }
    void MakeRoomForNewScreen() { _roomForNewScreen = true; }
    // Readings begun ahead for the screen before, as a fight left while its next wave is read, go with it.
    void ForgetReadAhead() { _readAhead.clear(); }
    // What a pass into an atlas is painted from and in by the processor, let go as a new screen comes.
    void ForgetCellsPainted() {
        _cellsPainted = {};
        _cellsMemory = {};
        _heldTexels.clear();
        _cellsHeldFor.reset();
        _cellsStaleFor.reset();
    }
    void NewStillScreen() { _still.NewScreen(); }
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }

    DrawList shown;  // a list moved whole, as it shows, for a frame that paints it so
    int drawCalls = 0;
    std::optional<PaintedPixels> painted;  // of the last frame, while counting
    double composedIntoTargets = 0;        // so far in this frame, while counting
    double paintedIntoTargets = 0;         // so far in this frame, while counting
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

    // A picture being read, and what it is kept as until then.
    struct Load {
        Texture texture;
        int skipped;
        bool mipmaps;
        std::optional<Texels> part;
        std::future<Decoded> levels;
        std::shared_ptr<GpuTexture> kept;  // what is drawn until the picture is read again, and if it cannot be
    };

    void DrawOne(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep);
    // Of the window's list while pixels are counted: what `drawn` leaves out of it, and the pixels of a first picture
    // copied.
    void CountLeftOut(const DrawList& list, const DrawList& drawn, std::span<const Scissor> regions, double copiedArea,
                      const std::optional<Composed>& composed);
    // The screen's frame, counting what it leaves out unseen while pixels are counted.
    void DrawCounted(const DrawList& list, const Surface& screen);
    void LoadFiles(const DrawList& list, int width, int height);
    // Starts reading on the workers what the list's draws need of files' pictures and the graphics card does not keep,
    // for a draw in a later frame: true once all of it is read, or none is needed.
    bool FilesReadAhead(const DrawList& list, int width, int height);
    // Begun unless a reading of the same is under way, among those for a settle or the others; among the others, one
    // under way for the same picture otherwise is begun again to hold both. True once it is read.
    bool ReadAhead(const Texture& texture, const Reading& asked, bool forSettle);
    // What a draw that needs `reading` of a picture reads: one begun ahead for it that holds all of that, as a picture
    // asked for at the largest size that it will grow to, or its own.
    Reading Taken(const TextureState& texture, const Reading& reading) const;
    // The reading of a picture: the one begun ahead for it where that reads it so, or a new one.
    std::future<Decoded> Read(const TextureState& texture, const Reading& reading);
    // Readings begun ahead that no draw took for a while go, with their pictures.
    void LetReadAheadGo();
    // Starts reading those of the list's pictures that it needs anew.
    std::vector<Load> StartDecoding(const DrawList& list, int width, int height);
    // Uploads a picture read, or keeps it for the draw that reads it, while the `others` are still being read.
    void UploadDecoded(Load load, Decoded decoded, std::span<const Load> others);
    void Upload(const Pending& picture);
    void UploadFor(const Batch& batch, Handing& handing);
    // The picture of `texture` that waits for its upload, or the end.
    std::vector<Pending>::iterator Waiting(const TextureState* texture);
    // Its bytes.
    std::size_t UploadWaiting(std::vector<Pending>::iterator waiting);
    // For a road that paints from the picture as the graphics card keeps it. Which of a screen's pictures wait depends
    // on which the workers decoded last, so a road that refused those would paint a frame one of two ways.
    void UploadIfWaiting(const TextureState* texture);
    // Of the pictures that no draw read.
    void UploadRest();
    // `ahead` where the frame shows a target only by quads of no size, to be painted before the frames that show it.
    void Prepare(TextureState& texture, bool ahead = false);
    // Whether the rasteriser has painted all that was drawn so far.
    static bool DrawnSoFar();
    // A target's new picture, whole or the rows that its bands painted ahead left, then read back if kept in memory.
    void PaintTarget(TextureState& texture, bool fresh);
    // The next band of a target's new picture that the frame has room for: true once the picture is whole. A frame
    // that asks for it by a quad of no size (`PrepareAhead`) paints it once it is shown, and the picture is whole then.
    bool PaintBandAhead(TextureState& texture);
    void PrepareAhead(const Texture& texture);
    // The memory that a target kept in memory is read back into, made ready on a worker unless it is asked for.
    void MemoryForReadBack(GpuTexture& gpu);
    // Rows of a target's picture, counted by the caller.
    void PaintRows(TextureState& texture, int from, int to);
    // Gives a fresh target painted ahead in bands the storage kept from the last of its kind, if it is of its size,
    // and marks it to be kept in turn.
    bool TakeKeptTarget(TextureState& texture);
    // The storage of a target painted ahead in bands, where it has none: the kept one of its size, or that of a room
    // made for it a frame before, in which it waits without any. True where it is made now.
    bool MakeTargetAhead(TextureState& texture);
    // A file's picture asked for ahead that the graphics card keeps already, as a draw of `need` would read it anew.
    void KeptAhead(const LevelNeed& need);
    // Opens the room for the next target, of that size; false where it is too small for one.
    bool RoomForTarget(int width, int height);
    // What the frame may still paint into targets ahead of the frames that show them, and what it paints.
    double PixelsLeftAhead();
    void PaintedIntoTarget(double pixels);
    // Whether the frame asks for the target only by a quad of no size, while it is prepared.
    bool PreparedAhead(const TextureState& texture) const;
    // Whether the frame may still take a step ahead on the game's thread, a target's storage made or its picture read
    // back, which it then takes.
    bool RoomForStepAhead() const;
    void TookStepAhead();
    // A target kept in memory read back once painted, in the frame after; one painted ahead in bands, which no frame
    // shows yet, once a frame that had room for it is shown.
    void ReadBackAhead(TextureState& texture);
    void ReadAfterFrame();
    // Whether a draw of the list takes a file's picture read ahead for it, and so uploads it.
    bool TakesReadAhead(const DrawList& list, int width, int height) const;
    // Room for the storage of the largest file's picture read ahead for a band, which the band's draw uploads; whether
    // it is ready to be taken, faulted in by a worker. Such a room open for longer than a few frames is closed.
    void RoomForUpload();
    bool RoomForUploadFaultedIn() const;
    void CloseUnusedUploadRoom();
    // The room for the upload of that picture, where one is open; the one for a new screen's pictures otherwise.
    HeapRoom* UploadRoom(const TextureState& texture);
    void UploadTaken(const TextureState& texture);
    HeapRoom _uploadRoom;
    const TextureState* _uploadRoomFor = nullptr;  // the last picture made room for, once each
    std::uint64_t _uploadRoomFrame = 0;
    // Paints over a target's last picture only the runs that its new one adds to it.
    void PaintAdded(const TargetSource& target, const Surface& surface);
    void PrepareCell(TextureState& texture, TargetSource& target);
    std::optional<std::vector<int>> LevelsOfTriangles(const DrawList& pictures);
    void PaintCells();
    // Paints a pass into an atlas by the processor and uploads its regions, where every triangle reads one picture's
    // first level held, untinted and unmasked; false, painting nothing, where one does not.
    bool PaintCellsInMemory(GpuTexture& atlas, const DrawList& pictures, std::span<const DrawList::Scissor> regions);
    bool CellsStaleIn(const GpuTexture& atlas) const;
    ComposedFrame& CellsFrame(const GpuTexture& atlas);
    // Where the list shows cells of an atlas that memory does not hold as it is now, as after a pass that the
    // rasteriser painted, its picture read back into memory, once the rasteriser has painted it.
    void HoldCellsShown(const DrawList& list);
    // Where the window's pass leaves the rasteriser nothing: the finish and the old scenes' renewal that its first draw
    // and the frame's end would make, made while the rasteriser has nothing else to paint.
    void RenewIdleScenes();
    // The memory that a pass into an atlas made anew at another size is painted in, taken beside the game's thread.
    void TakeCellsMemoryAhead(const GpuTexture& atlas);
    // An atlas's storage, its pages faulted in by a worker as the rasteriser zeroes them.
    void MakeAtlasStorage(GpuTexture& atlas, int width, int height);
    // Once a frame, as it ends: storage asked for ahead (`KeepStorageAhead`), its room made in the frame that asks,
    // and the target made there and kept once a worker has faulted the room in.
    void MakeStorageAhead();
    void AskStorageAhead(const TargetSizes::Size& asked);
    void LetStorageAheadGo();
    void Blur(TextureState& texture, const BlurSource& blur);
    // Reads back a target's picture into its memory once it is painted, but not in the frame that paints it, whose
    // painting the read would wait for, unless `waiting` or `_readsPrepared`: false then.
    bool ReadPixels(GpuTexture& target, bool waiting = false);
    void ReadAhead(GpuTexture& target);
    // As `ReadAhead`, for a picture painted over the last that its memory holds: read back into that memory.
    void ReadAgain(GpuTexture& target);
    void MakeTarget(GpuTexture& target, int width, int height);
    // Room for a target of about that size, or of the size that came next the last time the last ones were made,
    // unless some is open already.
    void RoomForNextTarget(int width, int height);
    void CloseUnusedTargetRoom();
    // A render target's picture painted in memory, where it is a kept picture that fills it, opaque, with plain-colour
    // triangles over it, and uploaded; false, painting nothing, where it is not, or that picture is not read back yet.
    bool ComposeTarget(TextureState& texture);
    // The regions of the target painted in memory over the layers' picture `under`, laid at (x, y), on a worker.
    void PaintComposedAside(std::shared_ptr<GpuTexture> under, int x, int y, std::vector<PlainTriangle> triangles,
                            std::vector<DrawList::Scissor> regions);
    // Waits for the painting of the target in memory, where it goes on; before `picture`'s pixels are read or
    // changed, where it is that target or the picture under it.
    void FinishComposing();
    void FinishComposingFor(const GpuTexture& picture);
    // Queues the scenery's bands held back while the outermost draw prepares its targets and paints the atlas.
    void HandOverComposedAside();
    // A target kept in memory and painted whole within another's picture, as the layers' under the battle's scenery,
    // which no frame reads until that picture is painted again: read back a band a frame once frames are shown
    // (`ReadUnderAhead`), and what is left of it where it is read first.
    void AskUnderAhead(const std::shared_ptr<GpuTexture>& painted);
    void ReadUnderAhead();
    bool ReadRestOfUnderAhead(GpuTexture& target);
    void ReadUnderRows(GpuTexture& target, int from, int to);
    // The picture under such a target painted anew where it has changed; where its memory holds it as it was but for
    // some regions, those, which the rasteriser is then painting and are still to be read.
    std::optional<std::vector<DrawList::Scissor>> PrepareUnder(TextureState& layers);
    // Only those regions of a target's picture read back, the rest of its memory holding it already.
    void ReadRegions(GpuTexture& target, std::span<const DrawList::Scissor> regions);
    // The target painted in memory finished where it waits for the layers' rows still to be read.
    void FinishComposed();
    // Before `picture`'s pixels are read, in memory or from its texture.
    void FinishComposedReading(const GpuTexture& picture);
    // The texture of the target painted in memory brought up to date before it is read or painted into: where a copy
    // reads it, the regions of `surface` that it copies into from the picture laid at `base`; all of it otherwise.
    void CatchUpComposed(const GpuTexture& picture);
    void CatchUpComposed(const Base& base, std::span<const DrawList::Scissor> regions);
    // Before the draws of a pass whose batches may read that texture.
    void CatchUpComposedReadBy(const Batcher& batcher);
    // The picture that a composed frame is copied from, of the screen's size: the last one where the rasteriser has
    // painted its copies, else the other of the two.
    GpuTexture& ComposedPicture();
    bool ComposedPictureFree();
    void FenceComposedCopies();
    void ForgetComposedCopies();
    void LetComposedGo();
    const GpuProgram& ProgramFor(const Batch& batch) const;
    GLuint SamplerFor(const TextureState* texture, const Batcher::Batch& batch, int slot) const;
    const GpuProgram& BlurProgram();

    std::shared_ptr<GpuContext> _context = std::make_shared<GpuContext>();
    int _slotCount;
    GpuProgram _paint{GpuProgram::Kind::Paint, _slotCount};
    GpuProgram _plain{GpuProgram::Kind::Paint, 0};
    GpuProgram _falloff{GpuProgram::Kind::Falloff, 0, HaloFalloff()};
    // Made with the others, however few screens draw it: the compiler is let go once all are made.
    GpuProgram _mask{GpuProgram::Kind::Mask, 1};
    // Only a popup's backdrop blurs, seldom: a program holds about 1 MiB of the driver's.
    std::optional<GpuProgram> _blur;
    GpuMipmaps _mipmaps;
    std::vector<Pending> _pending;
    // Files' pictures read ahead of the draws that need them, as a pan's layers, which show more of their pictures than
    // the fight's first frame read, and the frames that each has waited.
    struct ReadingAhead {
        Texture texture;
        Reading reading;
        std::future<Decoded> levels;
        int age = 0;
    };
    std::vector<ReadingAhead> _readAhead;
    // Read ahead for the frame after a new screen settles, which takes them or lets them go: no readying of pictures
    // to come, for which the allocator's free memory would be kept.
    std::vector<ReadingAhead> _readAgainAhead;
    // For the storage that the driver takes for a new screen's pictures, open until its first frame is drawn. Later
    // frames read few pictures, and those it leaves mapped apart, so that the memory of one that it lets go goes back
    // at once.
    HeapRoom _room;
    bool _roomForNewScreen = false;
    // After a picture kept in memory is painted, for the storage of the next of its size, as a pan's next layer, whose
    // target a worker so faults in ahead of the frame that makes it; and the frames that it has waited.
    HeapRoom _nextTargetRoom;
    int _nextTargetRoomAge = 0;
    // The large targets made so far, whose order tells the next one's size, for its room.
    TargetSizes _targetSizes;
    // Storage asked for ahead, while its room is faulted in, the memory for its read-back, and the screen that asked.
    std::optional<TargetSizes::Size> _storageAhead;
    HeapRoom _storageAheadRoom;
    std::future<std::vector<std::uint8_t>> _storageAheadMemory;
    int _storageAheadScreen = 0;
    std::vector<TextureState*> _cells;                    // targets of atlases whose pictures wait to be painted
    ComposedFrame _cellsPainted;                          // an atlas's picture, in its regions painted in memory
    std::future<std::vector<std::uint8_t>> _cellsMemory;  // for it, at the size of an atlas made anew
    // Files' first levels held, read back from their textures, with the levels of the whole left out then and the
    // sides that the level had, and the window's frame that last read each.
    struct HeldLevel {
        std::weak_ptr<GpuTexture> texture;
        const GpuTexture* address = nullptr;  // the texture's, to find it by
        int skipped = 0;
        int level = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        std::uint64_t readFrame = 0;
        std::vector<std::uint8_t> light;  // of a white picture (LightOf)
    };
    std::vector<HeldLevel> _heldTexels;
    // Those that no frame read for so long go: a popup's or a label's pictures, read while it came in, stayed after.
    static constexpr std::uint64_t kUnreadFramesHolding = 120;
    void LetHeldLevelsGo();
    // Of the levels that the texture holds, the `level`th from its first.
    PictureTexels HeldTexels(const TextureState& texture, int level = 0);
    std::pair<int, int> HeldSides(const TextureState& texture, int level);
    HeldLevel* HeldAsItIs(const GpuTexture& gpu, int level, std::pair<int, int> sides);
    struct LargeLevel {
        const TextureState* texture = nullptr;
        int level = 0;
    };
    bool ReadLevelAhead(const TextureState& texture, int level, std::size_t& bytes, LargeLevel& large);
    void NoteReadAhead(const TextureState& texture, int level);
    struct LevelReadAhead {
        std::weak_ptr<GpuTexture> texture;
        const GpuTexture* address = nullptr;
        int level = 0;
    };
    std::vector<LevelReadAhead> _levelsReadAhead;
    // Pictures asked for ahead whose levels are still to be read, and the frames that each has waited.
    struct LevelsAsked {
        DrawList picture;
        int age = 0;
    };
    std::vector<LevelsAsked> _levelsAsked;
    std::uint64_t _levelsAheadUntil = 0;  // the window's frame
    static constexpr std::uint64_t kScreenFramesReadingAhead = 30;
    // The runs of the list that reach the parts, as the processor paints them there; none where one reads what is not
    // held.
    std::optional<std::vector<HeldRun>> HeldRuns(const DrawList& list, std::span<const Scissor> parts);
    bool HoldPlain(const DrawList& list, std::size_t run, const Scissor& within, HeldRun& held);
    bool HoldPictures(const DrawList& list, const DrawList::Run& run, const PartsNear& parts, HeldRun& held);
    bool AddHeldQuad(const std::array<DrawList::PackedVertex, 3>& corners, const TextureState& over, HeldRun& held);
    // Whether every cell of the area that the parts reach has its slot held in memory.
    bool HoldsCells(const RepeatedPictures::Area& area, std::span<const Scissor> parts) const;
    void CopyHeldCells(const RepeatedPictures::Area& area, std::span<const Scissor> parts, ComposedFrame& frame) const;
    // The picture of the screen's size that a frame is composed in.
    ComposedFrame& ComposingFrame();
    std::weak_ptr<GpuTexture> _cellsHeldFor;  // the atlas whose picture `_cellsPainted` holds whole, as it is now
    // The atlas whose picture it holds but for what the rasteriser has painted into it since, in these regions.
    std::weak_ptr<GpuTexture> _cellsStaleFor;
    std::vector<DrawList::Scissor> _cellsStale;
    // Reads a target of the frame's size back into it, rows in its texture's order; only the regions, where given.
    static void ReadBack(const GpuTexture& target, ComposedFrame& frame,
                         std::span<const DrawList::Scissor> regions = {});
    // The pixels of a kept picture as its target shows them now, where memory holds them: read back, or painted there.
    // For the window's own pass, rows painted ahead of an older picture than the one shown do not keep them from it.
    std::optional<HeldRows> HeldPictureRows(const GpuTexture& picture, bool window = false) const;
    // After the batcher's sort of the list.
    // A soft picture's run is painted where its call reads one level alone, at that level.
    void FirstRunsInMemory(const DrawList& list, std::span<const Scissor> regions,
                           std::vector<std::uint32_t>& firstRuns, std::vector<double>& reached,
                           std::vector<PaintedShape>& shapes);
    // How the processor paints the run's triangle, where it reads only what memory holds; none where it does not.
    std::optional<Shading> ShadingOf(const DrawList::Run& run, const std::array<DrawList::PackedVertex, 3>& corners,
                                     bool workedOut, std::optional<int> softLevel = std::nullopt);
    // Within a pass, the level that the last picture's triangle read, which the next ones mostly read too: found
    // again for each, it took a search of the levels held, and of a part of a picture two calls to the driver.
    struct LastHeld {
        const TextureState* texture = nullptr;
        int level = -1;
        PictureTexels texels;
    };
    LastHeld _lastHeld;
    // Of a kept picture whose pixels memory holds, read back once after it was painted.
    std::optional<Shading> KeptShading(const TextureState& kept, const std::array<DrawList::PackedVertex, 3>& corners);
    // The picture of what moves whole as memory holds it: the regions painted there, and those that the rasteriser
    // painted read back before memory reads them, so that it holds it whole, but for `_movedStale`, once `_movedHeld`.
    ComposedFrame _movedPainted;
    bool _movedHeld = false;
    std::vector<Scissor> _movedStale;   // painted by the rasteriser since it was last read back there
    std::vector<Scissor> _shakenTiles;  // of the screen, over which a shake lays what memory holds
    // The parts of the moved picture that the rasteriser paints in the draw of `drawn` into `regions`, after `first`.
    void NoteMovedStale(const std::optional<PaintedFirst>& first, std::span<const Scissor> regions,
                        const DrawList& drawn);
    // Holds the moved picture in memory, all of it stale where memory did not hold it yet.
    void HoldMovedWhole();
    // Reads back what the rasteriser painted into the moved picture where memory is to read it, under the regions
    // of the screen placed at `base`.
    void ReadMovedBack(std::span<const Scissor> regions, const Base& base);
    // The screen's tiles, those that memory paints apart and the rest joined.
    std::vector<Scissor>& ShakenTiles();
    int _drawDepth = 0;          // of draws within draws, as a render target's within a frame
    bool _countsHidden = false;  // while the screen's frame is drawn, counting
    Texture _white = Texture::Generate(1, 1, [](int, int) { return Color{1, 1, 1, 1}; }, {.smooth = false});
    std::shared_ptr<GpuTexture> _scratch;  // a pixel, for ReleaseOldScenes
    const bool _pastScenesHoldTargets = PastScenesHoldTargets();
    int _targetPasses = 0;  // since the rasteriser was last let finish before a pass that reads targets
    std::shared_ptr<LibraryCode> _compilerCode = SoftwareCompilerCode();
    // The kinds of draws of a target's picture over the window made ahead so far, a bit for each, and whether the rest
    // are asked for.
    unsigned _targetDrawKinds = 0;
    bool _targetDrawsAsked = false;
    // Such a draw from a target of that size, or one whose storage is not made, which paints nothing.
    void DrawTargetOverWindow(std::optional<std::pair<int, int>> size);
    DrawKinds _drawKinds;
    // The draws of textures whose kinds were noted in the screen, before their sampling was known.
    struct DrawnKind {
        const GpuTexture* texture;
        GLuint name;
        GLuint sampler;
        int levels;
        DrawKind kind;
        SurfaceKind surface;
        auto operator<=>(const DrawnKind&) const = default;
    };
    std::set<DrawnKind> _kindsDrawn;
    bool _kindsOfNewScreen = false;
    int _kindsMadeAhead = 0;
    // One of that kind into a surface of that kind, painting nothing.
    void MakeDrawKind(const DrawKind& kind, const SurfaceKind& surface);
    SurfaceKind KindOf(const Surface& surface) const;
    const GpuProgram& ProgramNumbered(int program) const;
    std::shared_ptr<LibraryCode> _allCode = std::make_shared<LibraryCode>("");  // of the program and every library
    int _framesSinceCodeReleased = 0;
    // The free memory that pictures readied ahead of their frames left, kept for the next ones.
    KeptFreeMemory _keptFree;
    bool _roomWasOpen = false;
    // Whether render targets are painted in the window's format and order of rows (see CopyRowsToWindow).
    bool _windowOrder = WindowRowsCopyAsTheyStand();
    // Where masks draw into a window that has no stencil, and the frames since it was last drawn into.
    std::shared_ptr<GpuTexture> _apart;
    int _apartUnused = 0;
    GLuint _vertexArray = 0;
    StreamedBuffer _vertexBuffer;
    StreamedBuffer _slotBuffer;
    StreamedBuffer _indexBuffer;
    // Reads only the largest picture of a texture, without the choice between its mipmaps: by far the cheaper
    // sampling on a software rasteriser. Clamped, and repeating.
    std::array<GLuint, 2> _largestOnly = {};
    // Nearest, for a smooth picture read a texel a pixel on the pixels' grid: the same texels, for a fifth less of a
    // software rasteriser's processor time than reading them smooth.
    std::array<GLuint, 2> _squarePixels = {};
    HiddenParts _hidden;
    std::uint64_t _windowFrame = 0;  // of frames of the window's so far
    GLsync _framesDone = nullptr;    // signalled once the rasteriser has painted the frames so far
    // The pixels painted into targets in the window's frame `_targetPixelsFrame` so far.
    double _targetPixels = 0;
    std::uint64_t _targetPixelsFrame = 0;
    // The last window's frame that painted a large picture whole into a target, and the last that took a step ahead.
    std::uint64_t _paintedWholeFrame = ~std::uint64_t{0};
    std::uint64_t _stepAheadFrame = ~std::uint64_t{0};
    // A band that a frame asked for, to be painted once the frame is shown, unless its target has changed since.
    struct WaitingBand {
        Texture texture;
        std::shared_ptr<GpuTexture> gpu;
        std::uint32_t version = 0;
        int from = 0;
        int to = 0;
    };
    std::vector<WaitingBand> _bandsAfterFrame;
    std::vector<Texture> _readsAfterFrame;    // targets painted ahead to be read back once the frame is shown
    const Texture* _preparedAhead = nullptr;  // by a frame's quad of no size, while it is prepared
    // Paints those of a target that wait, and the rest of the picture where the last is among them.
    void PaintBandsOf(const TextureState& texture);
    void PaintBand(const WaitingBand& band);
    // The screen's first layers composed in memory, and the pictures that they are copied from into the window: the
    // other is taken only while the rasteriser still copies from one, so that an upload never waits for a copy of the
    // frame before. The frame that last took one, and the fence after its copies.
    ComposedFrame _composedFrame;
    std::future<std::vector<std::uint8_t>> _composedMemory;  // taken ahead of it
    std::array<std::shared_ptr<GpuTexture>, 2> _composedPictures;
    int _composedTurn = 0;
    std::uint64_t _composedPictureFrame = ~std::uint64_t{0};
    GLsync _composedCopied = nullptr;
    int _composedUnused = 0;  // frames since one was last composed
    // Two bands of the moving shapes' regions composed in memory, one painted while the other is shown, the picture
    // that the window copies them from, and the frames since one was last composed.
    std::array<ComposedFrame, 2> _moversBands;
    std::shared_ptr<GpuTexture> _moversPicture;
    int _moversUnused = 0;
    // A render target's picture painted in memory, over which of the target's pictures and layers, and the frames since
    // one last was.
    struct ComposedTarget {
        ComposedFrame frame;
        std::weak_ptr<GpuTexture> target, under;
        std::uint32_t version = 0, underVersion = 0;
        int unused = 0;
        std::future<std::vector<std::uint8_t>> memory;  // taken ahead of the first, of the layers' picture's size
        // Where its texture lags behind the memory, in the target's pixels: rows painted there that nothing has read
        // from the texture since. They do not overlap.
        std::vector<DrawList::Scissor> lagging;
        // The rows of the layers' picture that the rasteriser was still painting as the target was painted, and the
        // target's regions over them: read and painted once something reads either picture, or the window's draw has
        // prepared its targets.
        struct Rest {
            std::shared_ptr<GpuTexture> under;
            std::vector<DrawList::Scissor> unread, over;
            std::vector<PlainTriangle> triangles;
            int x = 0, y = 0;
        };
        std::optional<Rest> rest;

        // Where the target's picture now differs from the one in memory, where that was painted over the same layers.
        std::optional<std::vector<DrawList::Scissor>> ChangedSince(const TextureState& texture,
                                                                   const TextureState& layers) const;
        void Lag(std::span<const DrawList::Scissor> regions);
        void HoldPieces();
    };
    ComposedTarget _composedTarget;
    // The scenery's picture being painted in memory on the workers, in bands, over the layers' picture that it reads;
    // awaited by whatever reads either picture first, or as the frame's draw ends.
    struct AsidePainting;
    std::shared_ptr<AsidePainting> _composedAside;
    // While the outermost draw's targets are prepared, so that the figures' atlas has the workers first.
    bool _composedAsideHeld = false;
    // While a frame's draw is open, so that its end awaits the scenery's painting.
    bool _composesAside = false;
    // The picture under the scenery being read back ahead, as painted at `version`, its rows from the bottom read.
    struct UnderAhead {
        std::weak_ptr<GpuTexture> under;
        std::uint32_t version = 0;
        int rows = 0;
        // The game's thread's clock as the last frame ended, in ms.
        double frameEnd = 0;
    };
    UnderAhead _underAhead;
    // While a window's draw prepares its targets, which finishes what they leave to finish.
    bool _composedRestWaits = false;
    // While the runs over a frame's composed layers are sorted, a kept picture that the frame's pass prepared is read
    // back for them: the rasteriser has it painted by then, handed over as the layers were composed.
    bool _readsPrepared = false;
    Batcher _batcher{_slotCount};
    RegionBatches _pieces;
    std::shared_ptr<GpuTexture> _screen;
    std::vector<DrawList::PackedVertex> _shownVertices;
    std::vector<float> _shownSlots;
    std::vector<std::uint32_t> _shownIndices;
    int _screenWidth = 0;
    int _screenHeight = 0;
    // What shows as before within the changed regions.
    UnchangedCover _unchanged;
    std::vector<Scissor> _trianglePixels;  // of the frame's list, for the two sorts
    std::vector<Scissor> _lastPixels;      // of the last frame's list, where the screen's sorts followed it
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
    bool _stillRepainted = false;  // the picture under what moves, since the movers' pictures were last followed
    // What moved whole when its picture was last painted, unmoved, and that picture; what is laid over it.
    DrawList _movedBefore;
    DrawList _movedNow;
    DrawList _laidOver;
    std::shared_ptr<GpuTexture> _moved;
    bool _movedShown = false;     // the last frame moved some whole
    bool _movedFollowed = false;  // and by none, followed as shown
    int _movedUnused = 0;         // frames since it was last painted
    // Movers' pictures that come back, each kept with what lies under it, their cells in pages of slots.
    RepeatedPictures _repeated;
    std::vector<std::shared_ptr<GpuTexture>> _cellPages;
    // The same pages in memory, BGRA, their rows from the top as the pages' textures hold them. Where the frames are
    // composed in memory, memory alone holds them, and the textures are not made.
    std::vector<std::vector<std::uint8_t>> _heldCellPages;
    bool _cellsHeld = true;  // every slot's cell is in them
    // A frame's new pictures of movers, painted whole and read back before their cells go into slots, in the order of
    // the areas that keep them: kept for the next ones, which come several times a second while the figures' poses are
    // first seen, and gone after a second of frames that keep none.
    std::vector<std::shared_ptr<GpuTexture>> _newPictures;
    std::vector<PixelBytes> _newPicturesRead;
    int _newPicturesUnused = 0;
    GpuTexture& NewPicture(std::size_t index, int width, int height, bool clear);
    void LetNewPicturesGo(bool now);
    bool CellPagesHeldOnly() const;
    // As many pages as the kept cells lie in.
    void FitCellPages();
    void CopyFreshCells(std::span<const RepeatedPictures::Fresh> fresh,
                        std::span<const std::shared_ptr<GpuTexture>> pictures, std::span<const Scissor> areas,
                        std::span<const PixelBytes> read);
};

}  // namespace qv
