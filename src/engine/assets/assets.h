// The asset catalogue at run time: sprites, fonts, texts and sounds by key. Keys come from assets/catalogue/ (see
// assets/README.md). Backslashes count as slashes, and surrounding blanks and a closing ".png" are ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/sprite.h"
#include "engine/render/text/font.h"

namespace qv {

// Loading is cheap and the same key gives the same handle, so callers need no cache of their own. A Load of an unknown
// key answers "absent" and puts the key among MissingKeys(); the empty key means "none" and is never missing.
class Assets {
public:
    // A sprite is named after the last segment of its key.
    static Sprite LoadSprite(std::string_view key);
    // The whole texture of a large picture or of a sprite marked "alone".
    static Texture LoadTexture(std::string_view key);
    static Font LoadFont(std::string_view key);
    static std::optional<std::string> LoadText(std::string_view key);
    // Empty when absent.
    static std::filesystem::path SoundPath(std::string_view key);
    // The pixels of a sprite that has its file to itself, read now on the calling thread, for code that shapes what it
    // draws from its picture. Nothing when absent, shared with other sprites or unreadable.
    static std::optional<Bitmap> ReadPicture(std::string_view key);

    // For code that tries several candidates: an unknown key is not counted as missing.
    static bool Has(std::string_view key);
    static Sprite TryLoadSprite(std::string_view key);

    // The keys below a folder, its subfolders included, sorted.
    static std::vector<std::string> KeysIn(std::string_view folder);
    static std::vector<Sprite> LoadSprites(std::string_view folder);

    // Every key that was asked for and is not there, sorted. A scripted run fails when there is one.
    static std::vector<std::string> MissingKeys();
};

}  // namespace qv
