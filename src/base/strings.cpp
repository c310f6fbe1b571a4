/*
 * Trims, compares, splits, parses and classifies UTF-8 text, leaning on utf8proc for what Unicode
 * defines. Work on characters goes through DecodeUtf8 into code points and back through
 * EncodeUtf8, while plain ASCII often takes a shorter path that skips both. Decoding turns an
 * invalid byte into U+FFFD, so text that went through it comes back valid, whereas byte-wise
 * helpers such as Split and Replace pass bytes on as they are. The functions keep no state between
 * calls.
 */
#include "base/strings.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace qv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsAscii(std::string_view text) {
    const char* end = text.data() + text.size();
    for (const char* c = text.data(); c != end; ++c) {
        if (*c & 0x80) return false;
    }
    return true;
}

// Maps one code point to one, so a letter whose other case takes several letters is not expanded.
// ASCII stays ASCII under both case functions, so there the bytes can be changed in place.
std::string MapCodePoints(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    if (IsAscii(text)) {
        std::string mapped(text);
        for (char& c : mapped) c = static_cast<char>(map(c));
        return mapped;
    }
    std::u32string codePoints = DecodeUtf8(text);
    for (char32_t& c : codePoints) c = static_cast<char32_t>(map(static_cast<utf8proc_int32_t>(c)));
    return EncodeUtf8(codePoints);
}

utf8proc_category_t CategoryOf(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)); }

// The text mapped by utf8proc with `options` (a normalisation form and its extras).
std::string Normalized(std::string_view text, int options) {
    const std::string valid = ToValidUtf8(text);
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                                                 static_cast<utf8proc_ssize_t>(valid.size()), &mapped,
                                                 static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    // A negative length is utf8proc's error code; the text then comes back valid but unmapped. The
    // buffer is the caller's to free, and freeing a null one does nothing.
    std::string result = length >= 0 ? std::string(reinterpret_cast<const char*>(mapped), length) : valid;
    std::free(mapped);
    return result;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    const std::string trimmed = Trim(text);
    // from_chars reads a minus but not a plus, so a leading plus is stepped over: "+7" gives 7. In
    // "+-7" it stays and the parse fails, as it would otherwise read as -7.
    const bool plus = trimmed.starts_with('+') && !trimmed.starts_with("+-");
    const char* end = trimmed.data() + trimmed.size();
    T value{};
    const auto [stop, error] = std::from_chars(trimmed.data() + (plus ? 1 : 0), end, value);
    return error == std::errc() && stop == end ? std::optional<T>(value) : std::nullopt;
}

}  // namespace

std::string Trim(std::string_view text) {
    // Printable ASCII at both ends means there is nothing to trim. A byte of a longer character
    // fails this test whether char is signed or not, and sends the text through the decoder.
    const auto plain = [](char c) { return c > ' ' && c < 0x7F; };
    if (text.empty() || (plain(text.front()) && plain(text.back()))) return std::string(text);
    const std::u32string codePoints = DecodeUtf8(text);
    std::u32string_view kept = codePoints;
    while (!kept.empty() && IsWhiteSpace(kept.front())) kept.remove_prefix(1);
    while (!kept.empty() && IsWhiteSpace(kept.back())) kept.remove_suffix(1);
    return EncodeUtf8(kept);
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

std::string ToUpper(std::string_view text) { return MapCodePoints(text, utf8proc_toupper); }
std::string ToLower(std::string_view text) { return MapCodePoints(text, utf8proc_tolower); }
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return a == b || ToUpper(a) == ToUpper(b); }
int CompareIgnoreCase(std::string_view a, std::string_view b) { return ToUpper(a).compare(ToUpper(b)); }
bool ContainsText(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return ToUpper(text).starts_with(ToUpper(prefix));
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return ContainsText(ToUpper(text), ToUpper(part));
}

std::string OrElse(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    // An empty `from` would match at 0 for ever, so it leaves the text unchanged. The search goes
    // on behind each match and does not look into `to`: "aaa" with "aa" replaced by "b" gives
    // "ba".
    for (size_t at; !from.empty() && (at = text.find(from)) != std::string_view::npos;) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::string Repeat(std::string_view text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

std::vector<std::string> Split(std::string_view text, char separator, EmptyParts empty) {
    std::vector<std::string> parts;
    while (true) {
        const size_t at = text.find(separator);
        const std::string_view part = text.substr(0, at);
        // "a,,b" split at commas gives three parts with Keep and two with Drop; an empty text
        // gives one empty part or none.
        if (!part.empty() || empty == EmptyParts::Keep) parts.emplace_back(part);
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    return fmt::format("{}", fmt::join(parts, separator));
}

// The item is a view into the caller's text and lasts no longer than it. From "a , b" it returns
// "a" and leaves " b"; an empty list gives an empty item.
std::string_view TakeListItem(std::string_view& list) {
    const size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    // npos + 1 would wrap to 0 and remove nothing, so a loop over the list would get the last item
    // again without end.
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    return item;
}

std::optional<int> ParseInt(std::string_view text) { return ParseNumber<int>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseNumber<int64_t>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseNumber<double>(text); }

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string codePoints;
    const auto* next = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (const auto* end = next + text.size(); next != end;) {
        utf8proc_int32_t codePoint = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(next, end - next, &codePoint);
        // utf8proc_iterate reports a bad sequence as a negative length. Stepping one byte past it
        // keeps the loop moving and lets decoding pick up at the next good character.
        codePoints += length > 0 ? static_cast<char32_t>(codePoint) : kReplacement;
        next += length > 0 ? length : 1;
    }
    return codePoints;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string text;
    for (const char32_t c : codePoints) {
        utf8proc_uint8_t bytes[4];
        const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
        text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return text;
}

std::string ToValidUtf8(std::string_view text) {
    return IsAscii(text) ? std::string(text) : EncodeUtf8(DecodeUtf8(text));
}

bool IsWhiteSpace(char32_t c) {
    const auto category = CategoryOf(c);
    // Tab to carriage return and U+0085 are controls to Unicode, so the separator categories alone
    // would miss them.
    return (c >= '\t' && c <= '\r') || c == 0x85 ||
           (category >= UTF8PROC_CATEGORY_ZS && category <= UTF8PROC_CATEGORY_ZP);
}

bool IsLetter(char32_t c) { return CategoryOf(c) >= UTF8PROC_CATEGORY_LU && CategoryOf(c) <= UTF8PROC_CATEGORY_LO; }
bool IsDigit(char32_t c) { return CategoryOf(c) == UTF8PROC_CATEGORY_ND; }
bool IsControl(char32_t c) { return CategoryOf(c) == UTF8PROC_CATEGORY_CC; }
bool IsDrawnBlank(char32_t c) { return c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0; }
bool IsLineSeparator(char32_t c) {
    return CategoryOf(c) == UTF8PROC_CATEGORY_ZL || CategoryOf(c) == UTF8PROC_CATEGORY_ZP;
}

bool IsBidiOverride(char32_t c) {
    switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->bidi_class) {
        case UTF8PROC_BIDI_CLASS_LRE:
        case UTF8PROC_BIDI_CLASS_LRO:
        case UTF8PROC_BIDI_CLASS_RLE:
        case UTF8PROC_BIDI_CLASS_RLO:
        case UTF8PROC_BIDI_CLASS_PDF:
        case UTF8PROC_BIDI_CLASS_LRI:
        case UTF8PROC_BIDI_CLASS_RLI:
        case UTF8PROC_BIDI_CLASS_FSI:
        case UTF8PROC_BIDI_CLASS_PDI: return true;
        default: return false;
    }
}

bool IsBidiControl(char32_t c) { return c == 0x061C || c == 0x200E || c == 0x200F || IsBidiOverride(c); }

bool IsDefaultIgnorable(char32_t c) { return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->ignorable; }

bool IsCombiningMark(char32_t c) {
    const auto category = CategoryOf(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

bool IsVisible(char32_t c) {
    const auto category = CategoryOf(c);
    // Lu to So also spans the combining marks, so those have to be taken out again below.
    const bool draws = category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_SO;
    return draws && !IsCombiningMark(c) && !IsDefaultIgnorable(c) && !IsDrawnBlank(c);
}

int MostMarksOnOneCharacter(std::string_view text) {
    int most = 0;
    int run = 0;
    // Decomposing first makes a ready-made "ế" count its two marks, the same as when they follow
    // the "e" one by one.
    for (const char32_t c : DecodeUtf8(Normalized(text, UTF8PROC_DECOMPOSE))) {
        run = IsCombiningMark(c) ? run + 1 : 0;
        most = std::max(most, run);
    }
    return most;
}

std::string FoldForComparison(std::string_view text) {
    return Normalized(text, UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    for (const char32_t c : DecodeUtf8(text)) {
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D. The low ten bits are
            // the same with or without the subtraction and give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return units;
}

int Utf16Length(std::string_view text) { return static_cast<int>(IsAscii(text) ? text.size() : ToUtf16(text).size()); }

std::string Utf16Prefix(std::string_view text, int units) {
    std::u32string kept;
    for (const char32_t c : DecodeUtf8(text)) {
        // With 2 units allowed, "a" leaves 1 and U+1F600 would need 2, so the prefix ends there,
        // even if a shorter character follows.
        units -= c < 0x10000 ? 1 : 2;
        if (units < 0) break;
        kept += c;
    }
    return EncodeUtf8(kept);
}

std::string EscapeUrlComponent(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        // Works byte by byte, so "é" becomes %C3%A9. The unsigned cast keeps a byte above 0x7F
        // from being formatted as a negative number.
        escaped += plain ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return escaped;
}

}  // namespace qv
