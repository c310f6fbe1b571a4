#include "measurements.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>

#include "app/game.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/clock.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/backdrop/god_ray_shafts.h"
#include "battle/presentation/backdrop/parallax_background.h"
#include "battle/presentation/battle_hero_renderer.h"
#include "battle/scene/battle_simulation.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/hud/battle_controls_ui.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "core/profile/starter_gear_granter.h"
#include "engine/host/frame_loop.h"
#include "engine/host/window.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "platform/prefs.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv::bench {
namespace {

constexpr double kFrame = Application::kFrameSeconds;
constexpr WindowSize kScreen = {1920, 1080};
constexpr int kBossChapter = 3;
constexpr int kHeroLevel = 25;
// Of a boss fight whose frames' draw calls are counted: its entrance, a wave's pans and the blows' shakes.
constexpr int kCountedFightSeconds = 12;
constexpr const char* kScenes[] = {SceneLoader::SCENE_GAMEMODES,   SceneLoader::SCENE_FACTIONS,
                                   SceneLoader::SCENE_STAGESELECT, SceneLoader::SCENE_HEROSELECT,
                                   SceneLoader::SCENE_BATTLE,      SceneLoader::SCENE_HEROCOLLECTION,
                                   SceneLoader::SCENE_UPGRADE,     SceneLoader::SCENE_MAINMENU};

double Milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The game's thread alone, which leaves out a software rasteriser's painting.
double WorkMilliseconds() { return Milliseconds(CLOCK_THREAD_CPUTIME_ID); }

// Pages that the kernel handed the game's thread at their first touch.
long PagesFaultedIn() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Pages that the kernel handed any of the process's threads at their first touch.
long ProcessPagesFaultedIn() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double ResidentMib() {
    double total = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> total >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The allocator gives each thread that allocates while the others hold theirs an arena of its own, in heaps that
// start on a multiple of their largest size.
constexpr unsigned long long kThreadHeapBytes = 64ULL << 20;

// What an unnamed mapping that starts at `address` holds.
std::string AnonymousName(const std::string& address) {
    return std::stoull(address, nullptr, 16) % kThreadHeapBytes == 0 ? "thread arenas" : "anonymous";
}

// Resident KiB by mapping: the heap, the threads' arenas, other anonymous memory (large allocations, the driver's
// pictures) and each file.
std::map<std::string, double> ResidentByMapping() {
    std::map<std::string, double> kib;
    std::ifstream smaps("/proc/self/smaps");
    std::string name = "anonymous";
    for (std::string line; std::getline(smaps, line);) {
        if (line.starts_with("Rss:")) kib[name] += std::stod(line.substr(4));
        // A mapping's first line has its address range before any colon.
        if (line.empty() || line.find(':') < line.find(' ')) continue;
        const std::size_t path = line.find_first_of("/[");
        name = path != std::string::npos ? line.substr(path) : AnonymousName(line.substr(0, line.find('-')));
    }
    return kib;
}

void PrintResidentSplit() {
    std::vector<std::pair<double, std::string>> largest;
    for (const auto& [mapping, kib] : ResidentByMapping()) largest.emplace_back(kib, mapping);
    std::ranges::sort(largest, std::greater());
    largest.resize(std::min<std::size_t>(largest.size(), 12));
    for (const auto& [kib, mapping] : largest) fmt::print("#   {:.1f} MiB {}\n", kib / 1024, mapping);
    const struct mallinfo2 heap = mallinfo2();
    fmt::print("#   malloc: {:.1f} MiB in use, {:.1f} MiB free in its arenas, {:.1f} MiB mapped alone\n",
               static_cast<double>(heap.uordblks) / (1 << 20), static_cast<double>(heap.fordblks) / (1 << 20),
               static_cast<double>(heap.hblkhd) / (1 << 20));
    // What of the free memory is resident: the allocator hands back whole free pages when asked.
    const double before = ResidentMib();
    malloc_trim(0);
    fmt::print("#   of the free memory, resident: {:.1f} MiB\n", before - ResidentMib());
}

// Each figure written out at once: a fault in what follows, as the game's shutdown, would else lose them all.
void Print(const std::string& name, double value, const char* unit) {
    fmt::print("{} {:.2f} {}\n", name, value, unit);
    std::fflush(stdout);
}

void OpenStore(const std::string& folder) {
    Random::Seed(1);
    Clock::SetVirtual(DateTime(2026, 12, 26, 12));
    if (const auto store = Prefs::Open(folder); !store.ok) throw std::runtime_error(store.error);
}

void StepUntilScene(const std::string& name) {
    for (int frame = 0; Scenes::ActiveName() != name; ++frame) {
        if (frame > 3600) throw std::runtime_error("the game did not reach " + name);
        Application::Step();
    }
}

void StepSeconds(double seconds) {
    for (double time = 0; time < seconds; time += kFrame) Application::Step();
}

void SelectBossFight() {
    const ChapterData* chapter = ChapterData::LoadStory(kBossChapter);
    CampaignContext::SelectChapter(chapter);
    CampaignContext::SelectStage(chapter->StageAt(10));
    // By their display names, as the squad screen chooses them.
    CampaignContext::SetParty("Diza", "Duzoror", "Zure");
}

// The frame with its picture, by the wall clock: pictures are decoded on other threads.
double TimedFrame(FrameLoop& loop) {
    const double before = WallMilliseconds();
    loop.RunFrame(kFrame);
    return WallMilliseconds() - before;
}

// A scene's first frame, split where the layout begins: building the scene and its first update, then laying it out,
// filling the draw list and painting the picture. Its processor time, the decoders' and the rasteriser's threads
// included, tells how much a busy machine slows it.
void MeasureScenes(FrameLoop& loop, bool detail) {
    double laidOutAt = 0;
    Application::At(FramePoint::Layout).Subscribe(kForever, [&] { laidOutAt = WallMilliseconds(); });
    double slowest = 0;
    for (const std::string scene : kScenes) {
        SelectBossFight();
        if (!Scenes::Load(scene)) continue;
        const double before = WallMilliseconds();
        const double processBefore = Milliseconds(CLOCK_PROCESS_CPUTIME_ID), gameBefore = WorkMilliseconds();
        const long faultsBefore = PagesFaultedIn();
        const double load = TimedFrame(loop), building = laidOutAt - before;
        const double process = Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double game = WorkMilliseconds() - gameBefore;
        const long faults = PagesFaultedIn() - faultsBefore;
        slowest = std::max(slowest, load);
        StepSeconds(3);
        loop.RunFrame(kFrame);
        if (detail) {
            fmt::print("# {}: {:.1f} ms (building {:.1f}, drawing {:.1f}); processor time {:.0f} ms, the game's thread "
                       "{:.0f}, which faulted in {} pages; then {:.0f} MiB in all\n",
                       scene, load, building, load - building, process, game, faults, ResidentMib());
        }
    }
    Application::At(FramePoint::Layout).Unsubscribe(kForever);
    Print("scene_load_ms", slowest, "ms");
}

// The whole process, the rasteriser's threads included, as a percentage of one core over some seconds of play at the
// frame rate a player gets. `between` runs after each frame, off both clocks. On a busy machine fewer frames are
// played, so the milliseconds of processor time a frame, in `perFrame`, compare better between runs.
double CpuPercent(FrameLoop& loop, double seconds, const std::function<void()>& between = {},
                  double* perFrame = nullptr) {
    double wallBefore = WallMilliseconds(), cpuBefore = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    int frame = 1;
    for (; WallMilliseconds() - wallBefore < seconds * 1000; ++frame) {
        loop.RunFrame(kFrame);
        const double due = wallBefore + frame * kFrame * 1000;
        if (const double early = due - WallMilliseconds(); early > 0) usleep(static_cast<useconds_t>(early * 1000));
        if (!between) continue;
        const double wallAside = WallMilliseconds(), cpuAside = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
        between();
        wallBefore += WallMilliseconds() - wallAside;
        cpuBefore += Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuAside;
    }
    const double cpu = Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    if (perFrame) *perFrame = cpu / (frame - 1);
    return cpu / (WallMilliseconds() - wallBefore) * 100;
}

// On auto, as a player who switched it on finds it, past the boss's entrance.
void StartBossFight(FrameLoop& loop) {
    SelectBossFight();
    Prefs::SetBool(BattleControlsUI::AutoPrefKey, true);
    Scenes::Load(SceneLoader::SCENE_BATTLE);
    StepSeconds(3);
    loop.RunFrame(kFrame);
}

// A battle that has ended is started again, so that no result screen is measured as a fight. Every wave ends in a
// victory, but only the last ends the battle.
void KeepFighting(FrameLoop& loop) {
    const BattleManager* battle = BattleManager::Instance();
    const auto* screen = Scenes::FindComponent<BattleUI>();
    if (!battle || !screen || (battle->IsOver() && !screen->Waves().HasNextWave())) StartBossFight(loop);
}

// What moved in a battle's frame that repaints much of the screen, the first that holds: the layers panning, the
// screen shaking (or coming to rest), the light shafts' pulse stepping, or none of them.
enum class BattleFrame { Pan, Shake, ShaftStep, Other, PanEdge, PanReady };
constexpr const char* kBattleFrameNames[] = {"pans",
                                             "shakes",
                                             "shaft steps",
                                             "other frames",
                                             "frames round a pan's start or end (two on either side)",
                                             "frames before a pan's start, in which it is readied"};
// Before the two frames round a pan's start: those in which the layers' pictures for it may be painted.
constexpr std::size_t kReadyingFrames = 20;

bool Shaken() {
    const Canvas* canvas = Canvas::OfScene();
    return canvas && canvas->Offset() != Vec2{};
}

BattleFrame KindOfBattleFrame(bool shookBefore) {
    const auto* parallax = Scenes::FindComponent<ParallaxBackground>();
    if (parallax && parallax->IsPanning()) return BattleFrame::Pan;
    if (shookBefore || Shaken()) return BattleFrame::Shake;
    return Time::Ticks(GodRayShafts{}.frameRate) ? BattleFrame::ShaftStep : BattleFrame::Other;
}

double Percentile(std::vector<double> values, int percent) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[values.size() * percent / 100];
}

struct BattleFrameTimes {
    BattleFrame kind = BattleFrame::Other;
    double wall = 0;  // ms
    double cpu = 0;   // of the whole process, ms
    double game = 0;  // of the game's thread, the driver's work on it included, ms
    bool shaftStep = false;
    int drawCalls = 0;
    bool vignette = false;     // a volley's darkening shown over the whole screen
    bool restingStep = false;  // the units at rest step their breath
    double start = 0;          // by the monotonic clock, ms, to find the frame in a profile's timeline
    long gameFaults = 0;       // pages that the game's thread faulted in
    long faults = 0;           // pages that the whole process faulted in
};

// Where a pan begins and ends, the kept pictures of the backdrop change their roles; before it begins, they are
// readied.
void MarkPanEdges(std::vector<BattleFrameTimes>& frames) {
    const auto pan = [&](std::size_t i) { return frames[i].kind == BattleFrame::Pan; };
    std::vector<std::size_t> edges;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (pan(i) != pan(i - 1)) edges.push_back(i);
    }
    for (const std::size_t edge : edges) {
        const std::size_t first = edge >= 2 ? edge - 2 : 0;
        const bool starts = pan(edge);
        for (std::size_t i = first; i < std::min(edge + 2, frames.size()); ++i) frames[i].kind = BattleFrame::PanEdge;
        if (!starts) continue;
        for (std::size_t i = first >= kReadyingFrames ? first - kReadyingFrames : 0; i < first; ++i)
            frames[i].kind = BattleFrame::PanReady;
    }
}

// For each kind of frame: how many, their median and p99 by the wall clock, their median processor time and the game
// thread's share of it, and how many of them are at the whole fight's p99 or above.
// What the fight's p99 should come to: a frame slower than this is one too many once a hundredth of them are.
constexpr double kFrameGoalMs = 8;

void PrintBattleFrames(const std::vector<BattleFrameTimes>& frames, double p99) {
    for (int kind = 0; kind < std::ssize(kBattleFrameNames); ++kind) {
        std::vector<double> wall, cpu, game;
        int slowest = 0;
        int overGoal = 0;
        for (const BattleFrameTimes& frame : frames) {
            if (static_cast<int>(frame.kind) != kind) continue;
            wall.push_back(frame.wall);
            cpu.push_back(frame.cpu);
            game.push_back(frame.game);
            slowest += frame.wall >= p99 ? 1 : 0;
            overGoal += frame.wall > kFrameGoalMs ? 1 : 0;
        }
        fmt::print("# battle {}: {} frames, median {:.1f} ms, p99 {:.1f}, max {:.1f}, processor time {:.1f} ms (the "
                   "game's thread {:.1f}), at most {:.1f}; {} at the p99 or above, {} over {:.0f} ms\n",
                   kBattleFrameNames[kind], wall.size(), Percentile(wall, 50), Percentile(wall, 99),
                   wall.empty() ? 0.0 : *std::ranges::max_element(wall), Percentile(cpu, 50), Percentile(game, 50),
                   cpu.empty() ? 0.0 : *std::ranges::max_element(cpu), slowest, overGoal, kFrameGoalMs);
    }
}

// The frames that show a volley's darkening, whatever their kind: it paints over the whole screen.
void PrintVignetteFrames(const std::vector<BattleFrameTimes>& frames) {
    std::vector<double> cpu, game;
    for (const BattleFrameTimes& frame : frames) {
        if (!frame.vignette) continue;
        cpu.push_back(frame.cpu);
        game.push_back(frame.game);
    }
    fmt::print("# battle frames with a volley's vignette: {} frames, processor time {:.1f} ms (the game's thread "
               "{:.1f})\n",
               cpu.size(), Percentile(cpu, 50), Percentile(game, 50));
}

// Of the other frames, apart: those at the units' resting steps, at which every resting unit's breath moves its figure
// and its shadow, those between them, and those that show a volley's vignette, whichever they are.
enum class OtherFrame { Resting, Between, Vignette };
constexpr const char* kOtherFrameNames[] = {"at the units' resting steps", "between them", "with a volley's vignette"};

OtherFrame KindOfOtherFrame(bool restingStep, bool vignette) {
    return vignette ? OtherFrame::Vignette : restingStep ? OtherFrame::Resting : OtherFrame::Between;
}

bool RestingStep() { return Time::Ticks(BattleHeroRenderer::RESTING_POSE_RATE); }

void PrintOtherFrames(const std::vector<BattleFrameTimes>& frames) {
    for (int kind = 0; kind < std::ssize(kOtherFrameNames); ++kind) {
        std::vector<double> cpu, game;
        for (const BattleFrameTimes& frame : frames) {
            if (frame.kind != BattleFrame::Other ||
                static_cast<int>(KindOfOtherFrame(frame.restingStep, frame.vignette)) != kind) {
                continue;
            }
            cpu.push_back(frame.cpu);
            game.push_back(frame.game);
        }
        fmt::print("# battle other frames {}: {} frames, processor time {:.1f} ms (the game's thread {:.1f})\n",
                   kOtherFrameNames[kind], cpu.size(), Percentile(cpu, 50), Percentile(game, 50));
    }
}

// Each frame of the fight, one a line, into the file that QV_BENCH_FRAMES names, if it does: its number, its kind (as
// BattleFrame counts them), its wall clock, processor time and the game thread's in ms, whether it stepped the light's
// shafts, its draw calls, whether it showed a volley's vignette, whether the units at rest stepped, when it began, and
// the pages that the game's thread and the whole process faulted in.
void WriteFrames(const std::vector<BattleFrameTimes>& frames) {
    const char* path = std::getenv("QV_BENCH_FRAMES");
    if (path == nullptr) return;
    std::ofstream out(path);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const BattleFrameTimes& frame = frames[i];
        out << fmt::format("{} {} {:.2f} {:.2f} {:.2f} {:d} {} {:d} {:d} {:.3f} {} {}\n", i,
                           static_cast<int>(frame.kind), frame.wall, frame.cpu, frame.game, frame.shaftStep,
                           frame.drawCalls, frame.vignette, frame.restingStep, frame.start, frame.gameFaults,
                           frame.faults);
    }
}

// The frames at the p99 or above, one by one, in order: what made them the slowest.
void PrintSlowestFrames(const std::vector<BattleFrameTimes>& frames, double p99) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const BattleFrameTimes& frame = frames[i];
        if (frame.wall < p99) continue;
        fmt::print("# battle's frame {}: {}{}, {:.1f} ms, processor time {:.1f} ms, the game's thread {:.1f}, {} draw "
                   "calls\n",
                   i, kBattleFrameNames[static_cast<int>(frame.kind)], frame.shaftStep ? " with a shaft step" : "",
                   frame.wall, frame.cpu, frame.game, frame.drawCalls);
    }
}

// Each frame whole, by the wall clock: the game's work, its batching, the drawing and the present, on the renderer
// that runs here, whose draw calls are counted as it makes them.
void MeasureBossFight(FrameLoop& loop, Window& window, bool detail) {
    StartBossFight(loop);
    std::vector<BattleFrameTimes> kinds;
    std::vector<double> frames;
    int drawCalls = 0;
    bool shook = false;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        const double cpuBefore = Milliseconds(CLOCK_PROCESS_CPUTIME_ID), gameBefore = WorkMilliseconds();
        const long gameFaultsBefore = PagesFaultedIn(), faultsBefore = ProcessPagesFaultedIn();
        const double start = WallMilliseconds();
        frames.push_back(TimedFrame(loop));
        const double cpu = Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore, game = WorkMilliseconds() - gameBefore;
        const int calls = window.GetRenderer().DrawCalls();
        kinds.push_back({KindOfBattleFrame(shook), frames.back(), cpu, game, Time::Ticks(GodRayShafts{}.frameRate),
                         calls, detail && Scenes::Find("VolleyVignette"), RestingStep(), start,
                         PagesFaultedIn() - gameFaultsBefore, ProcessPagesFaultedIn() - faultsBefore});
        shook = Shaken();
        drawCalls = std::max(drawCalls, calls);
        KeepFighting(loop);
    }
    const double p99 = Percentile(frames, 99);
    Print("battle_frame_p99_ms", p99, "ms");
    if (detail) {
        MarkPanEdges(kinds);
        WriteFrames(kinds);
        PrintBattleFrames(kinds, p99);
        PrintOtherFrames(kinds);
        PrintVignetteFrames(kinds);
        PrintSlowestFrames(kinds, p99);
    }
    Print("battle_draw_calls", drawCalls, "calls");
    double perFrame = 0;
    Print("battle_cpu_pct", CpuPercent(loop, 15, [&loop] { KeepFighting(loop); }, &perFrame), "%");
    if (detail) fmt::print("# battle: {:.1f} ms of processor time a frame\n", perFrame);
}

int RedrawsInASecond(FrameLoop& loop) {
    int redraws = 0;
    for (int frame = 0; frame < 60; ++frame) redraws += loop.RunFrame(kFrame) ? 1 : 0;
    return redraws;
}

// What the frames shown in some seconds of virtual time paint, on average, by what paints them.
struct PaintedAFrame {
    PaintedPixels pixels;
    double shownASecond = 0;
    double gameThreadMs = 0;  // a shown frame, with what the driver does on it
};

// The timed seconds of the idle menu show as many frames as the wall clock lets, at most one a frame's time; what is
// counted after them starts at the same frame of virtual time in every run, with every frame before it shown.
constexpr double kIdleTimedSeconds = 15;
const std::int64_t kIdleCountedFrom = std::llround((kIdleTimedSeconds + 1) / kFrame);

// Apart from its callers, so that a profile can count its steps alone. Counts from the game's frame `from`, showing
// every frame until then.
[[gnu::noinline]] PaintedAFrame CountPainted(FrameLoop& loop, Renderer& renderer, std::int64_t from = 0) {
    constexpr int kSeconds = 5;
    while (Time::FrameCount() < from) loop.RunFrame(kFrame);
    renderer.CountPixels(true);
    PaintedPixels sum;
    int shown = 0;
    const double before = WorkMilliseconds();
    for (double time = 0; time < kSeconds; time += kFrame) {
        if (!loop.RunFrame(kFrame)) continue;
        ++shown;
        sum += renderer.LastPainted();
    }
    renderer.CountPixels(false);
    const double frames = std::max(shown, 1);
    return {{sum.copied / frames, sum.moving / frames, sum.still / frames, sum.over / frames, sum.hidden / frames,
             sum.targets / frames},
            shown / static_cast<double>(kSeconds),
            (WorkMilliseconds() - before) / frames};
}

void PrintPaintedPixels(const PaintedAFrame& counted) {
    const auto& [pixels, shownASecond, gameThreadMs] = counted;
    fmt::print(
        "# idle menu: {:.1f} frames shown a second, each painting {:.2f} thousand pixels: {:.0f} copied from the kept "
        "picture, {:.0f} moving, {:.0f} still between moving ones, {:.0f} from the picture over them, less {:.0f} left "
        "out unseen; and {:.0f} thousand into render targets; the game's thread {:.2f} ms a shown frame, counting\n",
        shownASecond, pixels.Total() / 1000, pixels.copied / 1000, pixels.moving / 1000, pixels.still / 1000,
        pixels.over / 1000, pixels.hidden / 1000, pixels.targets / 1000, gameThreadMs);
}

// The main menu of a returning player, as a player who has looked at it for a while sees it, so that what stands still
// has settled into its kept pictures.
void SettleOnMenu(FrameLoop& loop) {
    Scenes::Load(SceneLoader::SCENE_MAINMENU);
    StepSeconds(10);
    for (double time = 0; time < 3; time += kFrame) loop.RunFrame(kFrame);
}

// On the main menu of a returning player, left alone; then with nothing moving, where a frame that draws shows that
// something changes when nothing should: the scene's clock stopped, and the lesson that points at Play, whose ring
// and hand move on the unscaled clock, put away.
void MeasureIdle(FrameLoop& loop, Renderer& renderer, bool detail) {
    SettleOnMenu(loop);
    const std::int64_t settled = Time::FrameCount();
    Print("idle_menu_cpu_pct", CpuPercent(loop, kIdleTimedSeconds), "%");
    if (detail) PrintPaintedPixels(CountPainted(loop, renderer, settled + kIdleCountedFrom));
    Time::SetScale(0);
    TutorialPopup::Hide("dismissed");
    StepSeconds(2);
    for (int frame = 0; frame < 60; ++frame) loop.RunFrame(kFrame);
    Print("idle_redraws", RedrawsInASecond(loop), "frames");
    Time::SetScale(1);
}

// Of a boss fight's frames of each kind: how many were shown, and what they painted into the window and into render
// targets.
struct PaintedByKind {
    int shown[std::size(kBattleFrameNames)] = {};
    PaintedPixels pixels[std::size(kBattleFrameNames)] = {};
    int othersShown[std::size(kOtherFrameNames)] = {};
    PaintedPixels others[std::size(kOtherFrameNames)] = {};

    void Add(BattleFrame kind, const PaintedPixels& painted) {
        ++shown[static_cast<int>(kind)];
        pixels[static_cast<int>(kind)] += painted;
        if (kind != BattleFrame::Other) return;
        const auto other = static_cast<int>(KindOfOtherFrame(RestingStep(), Scenes::Find("VolleyVignette")));
        ++othersShown[other];
        others[other] += painted;
    }
    void Print() const {
        PrintKinds();
        for (int kind = 0; kind < std::ssize(kOtherFrameNames); ++kind) {
            const double frames = std::max(othersShown[kind], 1);
            fmt::print("# fight's other frames {}: {} shown, each painting {:.0f} thousand pixels in the window, "
                       "{:.0f} of them copied; and {:.0f} thousand in render targets\n",
                       kOtherFrameNames[kind], othersShown[kind], others[kind].Total() / frames / 1000,
                       others[kind].copied / frames / 1000, others[kind].targets / frames / 1000);
        }
    }
    void PrintKinds() const {
        for (int kind = 0; kind < static_cast<int>(BattleFrame::PanEdge); ++kind) {
            const double frames = std::max(shown[kind], 1);
            fmt::print("# fight's {}: {} shown, each painting {:.0f} thousand pixels in the window, {:.0f} of them "
                       "copied whole from a kept picture, after leaving out {:.0f} unseen; and {:.0f} thousand in "
                       "render targets, {:.0f} thousand composed in memory\n",
                       kBattleFrameNames[kind], shown[kind], pixels[kind].Total() / frames / 1000,
                       pixels[kind].copied / frames / 1000, pixels[kind].hidden / frames / 1000,
                       pixels[kind].targets / frames / 1000, pixels[kind].composed / frames / 1000);
        }
    }
};

// Of each scene, what its first frame paints, and the frames of the fade in from black after it, counted as the idle
// menu's are: in the window (copies included) and into render targets, in thousands of pixels.
void PrintScenesPainted(FrameLoop& loop, Renderer& renderer) {
    constexpr double kFadeSeconds = 0.5;
    renderer.CountPixels(true);
    for (const std::string scene : kScenes) {
        SelectBossFight();
        if (!Scenes::Load(scene)) continue;
        loop.RunFrame(kFrame);
        const PaintedPixels first = renderer.LastPainted();
        PaintedPixels fade;
        int shown = 0;
        const double cpuBefore = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
        for (double time = 0; time < kFadeSeconds; time += kFrame) {
            if (!loop.RunFrame(kFrame)) continue;
            ++shown;
            fade += renderer.LastPainted();
        }
        const double frames = std::max(shown, 1);
        const double cpu = (Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / frames;
        fmt::print("# {}'s first frame: {:.0f} thousand pixels in the window, {:.0f} of them copied, after leaving out "
                   "{:.0f} unseen; and {:.0f} thousand in render targets. The {} frames after it: {:.0f} thousand "
                   "pixels a frame in the window, {:.0f} copied, and {:.0f} thousand in render targets; processor "
                   "time {:.1f} ms a frame, counting\n",
                   scene, first.Total() / 1000, first.copied / 1000, first.hidden / 1000, first.targets / 1000, shown,
                   fade.Total() / frames / 1000, fade.copied / frames / 1000, fade.targets / frames / 1000, cpu);
        StepSeconds(2);
    }
    renderer.CountPixels(false);
}

// What frames paint, counted on virtual time rather than timed, so that they come out the same on a busy machine and
// in any build: the idle menu's pixels a frame, and the most draw calls of a frame in some seconds of a boss fight; in
// detail, what the fight's frames of each kind paint.
void MeasureCounts(FrameLoop& loop, Window& window, bool detail) {
    Renderer& renderer = window.GetRenderer();
    SettleOnMenu(loop);
    const PaintedAFrame idle = CountPainted(loop, renderer);
    Print("idle_painted_kpx", idle.pixels.Total() / 1000, "thousand");
    if (detail) PrintPaintedPixels(idle);
    StartBossFight(loop);
    int drawCalls = 0;
    PaintedByKind painted;
    renderer.CountPixels(detail);
    bool shook = false;
    for (int frame = 0; frame < kCountedFightSeconds * 60; ++frame) {
        const bool shown = loop.RunFrame(kFrame);
        if (shown && detail) painted.Add(KindOfBattleFrame(shook), renderer.LastPainted());
        shook = Shaken();
        drawCalls = std::max(drawCalls, renderer.DrawCalls());
        KeepFighting(loop);
    }
    renderer.CountPixels(false);
    Print("battle_draw_calls", drawCalls, "calls");
    if (detail) painted.Print();
    if (detail) PrintScenesPainted(loop, renderer);
}

void MeasureFightSpeed() {
    Scenes::Register("Empty", [] {});
    Scenes::Load("Empty");
    StepSeconds(1);
    SelectBossFight();
    BattleSimulation fight{.frameSeconds = kFrame};
    for (const std::string& id : CampaignContext::GetSelectedPartyIds()) {
        fight.squad.push_back({.data = HeroDatabase::GetByDisplayName(id), .level = kHeroLevel});
    }
    double seconds = 0;
    const double before = WorkMilliseconds();
    for (; fight.seed <= 20; ++fight.seed) seconds += fight.PlayStage(StageChoice::Selected("")).seconds;
    Print("fight_speedup", seconds * 1000 / (WorkMilliseconds() - before), "x");
}

}  // namespace

double WallMilliseconds() { return Milliseconds(CLOCK_MONOTONIC); }

std::string Options::Text() const {
    std::vector<std::string> parts;
    if (detail) parts.emplace_back("detail");
    if (window) parts.push_back(fmt::format("window={}x{}", window->width, window->height));
    if (!only.empty()) parts.push_back("only=" + only);
    return Join(parts, ",");
}

std::optional<Options> Options::FromText(const std::string& text) {
    Options options;
    for (const std::string& part : Split(text, ',', EmptyParts::Drop)) {
        if (part == "detail") {
            options.detail = true;
        } else if (part.starts_with("window=")) {
            options.window = WindowSize::Parse(part.substr(7));
            if (!options.window) return std::nullopt;
        } else if (part.starts_with("only=")) {
            options.only = part.substr(5);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void PrepareSave(const std::string& folder, int spareGear) {
    OpenStore(folder);
    StartGame();
    StepUntilScene(SceneLoader::SCENE_BATTLE);
    PlayerProfile& player = *GameServices::Player();
    player.ownedHeroes.clear();
    for (const HeroData* hero : HeroDatabase::AllHeroes()) {
        OwnedHeroData& owned = player.ownedHeroes.emplace_back();
        owned.heroId = owned.instanceId = hero->name;
        owned.level = kHeroLevel;
        StarterGearGranter::GrantStarterGearAndRelic(player, hero->name);
    }
    const std::vector<OwnedGearData> worn = player.ownedGear;
    for (int i = 0; i < spareGear; ++i) {
        OwnedGearData& spare = player.ownedGear.emplace_back(worn[i % worn.size()]);
        spare.instanceId = OwnedGearData::NewInstanceId();
        spare.level = i % 30;
    }
    for (int stage = 0; stage < 50; ++stage)
        player.ApplyVerifiedStageProgress(fmt::format("{}-{}", stage / 10 + 1, stage % 10 + 1), 3);
    player.tutorialComplete = true;
    player.tutorialStep = TutorialState::STEP_COMPLETE;
    player.energy = 500;
    Application::Shutdown();
    Prefs::Close();
}

// The boot's own work: from opening the save to the main menu, on the game's thread. The graphics driver's opening and
// the first picture's painting are the same for every save and are left to first_frame_ms.
void MeasureBoot(const std::string& folder, const std::string& figure) {
    Window window({.size = kScreen, .offscreen = true});
    FrameLoop loop(window);
    const double before = WorkMilliseconds();
    OpenStore(folder);
    StartGame();
    StepUntilScene(SceneLoader::SCENE_MAINMENU);
    Print(figure, WorkMilliseconds() - before, "ms");
    loop.RunFrame(kFrame);
    Application::Shutdown();
    Prefs::Close();
}

void MeasureAll(const std::string& folder, double processStartedAt, const Options& options) {
    OpenStore(folder);
    Window window({.title = "Quorvane", .size = options.window.value_or(kScreen), .offscreen = !options.window});
    FrameLoop loop(window);
    window.Present({});
    StartGame();
    loop.RunFrame(kFrame);
    Print("first_frame_ms", WallMilliseconds() - processStartedAt, "ms");
    StepUntilScene(SceneLoader::SCENE_MAINMENU);
    loop.RunFrame(kFrame);
    Print("boot_work_ms", WorkMilliseconds(), "ms");

    if (options.only == "counts") {
        MeasureCounts(loop, window, options.detail);
        Application::Shutdown();
        Prefs::Close();
        return;
    }
    const auto measures = [&](const char* figure) { return options.only.empty() || options.only == figure; };
    // Memory is measured on the menu after every scene was visited.
    const bool memory = measures("memory");
    if (measures("scenes") || memory) MeasureScenes(loop, options.detail);
    if (measures("idle") || memory) MeasureIdle(loop, window.GetRenderer(), options.detail);
    if (memory) Print("memory_mib", ResidentMib(), "MiB");
    if (memory && options.detail) PrintResidentSplit();
    if (measures("battle")) MeasureBossFight(loop, window, options.detail);
    if (options.only.empty()) MeasureFightSpeed();
    Application::Shutdown();
    Prefs::Close();
}

}  // namespace qv::bench
