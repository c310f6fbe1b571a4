#include "engine/render/read_back_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/host/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr std::size_t kLayer = 9 << 20;

std::vector<std::uint8_t> Marked(std::size_t bytes, std::uint8_t mark) {
    return std::vector<std::uint8_t>(bytes, mark);
}

// What Take hands over: the very memory given, its pixels as the last picture left them, or new memory of the size.
TEST(ReadBackMemory, HandsKeptMemoryOfTheSizeOverAsItWasAndMakesOtherSizesAnew) {
    ReadBackMemory memory;
    memory.Keep(true);
    std::vector<std::uint8_t> given = Marked(kLayer, 7);
    const std::uint8_t* pages = given.data();
    memory.Give(std::move(given));
    EXPECT_EQ(memory.KeptBytes(), kLayer);

    ReadBackMemory::Memory other = memory.Take(kLayer + 4096);
    const std::vector<std::uint8_t> made = WorkerPool::Shared().Await(other);
    EXPECT_EQ(made.size(), kLayer + 4096);
    EXPECT_EQ(made.front(), 0);
    EXPECT_EQ(memory.KeptBytes(), kLayer) << "kept for its own size";

    ReadBackMemory::Memory same = memory.Take(kLayer);
    const std::vector<std::uint8_t> taken = WorkerPool::Shared().Await(same);
    EXPECT_EQ(taken.data(), pages);
    EXPECT_EQ(taken.back(), 7);
    EXPECT_EQ(memory.KeptBytes(), 0U);
}

TEST(ReadBackMemory, KeepsOnlyLargeMemoryWhileKeepingAndTheNewestOfSoMany) {
    struct Case {
        const char* name;
        bool keeping;
        std::size_t bytes;
        std::size_t given;
        std::size_t kept;
    };
    const Case cases[] = {
        {"while keeping", true, kLayer, 2, 2 * kLayer},
        {"not keeping", false, kLayer, 2, 0},
        {"smaller than the allocator's mappings", true, ReadBackMemory::kLeast - 1, 2, 0},
        {"more than the most", true, kLayer, ReadBackMemory::kMostKept + 2, ReadBackMemory::kMostKept * kLayer},
    };
    for (const Case& c : cases) {
        ReadBackMemory memory;
        memory.Keep(c.keeping);
        for (std::size_t i = 0; i < c.given; ++i) memory.Give(Marked(c.bytes, static_cast<std::uint8_t>(i)));
        EXPECT_EQ(memory.KeptBytes(), c.kept) << c.name;
        if (c.given > ReadBackMemory::kMostKept) {
            ReadBackMemory::Memory newest = memory.Take(c.bytes);
            EXPECT_EQ(WorkerPool::Shared().Await(newest).front(), 2) << "the oldest went";
        }
        memory.Keep(false);
        EXPECT_EQ(memory.KeptBytes(), 0U) << c.name << ": all goes once not keeping";
    }
}

// A picture read back into memory that another picture's pixels left holds the very bytes that it would in new memory.
TEST(ReadBackMemory, APictureReadBackIntoKeptMemoryIsReadWhole) {
    constexpr int kWidth = 1024;
    constexpr int kHeight = 640;
    constexpr int kWindow = 64;
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const auto paint = [](DrawList& into) {
        into.AddQuad({}, MakeQuad(Transform2D::From({500, 300}, 25), {-200, -250, 400, 500}, {0, 0, 1, 1},
                                  Color{0.2f, 0.8f, 0.4f, 0.7f}));
    };
    // With `kept`, memory of the picture's size marked all over is kept until the picture's first band asks for it.
    // Each held until the end, so that none leaves its storage and memory to the next.
    std::vector<Texture> layers;
    const auto readBack = [&](const std::uint8_t** kept) {
        const Texture& layer = layers.emplace_back(
            Texture::Target(kWidth, kHeight, paint, {.keptInMemory = true, .paintedAheadInBands = true}));
        DrawList ahead;
        ahead.AddQuad(layer, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
        renderer.DrawToWindow({}, kWindow, kWindow);
        ReadBackMemory& shared = ReadBackMemory::Shared();
        for (int frame = 0; frame < 8; ++frame) {
            const GpuTexture* gpu = layer.State()->gpu.get();
            // Each frame shown lets it go, as nothing here readies a pan.
            if (kept && (!gpu || (!gpu->pixelsMemory.valid() && !gpu->pixelsCurrent))) {
                shared.Keep(true);
                std::vector<std::uint8_t> marked = Marked(static_cast<std::size_t>(kWidth) * kHeight * 4, 0xA5);
                *kept = marked.data();
                shared.Give(std::move(marked));
            }
            renderer.DrawToWindow(ahead, kWindow, kWindow);
            renderer.FrameShown();
        }
        const GpuTexture& gpu = *layer.State()->gpu;
        EXPECT_TRUE(gpu.pixelsCurrent);
        if (kept) EXPECT_EQ(gpu.pixels.bytes.data(), *kept) << "read back into the memory kept";
        return gpu.pixels.bytes;
    };
    const std::uint8_t* pages = nullptr;
    const std::vector<std::uint8_t> fresh = readBack(nullptr);
    const std::vector<std::uint8_t> kept = readBack(&pages);
    ASSERT_EQ(kept.size(), fresh.size());
    EXPECT_TRUE(kept == fresh);
    ReadBackMemory::Shared().Keep(false);
}

}  // namespace
}  // namespace qv
