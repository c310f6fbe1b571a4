/*
 * Finds the player's folder through SDL, without its trailing slash, and separately holds the one
 * in use, which stays empty until Set.
 */
#include "platform/data_folder.h"

#include <SDL.h>

namespace qv {
namespace {

std::string currentFolder;

}  // namespace

std::string DataFolder::Default() {
    char* path = SDL_GetPrefPath(nullptr, "Quorvane");
    std::string folder = path ? path : "";
    SDL_free(path);
    if (folder.ends_with('/')) folder.pop_back();
    return folder;
}

const std::string& DataFolder::Path() { return currentFolder; }
void DataFolder::Set(std::string path) { currentFolder = std::move(path); }

}  // namespace qv
