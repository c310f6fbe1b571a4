// A large target's storage made ahead of the frame that makes the target: its room in the heap in the frame that
// asks, whose pages a worker faults in, then, once they are in, the target there, its storage zeroed by the software
// rasteriser on this thread while the rasteriser's own threads paint the window's frame, and kept as a target given up
// is kept (`GpuContext::Keep`), with memory for its picture read back, made on a worker.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/read_back_memory.h"
#include "engine/render/renderer_device.h"
#include "engine/render/storage_ahead.h"

namespace qv {

void Renderer::Device::MakeStorageAhead() {
    // An ask waits out a new screen's first frame, whose pictures and targets take the free pages that its room made
    // in the heap: a room held there then would leave the frames after it to fault theirs in anew.
    if (budget.FirstOfScreen()) return;
    const std::optional<TargetSizes::Size> asked = TakeStorageAhead();
    if (_storageAhead && _storageAheadScreen != _context->screens) LetStorageAheadGo();
    if (asked && !_storageAhead) return AskStorageAhead(*asked);
    if (!_storageAhead || !_storageAheadRoom.FaultedIn()) return;
    const std::shared_ptr<GpuTexture> target = NewTexture({});
    target->windowOrder = _windowOrder;
    target->keptOnceGivenUp = true;
    {
        _storageAheadRoom.LetHeldGo();
        const HeapRoom::Taking taking(&_storageAheadRoom);
        target->MakeTarget(_storageAhead->width, _storageAhead->height);
    }
    target->pixelsMemory = std::move(_storageAheadMemory);
    LetStorageAheadGo();
}

// Not where one of that size is kept already, as the last pan's light is for the next.
void Renderer::Device::AskStorageAhead(const TargetSizes::Size& asked) {
    if (_context->Holds(asked.width, asked.height, _windowOrder)) return;
    const std::size_t bytes = HeapRoom::TargetBytes(asked.width, asked.height);
    if (bytes < HeapRoom::kLeast) return;
    _storageAheadRoom.Hold(std::span(&bytes, 1));
    if (!_storageAheadRoom.IsOpen()) return;
    _storageAhead = asked;
    _storageAheadScreen = _context->screens;
    const auto pixels = static_cast<std::size_t>(asked.width) * asked.height * 4;
    _storageAheadMemory = ReadBackMemory::Shared().Take(pixels);
}

void Renderer::Device::ForgetStorageAhead() { TakeStorageAhead(); }

void Renderer::Device::LetStorageAheadGo() {
    _storageAheadRoom.Close();
    if (_storageAhead) {
        const auto pixels = static_cast<std::size_t>(_storageAhead->width) * _storageAhead->height * 4;
        ReadBackMemory::Shared().Give(pixels, std::move(_storageAheadMemory));
    }
    _storageAhead.reset();
}

}  // namespace qv
