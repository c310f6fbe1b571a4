// Text helpers. All text is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// White space here is Unicode's, not only ASCII's.
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool ContainsText(std::string_view text, std::string_view part);

// `text`, or `fallback` when it is empty.
std::string OrElse(std::string_view text, std::string_view fallback);
std::string Replace(std::string_view text, std::string_view from, std::string_view to);
std::string Repeat(std::string_view text, int count);

enum class EmptyParts { Keep, Drop };
std::vector<std::string> Split(std::string_view text, char separator, EmptyParts empty = EmptyParts::Keep);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
// Cuts the first item, less its blanks, off a comma-separated list.
std::string_view TakeListItem(std::string_view& list);

// Surrounding white space and a sign are allowed; anything else, or a number that does not fit, gives nothing.
std::optional<int> ParseInt(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// Invalid bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);
std::string ToValidUtf8(std::string_view text);
bool IsWhiteSpace(char32_t codePoint);
bool IsLetter(char32_t codePoint);
bool IsDigit(char32_t codePoint);
bool IsControl(char32_t codePoint);
// A character that draws an empty cell, though Unicode counts it among the symbols or letters: the Braille blank
// U+2800 and the Hangul fillers U+115F, U+1160, U+3164 and U+FFA0.
bool IsDrawnBlank(char32_t codePoint);
// U+2028 and U+2029, which end a line wherever they stand.
bool IsLineSeparator(char32_t codePoint);
// The characters that set or override the direction of the text around them (U+202A to U+202E, the isolates
// U+2066 to U+2069) and the marks U+200E, U+200F and U+061C: they can show a text in another order than it is read.
bool IsBidiControl(char32_t codePoint);
// The explicit embeddings, overrides and isolates alone, which reorder whatever follows them.
bool IsBidiOverride(char32_t codePoint);
// Unicode's Default_Ignorable_Code_Point: shown as nothing (U+200B, U+00AD, U+FE0F, ...).
bool IsDefaultIgnorable(char32_t codePoint);
// A mark that draws on the character before it (general categories Mn and Me).
bool IsCombiningMark(char32_t codePoint);
// A letter, digit, punctuation or symbol that draws something: not a space, a mark, a control or an ignorable, nor
// one of the blanks that Unicode counts among the symbols or letters (the Braille blank, the Hangul fillers).
bool IsVisible(char32_t codePoint);
// The longest run of combining marks on one character, counted on the text's canonical decomposition (NFD), where
// "é" is an "e" and its accent.
int MostMarksOnOneCharacter(std::string_view text);
// The form in which two texts that read the same compare equal: NFKC with case folding and the default ignorable
// characters removed (a full-width "ＥＭＢＥＲ" with a soft hyphen after it reads as "ember").
std::string FoldForComparison(std::string_view text);

// The server measures, cuts and hashes text in UTF-16 units.
std::u16string ToUtf16(std::string_view text);
int Utf16Length(std::string_view text);
// At most `units` units; a surrogate pair is never split.
std::string Utf16Prefix(std::string_view text, int units);

// Percent-encodes everything but the unreserved characters of a URL.
std::string EscapeUrlComponent(std::string_view text);

}  // namespace qv
