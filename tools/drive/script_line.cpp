/*
 * Reads a script line from left to right through a view that shrinks as arguments are taken. Each
 * reader first skips blanks through AtEnd, which also treats "#" as the end, and throws
 * DriverError when a needed argument is missing or malformed. The text behind the view must
 * outlive the reader, but the strings returned are copies.
 */
#include "drive/script_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/strings.h"

namespace qv {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr double kLargestNumber = 1e9;

// Where the quotation that `text` opens with is closed.
std::size_t ClosingQuote(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') return i;
        // Steps over the escaped character, so that \" does not close the quotation.
        if (text[i] == '\\') ++i;
    }
    throw DriverError("a quote is not closed");
}

std::string Unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\\\"" || text.substr(i, 2) == "\\\\") ++i;
        plain += text[i];
    }
    return plain;
}

}  // namespace

bool ScriptLine::AtEnd() {
    // With nothing but blanks left the search gives npos, which the minimum turns into the whole
    // remaining length.
    _rest.remove_prefix(std::min(_rest.find_first_not_of(kBlanks), _rest.size()));
    return _rest.empty() || _rest.front() == '#';
}

std::string ScriptLine::Word(std::string_view what) {
    if (AtEnd()) throw DriverError(fmt::format("{} is missing", what));
    const bool quoted = _rest.front() == '"';
    // A quoted word ends at its closing quote even without a blank after it, so "a"b reads as a
    // and then b.
    const std::string_view word = _rest.substr(0, quoted ? ClosingQuote(_rest) + 1 : _rest.find_first_of(kBlanks));
    _rest.remove_prefix(word.size());
    return quoted ? Unescape(word.substr(1, word.size() - 2)) : std::string(word);
}

double ScriptLine::Number(std::string_view what) {
    const std::string word = Word(what);
    const std::optional<double> number = ParseDouble(word);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!number || !(std::abs(*number) <= kLargestNumber)) {
        throw DriverError(fmt::format("{} must be a number, not \"{}\"", what, word));
    }
    return *number;
}

double ScriptLine::Amount(std::string_view what) {
    const double amount = Number(what);
    if (amount < 0) throw DriverError(fmt::format("{} must not be negative", what));
    return amount;
}

std::string ScriptLine::Rest(std::string_view what) {
    if (AtEnd()) throw DriverError(fmt::format("{} is missing", what));
    std::size_t end = 0;
    for (; end < _rest.size() && _rest[end] != '#'; ++end) {
        // Jumps to the closing quote, so a "#" within quotes does not start a comment: "#1" # note
        // gives "#1", its quotes kept.
        if (_rest[end] == '"') end += ClosingQuote(_rest.substr(end));
    }
    return Trim(std::exchange(_rest, {}).substr(0, end));
}

void ScriptLine::ExpectEnd() {
    if (!AtEnd()) throw DriverError(fmt::format("unexpected \"{}\" (put an argument with blanks in quotes)", _rest));
}

}  // namespace qv
