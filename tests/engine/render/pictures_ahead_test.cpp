// Pictures from files asked for ahead of the frames that draw them, as a coming wave's figures: read on the workers
// meanwhile, and taken by the first draw that reads them as they were asked for, which reads no file.
#include "engine/render/pictures_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"
#include "support/test_time.h"

namespace qv {
namespace {

constexpr int kSize = 64;

// Once every worker runs a job queued after all that was queued before, none of those is still running.
void AwaitWorkers() {
    WorkerPool& pool = WorkerPool::Shared();
    std::atomic<int> running = 0;
    std::vector<std::future<void>> jobs;
    for (int i = 0; i < pool.ThreadCount(); ++i) {
        jobs.push_back(pool.Run([&running, &pool] {
            ++running;
            while (running < pool.ThreadCount()) std::this_thread::yield();
        }));
    }
    for (std::future<void>& job : jobs) job.wait();
}

DrawList Showing(const Texture& picture, Rect rect) {
    DrawList list;
    list.AddQuad(picture, MakeQuad({}, rect, test::kWholeTexture, kWhite));
    return list;
}

// At its own size, and shrunk to a quarter, which reads it without its largest levels: asked for as it is drawn, the
// draw takes the reading, and shows the picture though its file is gone by then; asked for at another size, it is
// read again as the draw needs it.
TEST(PicturesReadAhead, AreTakenByTheDrawThatReadsThemAsAskedFor) {
    Window window({.size = {kSize, kSize}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const auto shades = [](int x, int y) { return Color{x / 64.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const Texture generated = Texture::Generate(kSize, kSize, shades);
    for (const Rect drawn : {Rect{0, 0, kSize, kSize}, Rect{8, 8, 16, 16}}) {
        for (const bool asDrawn : {true, false}) {
            const std::filesystem::path file = test::SavedPicture(kSize, kSize, shades, "ahead");
            const Texture picture = Texture::FromFile(file, kSize, kSize);
            const Rect asked = asDrawn ? drawn : Rect{4, 4, 4, 4};
            ReadPicturesAhead(Showing(picture, asked), kSize, kSize);
            renderer.DrawToWindow({}, kSize, kSize);
            AwaitWorkers();
            if (asDrawn) std::filesystem::remove(file);
            EXPECT_LE(test::LargestDifference(renderer.DrawToBitmap(Showing(picture, drawn), kSize, kSize),
                                              renderer.DrawToBitmap(Showing(generated, drawn), kSize, kSize)),
                      1)
                << "drawn at " << drawn.width << (asDrawn ? ", asked for so" : ", asked for at another size");
            std::filesystem::remove(file);
        }
    }
}

// Asked for whole and with its smaller levels, as a picture that grows, it is taken by a first draw that needs less of
// it, which reads it so, and a later draw of it at its own size reads no file.
TEST(PicturesReadAhead, AReadingThatHoldsMoreThanADrawNeedsIsTakenByIt) {
    Window window({.size = {kSize, kSize}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const auto shades = [](int x, int y) { return Color{x / 64.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const std::filesystem::path file = test::SavedPicture(kSize, kSize, shades, "grows");
    const Texture picture = Texture::FromFile(file, kSize, kSize);
    DrawList asked = Showing(picture, {0, 0, kSize, kSize});
    asked.AddQuad(picture, MakeQuad({}, {0, 0, kSize / 4, kSize / 4}, test::kWholeTexture, kWhite));
    ReadPicturesAhead(std::move(asked), kSize, kSize);
    renderer.DrawToWindow({}, kSize, kSize);
    AwaitWorkers();
    (void)renderer.DrawToBitmap(Showing(picture, {8, 8, kSize / 4, kSize / 4}), kSize, kSize);
    std::filesystem::remove(file);
    const Rect whole{0, 0, kSize, kSize};
    EXPECT_LE(test::LargestDifference(
                  renderer.DrawToBitmap(Showing(picture, whole), kSize, kSize),
                  renderer.DrawToBitmap(Showing(Texture::Generate(kSize, kSize, shades), whole), kSize, kSize)),
              1);
}

// Two icons of one sheet, each asked for on its own, as two plates ask for theirs: the draw of either takes what was
// read, which holds both, and reads no file; asked for last alone, the other's draw read the sheet again in its frame.
TEST(PicturesReadAhead, TwoPartsOfOnePictureAskedForApartAreBothTaken) {
    constexpr int kWide = 512, kHigh = 128, kWindow = 128;
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const auto shades = [](int x, int y) { return Color{x / 512.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 1}; };
    const Texture generated = Texture::Generate(kWide, kHigh, shades);
    const auto icon = [](const Texture& sheet, int index) {
        DrawList list;
        const Rect uv{0.25f * static_cast<float>(index), 0, 0.25f, 1};
        list.AddQuad(sheet, MakeQuad({}, {0, 0, kHigh, kHigh}, uv, kWhite));
        return list;
    };
    for (const int drawn : {0, 3}) {
        const std::filesystem::path file = test::SavedPicture(kWide, kHigh, shades, "sheet");
        const Texture sheet = Texture::FromFile(file, kWide, kHigh);
        ReadPicturesAhead(icon(sheet, 0), kWindow, kWindow);
        ReadPicturesAhead(icon(sheet, 3), kWindow, kWindow);
        renderer.DrawToWindow({}, kWindow, kWindow);
        AwaitWorkers();
        std::filesystem::remove(file);
        EXPECT_LE(test::LargestDifference(renderer.DrawToBitmap(icon(sheet, drawn), kWindow, kWindow),
                                          renderer.DrawToBitmap(icon(generated, drawn), kWindow, kWindow)),
                  1)
            << "icon " << drawn;
    }
}

Color Before(int x, int) { return Color{x / 64.0f, 0, 0, 1}; }
Color After(int, int y) { return Color{0, y / 64.0f, 1, 1}; }

// A picture's file, first of `Before`'s pixels, and written anew with `After`'s while a test runs.
struct RewrittenFile {
    explicit RewrittenFile(const std::string& name)
        : name(name),
          file(test::SavedPicture(kSize, kSize, Before, name)),
          picture(Texture::FromFile(file, kSize, kSize)) {}
    ~RewrittenFile() { std::filesystem::remove(file); }
    void Rewrite() const { test::SavedPicture(kSize, kSize, After, name); }
    // How far the picture drawn whole lies from `shades`' pixels.
    int ApartFrom(const Texture::PixelFunction& shades) {
        return test::LargestDifference(
            renderer.DrawToBitmap(Showing(picture, whole), kSize, kSize),
            renderer.DrawToBitmap(Showing(Texture::Generate(kSize, kSize, shades), whole), kSize, kSize));
    }

    Window window{{.size = {kSize, kSize}, .offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Rect whole{0, 0, kSize, kSize};
    std::string name;
    std::filesystem::path file;
    Texture picture;
};

// Read for a screen that is left before any draw takes the reading, as a fight given up while its next wave is read,
// the picture is not held on into the next screen: drawn there, it is read from its file as it stands then.
TEST(PicturesReadAhead, GoWithTheScreenThatAskedForThem) {
    RewrittenFile read("screen-ahead");
    ReadPicturesAhead(Showing(read.picture, read.whole), kSize, kSize);
    read.renderer.DrawToWindow({}, kSize, kSize);
    AwaitWorkers();
    read.renderer.NewScreen();
    read.Rewrite();
    EXPECT_LE(read.ApartFrom(After), 1);
}

// Kept from the screen before and asked for ahead as it is kept, while a new screen that has not drawn it yet settles,
// as the squad's figures while a march is readied: the settle keeps it, and the draw after it reads no file.
TEST(PicturesReadAhead, KeptAsAskedForStayThroughANewScreensSettle) {
    RewrittenFile kept("kept-ahead");
    (void)kept.ApartFrom(Before);
    kept.renderer.NewScreen();
    ReadPicturesAhead(Showing(kept.picture, kept.whole), kSize, kSize);
    constexpr int kBeyondTheSettle = 80;
    for (int frame = 0; frame < kBeyondTheSettle; ++frame) kept.renderer.DrawToWindow({}, kSize, kSize);
    kept.Rewrite();
    EXPECT_LE(kept.ApartFrom(Before), 1);
}

// Asked for in steps that draw no frame, as a fight played with no window, they are not kept for a later frame, which
// would read them all at once, long after.
TEST(PicturesReadAhead, GoWithTheFrameThatAskedForThem) {
    const Texture picture = Texture::Generate(kSize, kSize, [](int, int) { return kWhite; });
    for (const int steps : {0, 1, 30}) {
        ReadPicturesAhead(Showing(picture, {0, 0, kSize, kSize}), kSize, kSize);
        test::StepFrames(steps);
        EXPECT_EQ(TakePicturesAhead().size(), steps == 0 ? 1u : 0u) << steps << " steps later";
    }
}

}  // namespace
}  // namespace qv
