// The storage of a large target kept in memory, asked for ahead of the frame that makes it, as a fight's first pan's
// light: made between frames, kept as a target given up is kept, and taken by the next target of its size, which
// shows its own pixels; and the memory that a kept target's picture was read back into goes with its storage.
#include "engine/render/storage_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 900;
constexpr int kWindow = 64;

void PaintLight(DrawList& into) {
    static const Sprite glow = Sprite::Generate(
        200, 120, [](int x, int y) { return Color{x / 200.0f, 0.8f, y / 120.0f, (x + y) % 5 == 0 ? 0.3f : 1}; });
    into.AddSprite(glow, {}, {0, 0, kWidth, kHeight}, kWhite);
    into.AddQuad({}, MakeQuad(Transform2D::From({700, 450}, 25), {-40, -500, 80, 1000}, {0, 0, 1, 1},
                              Color{1, 0.9f, 0.5f, 0.5f}));
}

Bitmap Shown(Renderer& renderer, const Texture& target, int width, int height) {
    DrawList list;
    list.AddQuad(target, MakeQuad({}, {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                  test::kWholeTexture, kWhite));
    return renderer.DrawToBitmap(list, width, height);
}

// Until its room is faulted in and the storage made, a frame or a few.
void FramesAfterAsking(Renderer& renderer) {
    for (int frame = 0; frame < 40; ++frame) {
        renderer.DrawToWindow({}, kWindow, kWindow);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A new screen that comes before the frame that would have taken the ask, as one left in the very frame that asks,
// makes nothing either: storage made then would be kept into the next screen for a fight that has gone.
TEST(StorageAhead, TheNextTargetOfItsSizeTakesItAndShowsItsOwnPixelsWithinTheScreenThatAsked) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Bitmap whole = Shown(renderer, Texture::Target(kWidth, kHeight, PaintLight), kWidth, kHeight);
    enum class NewScreen { None, AfterTheFrameThatAsks, BeforeIt };
    for (const NewScreen when : {NewScreen::None, NewScreen::AfterTheFrameThatAsks, NewScreen::BeforeIt}) {
        const bool newScreen = when != NewScreen::None;
        renderer.NewScreen();
        KeepStorageAhead(kWidth, kHeight);
        if (when == NewScreen::BeforeIt) renderer.NewScreen();
        renderer.DrawToWindow({}, kWindow, kWindow);
        if (when == NewScreen::AfterTheFrameThatAsks) renderer.NewScreen();
        FramesAfterAsking(renderer);
        const std::vector<unsigned> ahead = test::TexturesOfSize(kWidth, kHeight);
        ASSERT_EQ(ahead.size(), newScreen ? 0U : 1U) << "made ahead, new screen " << static_cast<int>(when);
        const Texture light = Texture::Target(kWidth, kHeight, PaintLight, {.keptInMemory = true});
        Shown(renderer, light, kWindow, kWindow);
        if (!newScreen) EXPECT_EQ(light.State()->gpu->name, ahead.front());
        EXPECT_EQ(test::LargestDifference(Shown(renderer, light, kWidth, kHeight), whole), 0) << newScreen;
    }
}

// An ask that comes with a new screen waits out the screen's first frame, whose pictures take the free pages that its
// room made in the heap, and is made after it.
TEST(StorageAhead, AnAskWithANewScreenIsMadeAfterTheScreensFirstFrame) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    renderer.NewScreen();
    KeepStorageAhead(kWidth, kHeight);
    // Taken at the first frame's end, the room would be faulted in by the second's, which would make the storage.
    renderer.DrawToWindow({}, kWindow, kWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    renderer.DrawToWindow({}, kWindow, kWindow);
    EXPECT_TRUE(test::TexturesOfSize(kWidth, kHeight).empty());
    FramesAfterAsking(renderer);
    EXPECT_EQ(test::TexturesOfSize(kWidth, kHeight).size(), 1U);
}

// A picture read back into memory that its target's storage is kept with: the next target of its size takes both.
TEST(StorageAhead, KeptStorageHandsOverTheMemoryThatItsPictureWasReadBackInto) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    const auto context = std::make_shared<GpuContext>();
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    const auto made = [&] {
        auto texture = std::make_unique<GpuTexture>(context);
        texture->windowOrder = true;
        texture->keptInMemory = true;
        texture->MakeTarget(kWidth, kHeight);
        return texture;
    };
    for (const bool readBack : {true, false}) {
        GLuint given = 0;
        const std::uint8_t* memory = nullptr;
        {
            const std::unique_ptr<GpuTexture> last = made();
            given = last->name;
            if (readBack) {
                last->pixels.bytes.assign(bytes, 7);
                memory = last->pixels.bytes.data();
            }
        }
        const std::unique_ptr<GpuTexture> next = made();
        EXPECT_EQ(next->name, given) << readBack;
        ASSERT_EQ(next->pixelsMemory.valid(), readBack);
        if (readBack) EXPECT_EQ(next->pixelsMemory.get().data(), memory);
    }
    context->LetKeptGo();
}

}  // namespace
}  // namespace qv
