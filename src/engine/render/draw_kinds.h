// The kinds of draw that a software rasteriser compiles apart, and those that a process is likely to make next: the
// rasteriser keys the code of a draw on the state at it (the program, blending and stencil, the surface's format and
// whether it has a stencil, and each texture's format, sampling, whether its sides are powers of two and whether it
// has levels beyond its first). A draw made into one surface is most often made into the others in time, as a
// picture painted into a target is painted into the window once the target is no longer kept, and into a target
// that has taken a stencil for a mask over it.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qv {

struct SurfaceKind {
    bool window = false;       // the window's own framebuffer, else a target
    bool windowOrder = false;  // a target in the window's format and order of rows
    bool stencil = false;
    auto operator<=>(const SurfaceKind&) const = default;
};

// What a draw's texture is, to the rasteriser. Its sampling is the sampler bound, or the texture's own with none.
struct SampledKind {
    std::uint32_t format = 0;  // internal
    bool sideAcrossOfTwo = false, sideUpOfTwo = false;
    bool immutable = false;
    int levels = 1;  // held, one or more
    std::uint32_t sampler = 0;
    std::int32_t minFilter = 0, magFilter = 0, wrap = 0;
    auto operator<=>(const SampledKind&) const = default;
};

struct DrawKind {
    enum class Stencil : std::uint8_t { None, Test, Raise, Lower };
    int program = 0;  // the renderer's own numbering
    bool blended = false;
    Stencil stencil = Stencil::None;
    std::optional<SampledKind> sampled;  // none for a program that reads no texture
    // A clear of a part of the surface, which the driver paints as a draw: of the colour and the stencil, or the
    // stencil alone.
    bool clear = false;
    bool keepsColour = false;
    auto operator<=>(const DrawKind&) const = default;
};

class DrawKinds {
public:
    // A draw made: those of its kind are to be made into every other surface seen, and those of the others into its
    // surface, if it is new.
    void Note(const DrawKind& kind, const SurfaceKind& surface);
    // A kind not made yet that will likely be: to be made into every surface seen.
    void Expect(const DrawKind& kind) { Know(kind); }
    // The next of them not made yet: those asked since the last `PutOff` first, in the order asked.
    std::optional<std::pair<DrawKind, SurfaceKind>> Next();
    // Those asked and not made go behind any asked from now on. A cache that holds the kinds that a process made
    // first (a launch left on the menu) holds those that it leaves, while a later screen's own are still to compile.
    void PutOff();
    std::size_t Made() const { return _made.size(); }

private:
    static bool Fits(const DrawKind& kind, const SurfaceKind& surface);
    void Ask(const DrawKind& kind, const SurfaceKind& surface);
    void Know(const DrawKind& kind);
    std::set<std::pair<DrawKind, SurfaceKind>> _made;
    std::set<DrawKind> _kinds;
    std::vector<SurfaceKind> _surfaces;
    std::deque<std::pair<DrawKind, SurfaceKind>> _asked;
    std::deque<std::pair<DrawKind, SurfaceKind>> _putOff;
};

}  // namespace qv
