// Keeps the pictures that came from files within a share of memory: those not drawn for longest give up their copy on
// the graphics card, and are read again when next drawn. A new screen keeps only what it draws in its first frames, and
// each of those only as large as they draw it: one that an earlier screen had read larger is read again.
// Private to the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/texture_levels.h"

namespace qv {

class TextureBudget {
public:
    explicit TextureBudget(std::size_t bytes) : _limit(bytes) {}

    void NoteUploaded(const Texture& texture);
    void NoteDrawn(TextureState& texture) const;
    // What this frame drew stays, even above the limit. True when some pictures gave up their memory.
    bool EndFrame();
    // Once this many frames of the new screen are drawn, what none of them drew goes.
    void NewScreen(int settlingFrames);
    // While a new screen's first frames but the very first are drawn, which costs the most already: what each of their
    // draws asks of a picture is noted.
    bool Settling() const { return _frame > _screenFrom && _frame <= _screenSettled; }
    // The new screen's very first frame is being drawn.
    bool FirstOfScreen() const { return _frame == _screenFrom; }
    // The frame that ended last was the one after which the new screen's pictures are known.
    bool JustSettled() const { return _frame == _screenSettled + 1; }
    void NoteNeed(const LevelNeed& need);
    // In the last `frames` frames before the new screen settles: the pictures that will be read again smaller once it
    // has, as the frames so far need them, so that they may be read ahead.
    std::vector<LevelNeed> ReadAgainSoon(int frames) const;

private:
    bool DropUntil(std::size_t bytes, std::uint64_t drawnBefore);
    bool DropLarger();

    std::size_t _limit;
    std::uint64_t _frame = 1;
    std::uint64_t _screenFrom = 0;     // the new screen's first frame
    std::uint64_t _screenSettled = 0;  // the frame after which its pictures are known
    std::vector<Texture> _resident;
    std::vector<LevelNeed> _needs;  // of the settling screen's first frames, all together
};

}  // namespace qv
