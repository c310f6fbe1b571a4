/*
 * Reads the command line, then bakes the assets into a folder, draws a contact sheet, or does both
 * in that order. A standard exception on the way ends as a message on stderr and exit status 1.
 */
#include "bake.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

namespace {

// A variable that is set but empty counts as unset for XDG_CACHE_HOME. Without HOME the folder is
// relative to the working directory.
std::filesystem::path DefaultCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache) return std::filesystem::path(cache) / "quorvane/baked";
    return home ? std::filesystem::path(home) / ".cache/quorvane/baked" : "build/baked";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        using namespace qv::baker;
        Folders folders{".", DefaultCacheFolder()};
        fs::path output;
        fs::path sheet;
        std::vector<std::string> prefixes;
        int cell = 128;

        CLI::App app("Bakes the sources in assets/ into the files that the game loads.");
        app.add_option("--project", folders.project, "The folder that holds assets/ and node_modules/");
        app.add_option("--cache", folders.cache, "Where drawn pictures are kept; it may be deleted at any time");
        // At least one of the two options must be given.
        auto* job = app.add_option_group("Job")->require_option();
        job->add_option("--out", output, "Bake everything into this folder");
        job->add_option("--sheet", sheet, "Write a contact sheet to this PNG file");
        // 1904 is the sheet's width of 1920 less a gap of 8 on both sides, so one column still
        // fits.
        app.add_option("--cell", cell, "The side of one sprite on the sheet, in pixels")->check(CLI::Range(16, 1904));
        app.add_option("prefixes", prefixes, "The sheet shows the keys that start with one of these");
        // Returns from main on a bad option or a call for help.
        CLI11_PARSE(app, argc, argv);

        if (!output.empty()) Bake(folders, output);
        if (prefixes.empty()) prefixes.emplace_back();
        if (!sheet.empty()) WriteContactSheet(DrawForSheet(folders, prefixes), cell, sheet);
    } catch (const std::exception& error) {
        fmt::print(stderr, "quorvane-bake: error: {}\n", error.what());
        return 1;
    }
}
