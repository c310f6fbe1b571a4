/*
 * Turns the catalogue's JSON files into a flat list of typed entries. ReadGroup first unfolds each
 * group into rows, applying prefixes, defaults and columns. Once all rows of all files are there,
 * they are indexed by key, so that \"like\" may name a row further down or in another file.
 * ToEntries then resolves inheritance and chooses the kind of entry by the fields present. Unknown
 * fields and repeated keys are errors, reported with the file and, where it is known, the key.
 */
#include "catalogue.h"

#include "figures.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <set>

namespace qv::baker {
namespace {

using Json = nlohmann::ordered_json;

// Deeper chains of \"like\" are taken for a circle and rejected.
constexpr int kMaxInheritance = 16;

struct Row {
    std::string key;
    std::string file;
    Json fields;  // a text for an alias
};

// Turns a misspelt field into an error, where it would otherwise be ignored and a default used.
void RequireKnownFields(const Json& object, const std::set<std::string>& known) {
    if (!object.is_object()) throw std::runtime_error("expected an object, found " + object.dump());
    for (const auto& [name, value] : object.items())
        if (!known.contains(name)) throw std::runtime_error("unknown field \"" + name + "\"");
}

Params ToParams(const Json& object) {
    Params params;
    // Texts go in without their quotes, other values as JSON writes them: \"red\" becomes red, and
    // 1.5 stays 1.5.
    for (const auto& [name, value] : object.items())
        params[name] = value.is_string() ? value.get<std::string>() : value.dump();
    return params;
}

// A row of a group with "columns" lists the values of those parameters.
Json RowToFields(const Json& row, const Json& columns) {
    // A shorter row is fine and leaves the last columns unset: [1] under the columns a and b gives
    // {\"params\": {\"a\": 1}}.
    if (row.size() > columns.size()) throw std::runtime_error("more values than columns in " + row.dump());
    Json params = Json::object();
    for (std::size_t i = 0; i < row.size(); ++i) params[columns[i].get<std::string>()] = row[i];
    return Json{{"params", params}};
}

void ReadGroup(const Json& group, const std::string& file, std::vector<Row>& rows) {
    RequireKnownFields(group, {"about", "prefix", "defaults", "columns", "entries"});
    const Json prefix = group.value("prefix", Json(""));
    // A list of prefixes repeats all the entries under each: two prefixes and three entries make
    // six rows.
    for (const Json& start : prefix.is_array() ? prefix : Json::array({prefix})) {
        for (const auto& [name, value] : group.at("entries").items()) {
            Json fields = group.value("defaults", Json::object());
            // The patch merges nested objects such as params field by field, and a null removes a
            // default. A text replaces the whole object, so an alias takes nothing from the
            // defaults.
            fields.merge_patch(value.is_array() ? RowToFields(value, group.at("columns")) : value);
            rows.push_back({start.get<std::string>() + name, file, std::move(fields)});
        }
    }
}

// Resolves the parent completely and then lays this row's own fields over it. Those already
// contain the defaults of the row's group, which therefore win over the parent's values. A row
// that is only a text stands for its target.
Json Inherit(const Json& fields, const std::map<std::string, const Row*>& byKey, int depth) {
    if (depth > kMaxInheritance) throw std::runtime_error("\"like\" goes round in a circle");
    if (!fields.is_string() && !fields.contains("like")) return fields;
    const std::string parent = fields.is_string() ? fields : fields.at("like");
    const auto found = byKey.find(parent);
    if (found == byKey.end()) throw std::runtime_error("there is no key \"" + parent + "\"");
    Json merged = Inherit(found->second->fields, byKey, depth + 1);
    if (fields.is_object()) merged.merge_patch(fields);
    // The patch has just brought it back in, and the later check for known fields would reject it.
    merged.erase("like");
    return merged;
}

SpriteSource ToSprite(const Json& fields) {
    RequireKnownFields(fields, {"svg", "params", "scale", "view", "size", "border", "pivot", "parts", "alone"});
    SpriteSource sprite;
    sprite.svg = fields.at("svg");
    sprite.params = ToParams(fields.value("params", Json::object()));
    sprite.scale = fields.value("scale", sprite.scale);
    sprite.pivot = fields.value("pivot", sprite.pivot);
    sprite.parts = fields.value("parts", false);
    sprite.alone = fields.value("alone", false);
    if (fields.contains("view")) sprite.view = fields["view"].get<std::array<double, 4>>();
    if (fields.contains("size")) sprite.size = fields["size"].get<std::array<double, 2>>();
    // One number stands for all four sides; otherwise a list of four is expected.
    const Json border = fields.value("border", Json(0));
    if (border.is_number())
        sprite.border.fill(border.get<double>());
    else
        sprite.border = border.get<std::array<double, 4>>();
    return sprite;
}

std::vector<Entry> ToFigure(const Row& row, const Json& fields) {
    RequireKnownFields(fields, {"rig", "facing", "params", "scale", "thumbnail", "smallRig"});
    const std::string facing = fields.at("facing");
    if (facing != "left" && facing != "right") throw std::runtime_error("\"facing\" is neither left nor right");
    SmallerBakes smaller;
    if (fields.contains("thumbnail")) smaller.thumbnail = fields["thumbnail"].get<int>();
    if (fields.contains("smallRig")) smaller.smallRig = fields["smallRig"].get<double>();
    return FigureEntries({row.key, fields.at("rig"), facing == "left"}, ToParams(fields.at("params")),
                         fields.value("scale", 1.0), row.file, smaller);
}

std::vector<Entry> ToEntries(const Row& row, const std::map<std::string, const Row*>& byKey) {
    // The index keeps the first row of a key, so a later row with that key finds a different
    // address here, and the message names the file of the first.
    if (byKey.at(row.key) != &row) throw std::runtime_error("also defined in " + byKey.at(row.key)->file);
    if (row.fields.is_string()) return {{row.key, row.file, Alias{row.fields.get<std::string>()}}};
    const Json fields = Inherit(row.fields, byKey, 0);
    if (fields.contains("rig")) return ToFigure(row, fields);
    if (fields.contains("sound")) {
        RequireKnownFields(fields, {"sound"});
        return {{row.key, row.file, SoundSource{fields["sound"].get<std::string>()}}};
    }
    for (const char* kind : {"font", "text"}) {
        if (!fields.contains(kind)) continue;
        RequireKnownFields(fields, {kind, "bold", "digits"});
        return {
            {row.key, row.file,
             FileSource{kind, fields[kind].get<std::string>(), fields.value("bold", ""), fields.value("digits", "")}}};
    }
    // Whatever has none of the fields above must be a sprite, so a misspelt kind is reported as an
    // unknown field or a missing svg.
    return {{row.key, row.file, ToSprite(fields)}};
}

}  // namespace

std::vector<Entry> ReadCatalogue(const fs::path& folder) {
    std::vector<Row> rows;
    for (const fs::path& path : FilesBelow(folder)) {
        if (path.extension() != ".json") continue;
        const std::string file = path.lexically_relative(folder).string();
        try {
            const Json groups = Json::parse(ReadFile(path));
            // A file may hold a single group without a list round it.
            for (const Json& group : groups.is_array() ? groups : Json::array({groups})) ReadGroup(group, file, rows);
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("{}: {}", file, error.what()));
        }
    }
    // Holds pointers into the rows, so it is filled only after the last row has been added.
    std::map<std::string, const Row*> byKey;
    for (const Row& row : rows) byKey.emplace(row.key, &row);

    std::vector<Entry> entries;
    for (const Row& row : rows) {
        try {
            // One row can yield several entries, as a figure may; they take the row's place in the
            // order.
            for (Entry& entry : ToEntries(row, byKey)) entries.push_back(std::move(entry));
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("{}: \"{}\": {}", row.file, row.key, error.what()));
        }
    }
    return entries;
}

Params ReadParams(const fs::path& file) {
    try {
        return ToParams(Json::parse(ReadFile(file)));
    } catch (const Json::exception& error) {
        throw std::runtime_error(fmt::format("{}: {}", file.string(), error.what()));
    }
}

}  // namespace qv::baker
