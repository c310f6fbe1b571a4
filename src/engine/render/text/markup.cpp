/*
 * Turns text with tags into styled characters, or strips or escapes the tags. ReadText and
 * StripMarkup both walk the text from the front, offering what is left to ConsumeTag, which cuts
 * out a candidate and lets OpenTags::Apply decide whether it is a tag. Apply keeps a stack for
 * each kind of style, and Style reads their tops for each character. What Apply refuses stays in
 * the text as written.
 */
#include "engine/render/text/markup.h"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/render/text/text_layout.h"

namespace qv {
namespace {

// Counts both brackets; a longer tag is left as text.
constexpr std::size_t kLongestTag = 32;
// Compared as written, so only this lower-case form ends a literal stretch.
constexpr std::string_view kEndOfLiteral = "</noparse>";

constexpr std::pair<std::string_view, std::string_view> kColorNames[] = {
    {"black", "#000"},  {"white", "#fff"},     {"red", "#f00"},       {"green", "#0f0"},   {"blue", "#00f"},
    {"yellow", "#ff0"}, {"orange", "#ff8000"}, {"purple", "#a020f0"}, {"grey", "#808080"},
};

std::optional<Color> ReadColor(std::string_view text) {
    for (const auto& [name, digits] : kColorNames) {
        if (text == name) text = digits;
    }
    return Color::Parse(text);
}

std::optional<TextLength> ReadLength(std::string_view text) {
    // std::from_chars takes a minus sign but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as a negation so that NaN, which std::from_chars can read, is refused too.
    if (error != std::errc() || !(std::abs(value) < 10000)) return std::nullopt;
    const std::string_view unit(end, text.data() + text.size());
    if (unit == "%") return TextLength{.ems = value / 100};
    if (unit == "em") return TextLength{.ems = value};
    if (unit.empty() || unit == "px") return TextLength{.units = value};
    return std::nullopt;
}

std::optional<TextLength> ReadSize(std::string_view text) {
    std::optional<TextLength> size = ReadLength(text);
    // A sign makes the size a change from one em: "+20%" gives 1.2 ems where "20%" gives 0.2, and
    // "-4" gives 1 em and -4 units.
    if (size && (text.starts_with('+') || text.starts_with('-'))) size->ems += 1;
    return size;
}

// Each kind of tag nests by itself, so "<b><i></b></i>" works and a stray closing tag does no harm.
class OpenTags {
public:
    // False when this is no tag that we know.
    bool Apply(std::string tag) {
        std::ranges::transform(tag, tag.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
        std::erase(tag, '"');
        _closing = tag.starts_with('/');
        const std::string_view body = std::string_view(tag).substr(_closing ? 1 : 0);
        const std::string_view name = body.substr(0, body.find('='));
        // The minimum keeps the start within the body when there is no equals sign; the value is
        // then empty.
        const std::string_view value = body.substr(std::min(name.size() + 1, body.size()));

        if (body == "b") return Change(_bold, {true});
        if (body == "i") return Change(_italic, {true});
        if (body == "u") return Change(_underline, {true});
        if (name == "color") return Change(_colors, ReadColor(value));
        if (name == "size") return Change(_sizes, ReadSize(value));
        if (name == "cspace") return Change(_spacings, ReadLength(value));
        if (name == "voffset") return Change(_rises, ReadLength(value));
        // One flag is enough, as ConsumeTag lets nothing but the closing tag through while it is
        // set.
        if (body == "noparse") _literal = !_closing;
        return body == "noparse";
    }

    bool IsLiteral() const { return _literal; }

    StyledCharacter Style(char32_t character, std::size_t offset) const {
        StyledCharacter styled = {.character = character, .sourceOffset = offset};
        if (!_sizes.empty()) styled.size = _sizes.back();
        if (!_spacings.empty()) styled.spacing = _spacings.back();
        if (!_rises.empty()) styled.rise = _rises.back();
        if (!_colors.empty()) styled.color = _colors.back();
        styled.bold = !_bold.empty();
        styled.italic = !_italic.empty();
        styled.underline = !_underline.empty();
        return styled;
    }

private:
    template <class T>
    bool Change(std::vector<T>& stack, std::optional<T> value) {
        // A closing tag is accepted even with nothing open, whatever its value. An opening tag
        // whose value cannot be read is refused, so size=big stays in the text.
        if (_closing && !stack.empty()) stack.pop_back();
        if (!_closing && value) stack.push_back(*value);
        return _closing || value.has_value();
    }

    std::vector<bool> _bold, _italic, _underline;
    std::vector<Color> _colors;
    std::vector<TextLength> _sizes, _spacings, _rises;
    bool _literal = false;
    bool _closing = false;
};

// The length of the tag that `text` starts with, once applied; 0 when there is none.
std::size_t ConsumeTag(std::string_view text, OpenTags& tags) {
    // The text must not be empty, as its front is read. For a b tag followed by an x, the closing
    // bracket is found at 2, Apply gets "b" and the length is 3.
    if (text.front() != '<' || (tags.IsLiteral() && !text.starts_with(kEndOfLiteral))) return 0;
    const std::size_t end = text.substr(0, kLongestTag).find('>');
    return end != text.npos && tags.Apply(std::string(text.substr(1, end - 1))) ? end + 1 : 0;
}

}  // namespace

std::vector<StyledCharacter> ReadText(std::string_view text, bool richText) {
    std::vector<StyledCharacter> characters;
    characters.reserve(text.size());
    OpenTags tags;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::string_view rest = text.substr(offset);
        if (const std::size_t tagLength = richText ? ConsumeTag(rest, tags) : 0) {
            offset += tagLength;
            continue;
        }
        utf8proc_int32_t character = 0;
        const auto length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(rest.data()), std::ssize(rest), &character);
        // The offset counts bytes of the source, tags included. Where no valid UTF-8 starts, one
        // byte becomes U+FFFD and is stepped over alone, so the loop always moves on.
        characters.push_back(tags.Style(length > 0 ? static_cast<char32_t>(character) : U'\uFFFD', offset));
        offset += length > 0 ? static_cast<std::size_t>(length) : 1;
    }
    return characters;
}

std::string StripMarkup(std::string_view text) {
    std::string plain;
    OpenTags tags;
    while (!text.empty()) {
        const std::size_t tagLength = ConsumeTag(text, tags);
        // Copying single bytes keeps UTF-8 intact, as the byte of an opening bracket never occurs
        // inside a longer character.
        if (tagLength == 0) plain += text.front();
        text.remove_prefix(std::max<std::size_t>(tagLength, 1));
    }
    return plain;
}

std::string EscapeMarkup(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '<') {
            // Only an opening bracket can start a tag, so nothing else needs escaping. StripMarkup
            // turns this back into the bare bracket, which it meets inside the literal stretch and
            // keeps.
            escaped += "<noparse><</noparse>";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace qv
