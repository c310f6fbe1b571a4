/*
 * Expands SVG templates into plain SVG by running their <?...?> instructions and filling in their
 * ${...} expressions. Expand starts ExpandFile, which goes through a file from top to bottom and
 * comes back to itself through RunInstruction for each include. Text passes through Substitute to
 * Evaluate, and Lookup sends a parameter's value through Substitute again, so values may hold
 * expressions themselves. Sources and pictograms are kept after their first reading. Expand
 * changes these members and the uid counter without a lock, so calls on one object must not
 * overlap.
 */
#include "svg_template.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace qv::baker {
namespace {

// Bounds both nested includes and parameters that refer to each other.
constexpr int kMaxDepth = 32;
constexpr auto kNowhere = std::string_view::npos;
constexpr std::string_view kBlanks = " \t\r\n";

// Highlights lean to warm and shadows to indigo, so that shaded colours sit in the same light.
constexpr std::string_view kHighlight = "#fffdf2";
constexpr std::string_view kShadow = "#12081f";

// Runs of separators count as one, so no piece is empty: "a||b" split at "|" gives "a" and "b".
std::vector<std::string> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    for (auto start = text.find_first_not_of(separators); start != kNowhere;) {
        const auto end = text.find_first_of(separators, start);
        pieces.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(separators, end);
    }
    return pieces;
}

double ToNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "12px" throws.
    if (text.empty() || *end != '\0') throw std::runtime_error("\"" + text + "\" is not a number");
    return value;
}

std::array<int, 3> ToChannels(std::string_view color) {
    const bool isShort = color.size() == 4;
    // The length is tested first, so an empty text throws before its first character is looked at.
    if ((!isShort && color.size() != 7) || color[0] != '#' ||
        color.find_first_not_of("0123456789abcdefABCDEF", 1) != kNowhere)
        throw std::runtime_error(fmt::format("\"{}\" is not a #rrggbb colour", color));
    std::array<int, 3> channels{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // The short form doubles each digit: "#f80" is ff, 88, 00, or 255, 136, 0.
        const std::string digits = isShort ? std::string(2, color[1 + i]) : std::string(color.substr(1 + 2 * i, 2));
        channels[i] = std::stoi(digits, nullptr, 16);
    }
    return channels;
}

// Goes from the first colour to the second, with the amount held within 0 to 1. Black to white by
// 0.5 gives 127.5 a channel, rounded to 128: "#808080".
std::string Mix(std::string_view from, std::string_view to, double amount) {
    const auto a = ToChannels(from);
    const auto b = ToChannels(to);
    std::string mixed = "#";
    for (std::size_t i = 0; i < a.size(); ++i)
        mixed += fmt::format("{:02x}", std::lround(std::lerp(a[i], b[i], std::clamp(amount, 0.0, 1.0))));
    return mixed;
}

// The name="value" pairs of an instruction.
std::vector<std::pair<std::string, std::string>> Attributes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (auto equals = text.find("=\""); equals != kNowhere; equals = text.find("=\"")) {
        const auto end = text.find('"', equals + 2);
        if (end == kNowhere) throw std::runtime_error("an attribute lacks its closing quote");
        // A name starts after the last blank before its equals sign, which passes over the verb
        // and the file name. With no blank, npos + 1 wraps to 0, the start of the text.
        const auto start = text.find_last_of(kBlanks, equals) + 1;
        attributes.emplace_back(text.substr(start, equals - start), text.substr(equals + 2, end - equals - 2));
        text.remove_prefix(end + 1);
    }
    return attributes;
}

// Only a document's own root is dropped: a fragment may hold nested <svg> elements.
std::string WithoutRoot(const std::string& svg) {
    const auto open = svg.find("<svg");
    // The last closing tag belongs to the root, so nested elements stay in the content.
    const auto close = svg.rfind("</svg>");
    if (open == kNowhere || close == kNowhere) return svg;
    const auto content = svg.find('>', open) + 1;
    // An xmlns inside the first <svg> tag marks a document of its own; without it the text is
    // returned whole.
    return svg.find("xmlns", open) < content ? svg.substr(content, close - content) : svg;
}

}  // namespace

SvgTemplates::SvgTemplates(fs::path artFolder, fs::path pictogramFile)
    : _artFolder(std::move(artFolder)), _pictogramFile(std::move(pictogramFile)) {
    // The palette is optional; without the file, names are found only in the scope.
    if (fs::exists(_artFolder / "palette.json")) _palette = ReadParams(_artFolder / "palette.json");
}

std::string SvgTemplates::Expand(const std::string& file, const Params& params) {
    // Uids start again at 0, so the text does not depend on what was expanded before.
    _nextUid = 0;
    return ExpandFile(file, params, 0);
}

// The scope is a copy: defaults set in this file reach its own includes but not the file that
// included it.
std::string SvgTemplates::ExpandFile(const std::string& file, Params scope, int depth) {
    if (depth > kMaxDepth) throw std::runtime_error("includes go round in a circle");
    // Replaces the uid taken over from the includer, so ids built with ${uid} stay distinct when
    // one file is included twice.
    scope["uid"] = fmt::format("u{}", _nextUid++);
    // This is a view into the kept source, while nested includes add more sources. The container
    // must therefore leave its elements in place when it grows.
    std::string_view rest = Source(file);
    std::string svg;
    try {
        for (auto open = rest.find("<?"); open != kNowhere; open = rest.find("<?")) {
            const auto close = rest.find("?>", open);
            if (close == kNowhere) throw std::runtime_error("\"<?\" lacks its \"?>\"");
            // The text before an instruction is filled in before it runs, so a default holds only
            // from its place onward.
            svg += Substitute(rest.substr(0, open), scope, depth);
            svg += RunInstruction(rest.substr(open + 2, close - open - 2), scope, depth);
            rest.remove_prefix(close + 2);
        }
        return svg + Substitute(rest, scope, depth);
    } catch (const std::exception& error) {
        // Every level puts its file in front, so the message shows the chain of includes down to
        // the failure.
        throw std::runtime_error(fmt::format("{}: {}", file, error.what()));
    }
}

std::string SvgTemplates::RunInstruction(std::string_view instruction, Params& scope, int depth) {
    const auto words = Split(instruction, kBlanks);
    const std::string verb = words.empty() ? "" : words[0];
    if (verb == "xml") return "";
    if (verb == "default") {
        // A value that was passed in wins over the default. Later defaults in the same instruction
        // can use earlier ones.
        for (const auto& [name, value] : Attributes(instruction))
            if (!scope.contains(name)) scope.emplace(name, Substitute(value, scope, depth));
        return "";
    }
    if (verb != "include" || words.size() < 2) throw std::runtime_error(fmt::format("unknown <?{}?>", instruction));

    // The instruction was split at blanks, so an expression in the file name must be written
    // without them.
    const std::string file = Substitute(words[1], scope, depth);
    const std::string name = fs::path(file).filename().string();
    // A parameter can leave a piece out: "hats/${hat}.svg" includes nothing when hat is empty or
    // "none".
    if (name.empty() || name == ".svg" || name == "none" || name == "none.svg") return "";
    Params inner = scope;
    // Values are worked out in the outer scope, so color="${color | dark 0.2}" darkens the
    // includer's colour and does not refer to itself.
    for (const auto& [parameter, value] : Attributes(instruction)) inner[parameter] = Substitute(value, scope, depth);
    return WithoutRoot(ExpandFile(file, std::move(inner), depth + 1));
}

std::string SvgTemplates::Substitute(std::string_view text, const Params& scope, int depth) {
    std::string result;
    for (auto open = text.find("${"); open != kNowhere; open = text.find("${")) {
        // The first "}" ends the expression, so expressions cannot be nested directly.
        const auto close = text.find('}', open);
        if (close == kNowhere) throw std::runtime_error("\"${\" lacks its \"}\"");
        result += text.substr(0, open);
        result += Evaluate(text.substr(open + 2, close - open - 2), scope, depth);
        text.remove_prefix(close + 1);
    }
    return result.append(text);
}

std::string SvgTemplates::Evaluate(std::string_view expression, const Params& scope, int depth) {
    // An operand is a colour, a number or the name of a parameter.
    const auto operand = [&](const std::string& word) {
        // Only the first character decides, so a parameter whose name begins with a digit could
        // not be reached.
        return word.find_first_of("#-.0123456789") == 0 ? word : Lookup(word, scope, depth);
    };
    const auto steps = Split(expression, "|");
    const auto first = Split(steps.empty() ? "" : steps[0], kBlanks);
    if (first.size() != 1) throw std::runtime_error(fmt::format("cannot read ${{{}}}", expression));

    // Filters apply from left to right: with size 10, ${size | mul 2 | add 1} gives 21. Arithmetic
    // results are written back as text with six significant digits.
    std::string value = operand(first[0]);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const auto words = Split(steps[i], kBlanks);
        // The number of arguments has to match too, so "light" without an amount ends as an
        // unknown filter.
        const auto is = [&](std::string_view filter, std::size_t arguments) {
            return words.size() == arguments + 1 && words[0] == filter;
        };
        // Called only once a filter has matched, so "pictogram" is not read as a number.
        const auto amount = [&] { return ToNumber(operand(words.back())); };
        if (is("light", 1))
            value = Mix(value, kHighlight, amount());
        else if (is("dark", 1))
            value = Mix(value, kShadow, amount());
        else if (is("mix", 2))
            value = Mix(value, operand(words[1]), amount());
        else if (is("add", 1))
            value = fmt::format("{:g}", ToNumber(value) + amount());
        else if (is("sub", 1))
            value = fmt::format("{:g}", ToNumber(value) - amount());
        else if (is("mul", 1))
            value = fmt::format("{:g}", ToNumber(value) * amount());
        else if (is("pictogram", 0))
            value = value == "none" ? "" : Pictogram(value);
        else
            throw std::runtime_error("unknown filter \"" + steps[i] + "\"");
    }
    return value;
}

std::string SvgTemplates::Lookup(const std::string& name, const Params& scope, int depth) {
    // Stops parameters that lead back to themselves, such as a = "${b}" with b = "${a}".
    if (depth > kMaxDepth) throw std::runtime_error("\"" + name + "\" is defined by itself");
    // The scope comes first, so a parameter hides a palette colour of the same name. The cast
    // gives both pointers one type, which the braced list needs.
    for (const Params* layer : {&scope, static_cast<const Params*>(&_palette)})
        if (const auto found = layer->find(name); found != layer->end())
            return Substitute(found->second, scope, depth + 1);
    throw std::runtime_error("unknown parameter \"" + name + "\"");
}

// A file is read once for the life of this object, so later changes on disk go unseen.
const std::string& SvgTemplates::Source(const std::string& file) {
    const auto found = _sources.find(file);
    return (found != _sources.end() ? found : _sources.emplace(file, ReadFile(_artFolder / file)).first)->second;
}

const std::string& SvgTemplates::Pictogram(const std::string& name) {
    // The package is parsed at the first pictogram asked for, and its icons are all kept.
    if (_pictograms.empty()) {
        constexpr std::string_view kOwnFill = " fill=\"currentColor\"";
        const auto package = nlohmann::json::parse(ReadFile(_pictogramFile));
        for (const auto& [id, icon] : package.at("icons").items()) {
            std::string body = icon.at("body");
            // Without its own fill a shape inherits that of the element round it. The search
            // resumes at the same place because erasing pulls the text up.
            for (auto at = body.find(kOwnFill); at != kNowhere; at = body.find(kOwnFill, at))
                body.erase(at, kOwnFill.size());
            _pictograms.emplace(id, std::move(body));
        }
    }
    const auto found = _pictograms.find(name);
    if (found == _pictograms.end()) throw std::runtime_error("unknown pictogram \"" + name + "\"");
    return found->second;
}

}  // namespace qv::baker
