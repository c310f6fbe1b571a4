/*
 * Bakes a project's assets into the folder the game reads. Sprites, files and sounds each add
 * files and index rows to a shared Rows map; aliases then copy rows that are already there, so
 * they are resolved after those three. Output remembers the paths this bake asks for, and its
 * Finish writes the index and deletes the rest, so it has to run last. Drawn pictures and played
 * sounds go through the cache folder and are copied from there. Errors raised in an entry's own
 * work are rethrown with its file and key.
 */
#include "bake.h"

#include "atlas.h"
#include "figures.h"
#include "svg_template.h"
#include "synthesiser.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace qv::baker {
namespace {

constexpr std::array kCopiedFolders = {"data", "scenes", "templates"};
constexpr std::string_view kPictograms = "node_modules/@iconify-json/game-icons/icons.json";
// Part of a baked sound's name: raise it when the synthesiser changes what it plays.
constexpr int kSynthesiserVersion = 2;
// Bounds the walk in ResolveAliases, so that aliases pointing at each other end in an error and
// not in an endless loop.
constexpr int kMaxAliasChain = 16;

// A sprite entry on its way from template to pixels. Both pointers look into the catalogue's
// entries, so that vector must outlive this one and must not grow meanwhile.
struct DrawnEntry {
    const Entry* entry;
    const SpriteSource* source;
    std::string svg;
    std::vector<Picture> pictures;

    std::string KeyOf(const Picture& picture) const {
        return picture.part.empty() ? entry->key : entry->key + "/" + picture.part;
    }
};

void Blaming(const Entry& entry, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        throw std::runtime_error(fmt::format("{}: \"{}\": {}", entry.file, entry.key, error.what()));
    }
}

std::vector<DrawnEntry> DrawSprites(const std::vector<Entry>& entries, const Folders& folders) {
    SvgTemplates templates(folders.project / "assets/art", folders.project / kPictograms);
    std::vector<DrawnEntry> drawn;
    for (const Entry& entry : entries)
        if (const auto* source = std::get_if<SpriteSource>(&entry.source))
            Blaming(entry,
                    [&] { drawn.push_back({&entry, source, templates.Expand(source->svg, source->params), {}}); });
    // The vector has its final size by now, so references into it stay valid, and each index
    // writes to its own element alone.
    ParallelFor(drawn.size(), [&](std::size_t index) {
        DrawnEntry& sprite = drawn[index];
        Blaming(*sprite.entry, [&] { sprite.pictures = Rasterise(sprite.svg, *sprite.source, folders.cache); });
    });
    return drawn;
}

// The baked folder. Finishing it removes whatever this bake did not put there.
class Output {
public:
    explicit Output(fs::path folder) : _folder(std::move(folder)) {
        // Finish deletes files it does not know, so a folder with files but no index is refused. A
        // folder without files is accepted.
        if (!FilesBelow(_folder).empty() && !fs::exists(_folder / kIndex))
            throw std::runtime_error(_folder.string() + " holds files that were not baked");
        // The empty index marks the folder as baked from the start. If a bake stops halfway, the
        // next one finds it beside the leftovers and carries on instead of refusing.
        if (!fs::exists(_folder / kIndex)) WriteFile(_folder / kIndex, "");
    }

    void Write(const fs::path& name, std::string_view content) {
        WriteFile(_folder / name, content);
        _kept.insert(_folder / name);
    }

    // For a file named after its content: being there means being current.
    void CopyOnce(const fs::path& name, const fs::path& source) {
        // The insertion comes first and happens even when the file exists, since Finish would
        // otherwise delete it. A repeated name stops there without a look at the disk.
        if (_kept.insert(_folder / name).second && !fs::exists(_folder / name))
            WriteFile(_folder / name, ReadFile(source));
    }

    void Finish(const std::map<std::string, std::string>& rows) {
        std::string index;
        for (const auto& [key, row] : rows) index += fmt::format("{}\t{}\n", key, row);
        // Going through Write also puts the index among the kept files, so the loop below spares
        // it.
        Write(kIndex, index);
        for (const fs::path& file : FilesBelow(_folder))
            if (!_kept.contains(file)) fs::remove(file);
    }

private:
    static constexpr const char* kIndex = "catalogue.tsv";

    fs::path _folder;
    std::set<fs::path> _kept;
};

using Rows = std::map<std::string, std::string>;

void BakeSprites(const std::vector<Entry>& entries, const Folders& folders, Output& output, Rows& rows) {
    const auto drawn = DrawSprites(entries, folders);
    std::map<std::string, std::vector<Picture>> picturesByFile;
    for (const DrawnEntry& sprite : drawn)
        if (!sprite.source->alone)
            std::ranges::copy(sprite.pictures, std::back_inserter(picturesByFile[sprite.entry->file]));
    std::map<std::string, Placement> placements;
    // Each catalogue file is packed by itself. When a picture's name turns up in two files, merge
    // keeps the placement that is already there, and both sprites use it.
    for (const auto& [file, pictures] : picturesByFile) placements.merge(PackPictures(pictures, folders.cache));

    for (const DrawnEntry& sprite : drawn) {
        const SpriteSource& source = *sprite.source;
        if (source.rig)
            output.Write("data/figures/" + source.rig->description + ".json",
                         DescribeFigure(sprite.entry->key, *source.rig, FindParts(sprite.svg), sprite.pictures));
        for (const Picture& picture : sprite.pictures) {
            // A lone picture is its own page at 0, 0 and was left out of the packing above, so
            // looking it up in the placements would fail.
            const Placement place = source.alone ? Placement::Alone(picture) : placements.at(picture.name);
            output.CopyOnce("textures/" + place.page, folders.cache / place.page);
            // Placements count y from the top and the index from the bottom: on a page 256 high, a
            // picture 50 high at y 10 gets 256 - 10 - 50 = 196. A picture's own pivot wins over
            // the sprite's.
            rows[sprite.KeyOf(picture)] = fmt::format(
                "sprite\ttextures/{}\t{} {} {} {} {} {} {} {} {}", place.page, place.pageWidth, place.pageHeight,
                place.x, place.pageHeight - place.y - picture.height, picture.width, picture.height, source.scale,
                fmt::join(picture.pivot.value_or(source.pivot), " "), fmt::join(source.border, " "));
        }
    }
}

void BakeFiles(const std::vector<Entry>& entries, const Folders& folders, Output& output, Rows& rows) {
    for (const Entry& entry : entries) {
        const auto* source = std::get_if<FileSource>(&entry.source);
        if (!source) continue;
        const auto copy = [&](const fs::path& path) {
            if (path.empty()) return std::string();
            const std::string hash = ContentHash(ReadFile(folders.project / path));
            // The hash makes entries with equal content, kind and extension share one copy, and
            // gives changed content a new name.
            std::string name = fmt::format("{}s/{}{}", source->kind, hash, path.extension().string());
            output.CopyOnce(name, folders.project / path);
            return name;
        };
        Blaming(entry, [&] {
            rows[entry.key] = fmt::format("{}\t{}\t{}", source->kind, copy(source->path), copy(source->bold));
            // The bold column is written even when empty, so digits without a bold file follow two
            // tabs and stay in their own column.
            if (!source->digits.empty()) rows[entry.key] += "\t" + copy(source->digits);
        });
    }
}

// The name of the Ogg file in the cache.
std::string PlayIntoCache(const SoundSource& source, const Folders& folders) {
    const std::string score = ReadFile(folders.project / "assets/audio" / source.score);
    const std::string instruments = ReadFile(folders.project / "assets/audio/instruments.json");
    // The hash covers all that shapes the sound, so a change to the score, the instruments or the
    // version leads to a new name, and an existing file can be reused unplayed.
    const std::string name = ContentHash(fmt::format("{}{}{}", kSynthesiserVersion, score, instruments)) + ".ogg";
    if (!fs::exists(folders.cache / name))
        WriteFile(folders.cache / name, EncodeOgg(Synthesise(ParseScore(score, instruments))));
    return name;
}

void BakeSounds(const std::vector<Entry>& entries, const Folders& folders, Output& output, Rows& rows) {
    std::vector<const Entry*> sounds;
    for (const Entry& entry : entries)
        if (std::holds_alternative<SoundSource>(entry.source)) sounds.push_back(&entry);
    // Sized beforehand so that each parallel step fills its own slot. The output and the rows are
    // touched only in the sequential loop afterwards.
    std::vector<std::string> names(sounds.size());
    ParallelFor(sounds.size(), [&](std::size_t index) {
        const Entry& entry = *sounds[index];
        Blaming(entry, [&] { names[index] = PlayIntoCache(std::get<SoundSource>(entry.source), folders); });
    });
    for (std::size_t index = 0; index < sounds.size(); ++index) {
        output.CopyOnce("sounds/" + names[index], folders.cache / names[index]);
        rows[sounds[index]->key] = fmt::format("sound\tsounds/{}\t", names[index]);
    }
}

void ResolveAliases(const std::vector<Entry>& entries, Rows& rows) {
    std::map<std::string, std::string> targets;
    for (const Entry& entry : entries)
        if (const auto* alias = std::get_if<Alias>(&entry.source)) targets[entry.key] = alias->target;
    for (const Entry& entry : entries) {
        if (!targets.contains(entry.key)) continue;
        std::string key = entry.key;
        // Follows the chain to the first key that is not an alias: with a to b and b to c, a ends
        // at c. The order of the entries therefore does not matter for such chains.
        for (int step = 0; step < kMaxAliasChain && targets.contains(key); ++step) key = targets.at(key);
        Blaming(entry, [&] {
            if (!rows.contains(key)) throw std::runtime_error("there is no asset \"" + key + "\"");
            // The alias gets a copy of the whole row, so the index shows it like any other asset
            // and the game need not know of aliases.
            rows[entry.key] = rows.at(key);
        });
    }
}

}  // namespace

void Bake(const Folders& folders, const fs::path& outputFolder) {
    const fs::path assets = folders.project / "assets";
    const auto entries = ReadCatalogue(assets / "catalogue");
    Output output(outputFolder);
    Rows rows;
    BakeSprites(entries, folders, output, rows);
    BakeFiles(entries, folders, output, rows);
    BakeSounds(entries, folders, output, rows);
    ResolveAliases(entries, rows);
    for (const char* folder : kCopiedFolders)
        for (const fs::path& file : FilesBelow(assets / folder))
            output.Write(file.lexically_relative(assets), ReadFile(file));
    output.Finish(rows);
}

std::vector<SheetItem> DrawForSheet(const Folders& folders, const std::vector<std::string>& prefixes) {
    auto entries = ReadCatalogue(folders.project / "assets/catalogue");
    // Filtering before drawing spares the work for other sprites. An empty prefix matches every
    // key, while an empty list matches none.
    std::erase_if(entries, [&](const Entry& entry) {
        return std::ranges::none_of(prefixes, [&](const std::string& prefix) { return entry.key.starts_with(prefix); });
    });
    std::vector<SheetItem> items;
    for (const DrawnEntry& sprite : DrawSprites(entries, folders))
        for (const Picture& picture : sprite.pictures)
            items.push_back({sprite.KeyOf(picture), folders.cache / picture.name});
    return items;
}

}  // namespace qv::baker
