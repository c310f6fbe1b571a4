// The benchmark's steps. Each plays the real game on virtual time, in an offscreen window unless a size is asked for.
#pragma once

#include <optional>
#include <string>

#include "engine/host/window.h"

namespace qv::bench {

struct Options {
    bool detail = false;               // each scene's figures too
    std::optional<WindowSize> window;  // a real window of this size on the display
    std::string only;                  // "idle", "battle", "scenes", "memory", "counts" or "rasteriser": that alone
    bool inProcess = false;            // the play in the process that was started, not in one of its own

    // As the program passes them to itself: "detail", "window=1280x720", "only=idle", joined by commas.
    std::string Text() const;
    static std::optional<Options> FromText(const std::string& text);
};

// On a clock that all processes share.
double WallMilliseconds();

// A player with every hero, in the middle of the campaign, and `spareGear` more pieces of gear.
void PrepareSave(const std::string& folder, int spareGear);
void MeasureAll(const std::string& folder, double processStartedAt, const Options& options);
// What a pixel painted from a picture costs the graphics driver, road by road, in a process of its own.
void MeasureRasteriser(const Options& options);
// Up to the main menu alone.
void MeasureBoot(const std::string& folder, const std::string& figure);

}  // namespace qv::bench
