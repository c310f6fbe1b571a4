/*
 * Answers asset lookups from a tab-separated index that is read once, on first use. Each line
 * becomes an Entry whose views point into the index text, so that text must stay unchanged as long
 * as the entries live. Loads go through Find, or through Require when a miss should be remembered.
 * Sprites and fonts are built on the first request and kept in their Entry, and sprites from the
 * same file share one texture.
 */
#include "engine/assets/assets.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "base/asset_files.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv {
namespace {

// A line of the baked index; tools/baker/bake.h describes it.
struct Entry {
    std::string_view kind;
    std::string_view file;
    std::string_view details;
    Sprite sprite;
    Font font;
};

std::string_view WithoutPng(std::string_view key) {
    for (const char* extension : {".png", ".Png", ".PNG"})
        if (key.ends_with(extension)) return key.substr(0, key.size() - 4);
    return key;
}

std::string Normalize(std::string_view key) {
    // Trimming comes before the extension is cut, since a trailing blank would hide it: "
    // ui\gold.png " becomes "ui/gold".
    std::string clean = Trim(key);
    std::ranges::replace(clean, '\\', '/');
    clean.resize(WithoutPng(clean).size());
    return clean;
}

std::string_view TakeUntil(std::string_view& text, char separator) {
    const std::string_view head = text.substr(0, text.find(separator));
    // Without a separator the head is the whole text, so the step of one past it is capped;
    // removing more than the text holds is undefined.
    text.remove_prefix(std::min(head.size() + 1, text.size()));
    return head;
}

struct Catalogue {
    std::string index = AssetFiles::Read("catalogue.tsv").value_or("");
    std::map<std::string_view, Entry> entries;  // views of `index`
    std::map<std::string_view, Texture> textures;
    // Owns its strings, because a caller's view may not outlive the call. A key is kept as it was
    // asked for, not normalized.
    std::set<std::string> missing;

    Catalogue() {
        if (index.empty()) Log::Error("[Assets] No baked assets in {}", AssetFiles::PathOf(""));
        for (std::string_view rest = index; !rest.empty();) {
            std::string_view line = TakeUntil(rest, '\n');
            const std::string_view key = WithoutPng(TakeUntil(line, '\t'));
            const std::string_view kind = TakeUntil(line, '\t');
            const std::string_view file = TakeUntil(line, '\t');
            // The end hint makes insertion cheap when the lines are sorted by key; unsorted lines
            // still land in place, and the first of two equal keys wins.
            entries.emplace_hint(entries.end(), key, Entry{kind, file, line});
        }
    }
};

Catalogue& TheCatalogue() {
    // Never destroyed: at exit the graphics context that its textures belong to is already gone.
    static Catalogue& catalogue = *new Catalogue;
    return catalogue;
}

// The kind has to match too, so a text's key gives null when asked for as a sprite.
Entry* Find(std::string_view key, std::string_view kind) {
    auto& entries = TheCatalogue().entries;
    const auto found = entries.find(Normalize(key));
    return found != entries.end() && found->second.kind == kind ? &found->second : nullptr;
}

Entry* Require(std::string_view key, std::string_view kind) {
    Entry* entry = Find(key, kind);
    if (!entry && !IsBlank(key)) TheCatalogue().missing.emplace(key);
    return entry;
}

Sprite SpriteOf(Entry* entry, std::string_view key) {
    if (!entry) return {};
    if (entry->sprite) return entry->sprite;

    const std::string path = Normalize(key);
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path becomes the
    // name.
    SpriteOptions options{.name = path.substr(path.rfind('/') + 1)};
    auto& [x, y, width, height] = options.pixels;
    auto& [left, bottom, right, top] = options.border;
    int textureWidth = 0;
    int textureHeight = 0;
    float scale = 1;
    std::istringstream(std::string(entry->details)) >> textureWidth >> textureHeight >> x >> y >> width >> height >>
        scale >> options.pivot.x >> options.pivot.y >> left >> bottom >> right >> top;
    // A cut of 200 by 100 pixels at scale 2 measures 100 by 50.
    options.size = Vec2{width, height} / scale;

    // The first sprite from a file loads the texture and lends it its name, which must be read
    // before the options are moved from.
    Texture& texture = TheCatalogue().textures[entry->file];
    if (!texture)
        texture =
            Texture::FromFile(AssetFiles::PathOf(entry->file), textureWidth, textureHeight, {.name = options.name});
    entry->sprite = Sprite::Create(texture, std::move(options));
    return entry->sprite;
}

}  // namespace

Sprite Assets::LoadSprite(std::string_view key) { return SpriteOf(Require(key, "sprite"), key); }

Sprite Assets::TryLoadSprite(std::string_view key) { return SpriteOf(Find(key, "sprite"), key); }

Texture Assets::LoadTexture(std::string_view key) {
    const Sprite sprite = LoadSprite(key);
    if (!sprite || sprite.Pixels().width == sprite.GetTexture().Size().x) return sprite.GetTexture();
    Log::Error("[Assets] {} shares its texture; mark it \"alone\" in the catalogue", key);
    return {};
}

Font Assets::LoadFont(std::string_view key) {
    Entry* entry = Require(key, "font");
    if (!entry) return {};
    if (!entry->font) {
        const auto pathOf = [](std::string_view file) {
            return file.empty() ? std::string() : AssetFiles::PathOf(file);
        };
        // A copy of the view, so that TakeUntil does not eat into the entry's own details.
        std::string_view details = entry->details;
        const std::string bold = pathOf(TakeUntil(details, '\t'));
        entry->font = Font::FromFiles(Normalize(key), AssetFiles::PathOf(entry->file), bold, pathOf(details));
    }
    return entry->font;
}

std::optional<std::string> Assets::LoadText(std::string_view key) {
    const Entry* entry = Require(key, "text");
    return entry ? AssetFiles::Read(entry->file) : std::nullopt;
}

std::filesystem::path Assets::SoundPath(std::string_view key) {
    const Entry* entry = Require(key, "sound");
    return entry ? AssetFiles::PathOf(entry->file) : std::string();
}

// Only a sprite as large as its texture qualifies, since the whole file is read: a cut from a
// shared sheet would bring its neighbours along.
std::optional<Bitmap> Assets::ReadPicture(std::string_view key) {
    Entry* entry = Require(key, "sprite");
    const Sprite sprite = SpriteOf(entry, key);
    if (!sprite || sprite.Pixels().width != sprite.GetTexture().Size().x ||
        sprite.Pixels().height != sprite.GetTexture().Size().y)
        return std::nullopt;
    return Bitmap::Load(AssetFiles::PathOf(entry->file));
}

// Any kind counts, so true does not mean that LoadSprite will find the key.
bool Assets::Has(std::string_view key) { return TheCatalogue().entries.contains(Normalize(key)); }

std::vector<std::string> Assets::KeysIn(std::string_view folder) {
    std::string prefix = Normalize(folder);
    // The slash keeps "ui" from matching "uikit/logo"; an empty prefix stays empty and lists every
    // key.
    if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
    const auto& entries = TheCatalogue().entries;
    std::vector<std::string> keys;
    for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.starts_with(prefix); ++it)
        keys.emplace_back(it->first);
    return keys;
}

std::vector<Sprite> Assets::LoadSprites(std::string_view folder) {
    std::vector<Sprite> sprites;
    for (const std::string& key : KeysIn(folder))
        if (Sprite sprite = TryLoadSprite(key)) sprites.push_back(std::move(sprite));
    return sprites;
}

std::vector<std::string> Assets::MissingKeys() {
    return {TheCatalogue().missing.begin(), TheCatalogue().missing.end()};
}

}  // namespace qv
