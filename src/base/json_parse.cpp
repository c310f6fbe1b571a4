// Reading JSON text: strict to its grammar, with texts checked to be UTF-8 and nesting bounded. Each value is built in
// place, and a plain run of a text is copied in one piece, so that a large save reads quickly.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "base/json.h"
#include "base/json_stream.h"
#include "base/record.h"

namespace qv {
namespace {

// Copying and destroying a value recurse, so hostile nesting must not get in.
constexpr size_t kMaxDepth = 128;
// Up to this many members, a repeated key is looked for one by one.
constexpr size_t kFewMembers = 16;

// Thrown by Fail and owning nothing: `at` points into the text being read, so that text must still
// be alive when Describe counts lines.
struct Fault {
    const char* at;
    const char* what;
};

// Bytes that stand for themselves inside a text: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    // 0x7F counts as plain as well, since JSON bars only control characters below 0x20 from a
    // text.
    for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Six bits go into each byte after the first. U+20AC becomes E2 82 AC: 0x20AC >> 12 is 2, the
// middle six bits are 0x02 and the last six 0x2C. The caller rules out surrogates and codes past
// U+10FFFF.
void AppendUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// A recursive descent reader over a borrowed text, which must outlive it. `_at` is the cursor, and
// any fault is thrown from where it stands. Parse runs ReadDocument over the whole text, while
// JsonStream drives the same steps one at a time. ReadValue and the readers it calls stop right
// behind their value, leaving the space after it to the caller.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : _start(text.data()), _at(text.data()), _end(_at + text.size()) {}

    Json ReadDocument() {
        SkipByteOrderMark();
        SkipSpace();
        Json value = ReadValue(0);
        SkipSpace();
        if (_at != _end) Fail("unexpected text after the value");
        return value;
    }

    // Where the fault is, by line and column, and what it is; never the text itself, which may be a stored save.
    std::string Describe(const Fault& fault) const {
        int line = 1;
        const char* lineStart = _start;
        for (const char* at = _start; at < fault.at; ++at) {
            if (*at == '\n') {
                ++line;
                lineStart = at + 1;
            }
        }
        return fmt::format("parse error at line {}, column {}: {}", line, fault.at - lineStart + 1, fault.what);
    }

private:
    friend class JsonStream;

    [[noreturn]] void Fail(const char* what) const { throw Fault{_at, what}; }

    // The zero byte at the end matches no branch of the grammar, so most steps need no test for
    // the end of the text.
    char Peek() const { return _at < _end ? *_at : '\0'; }

    void Expect(char c, const char* what) {
        if (Peek() != c) Fail(what);
        ++_at;
    }

    void SkipSpace() {
        while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
    }

    void SkipByteOrderMark() {
        if (Peek() != '\xEF') return;
        // No JSON value starts with 0xEF, so a partial mark is refused at once. The length is
        // tested first, before the two bytes behind are read.
        if (_end - _at < 3 || _at[1] != '\xBB' || _at[2] != '\xBF') Fail("a broken byte order mark");
        _at += 3;
    }

    Json ReadValue(size_t depth) {
        switch (Peek()) {
            case '{': return ReadObject(depth + 1);
            case '[': return ReadArray(depth + 1);
            case '"': return ReadText();
            case 't': ReadWord("true"); return true;
            case 'f': ReadWord("false"); return false;
            case 'n': ReadWord("null"); return nullptr;
            // Whatever starts no other value ends up here too, an empty document included, and is
            // refused as an unexpected character.
            default: return ReadNumber();
        }
    }

    void ReadWord(std::string_view word) {
        // Clipping to what is left keeps the view inside the text; a shorter view compares
        // unequal. What follows the word isn't looked at, so in "truex" the x is left for the next
        // step to refuse.
        if (std::string_view(_at, std::min<size_t>(word.size(), _end - _at)) != word) Fail("an unknown word");
        _at += word.size();
    }

    // Takes the text and the space after it, when the text comes next just so.
    bool TakeIfNext(std::string_view text) {
        if (std::string_view(_at, std::min<size_t>(text.size(), _end - _at)) != text) return false;
        _at += text.size();
        SkipSpace();
        return true;
    }

    Json ReadArray(size_t depth) {
        // The outermost container has depth 1, so 128 levels pass and the 129th is refused before
        // it recurses.
        if (depth > kMaxDepth) Fail("nested too deeply");
        ++_at;
        SkipSpace();
        Json array = Json::Array();
        // With the empty array settled here, the loop can demand a value after each comma, so
        // "[1,]" fails at the bracket.
        if (Peek() == ']') {
            ++_at;
            return array;
        }
        // Open arrays share _items as a stack. In [1,[2,3]] the outer array starts at 0 and pushes
        // 1; the inner starts at 1, pushes 2 and 3, then takes both off again before it is pushed
        // itself. An index is kept, not an iterator, because nested pushes may reallocate the
        // vector.
        const size_t first = _items.size();
        for (;;) {
            SkipSpace();
            _items.push_back(ReadValue(depth));
            SkipSpace();
            if (Peek() != ',') break;
            ++_at;
        }
        Expect(']', "expected ',' or ']'");
        const auto from = _items.begin() + static_cast<std::ptrdiff_t>(first);
        // The count is known by now, so the items move into a single allocation, and the shared
        // stack keeps its capacity for later arrays.
        array._items.assign(std::make_move_iterator(from), std::make_move_iterator(_items.end()));
        _items.erase(from, _items.end());
        return array;
    }

    Json ReadObject(size_t depth) {
        if (depth > kMaxDepth) Fail("nested too deeply");
        ++_at;
        SkipSpace();
        Json object = Json::Object();
        if (Peek() == '}') {
            ++_at;
            return object;
        }
        const size_t first = _members.size();
        for (;;) {
            SkipSpace();
            // A closing brace straight after a comma is refused here.
            if (Peek() != '"') Fail("expected a key");
            std::string key = ReadText();
            SkipSpace();
            Expect(':', "expected ':'");
            SkipSpace();
            // The member is pushed once its value is complete, so members of a nested object have
            // come and gone from the stack before it.
            _members.push_back({std::move(key), ReadValue(depth)});
            SkipSpace();
            if (Peek() != ',') break;
            ++_at;
        }
        Expect('}', "expected ',' or '}'");
        const auto from = _members.begin() + static_cast<std::ptrdiff_t>(first);
        Fill(object._members, from, _members.end());
        _members.erase(from, _members.end());
        return object;
    }

    // Each member once, at the object's full size; a repeated key keeps its first place and takes the last value.
    static void Fill(std::vector<Json::Member>& into, std::vector<Json::Member>::iterator from,
                     std::vector<Json::Member>::iterator to) {
        into.reserve(static_cast<size_t>(to - from));
        // With 16 members the plain search compares at most 0 + 1 + ... + 15 = 120 keys, which
        // spares small objects a hash table. {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
        if (static_cast<size_t>(to - from) <= kFewMembers) {
            for (auto member = from; member != to; ++member) {
                auto same = std::ranges::find(into, member->key, &Json::Member::key);
                if (same == into.end()) {
                    into.push_back(std::move(*member));
                } else {
                    same->value = std::move(member->value);
                }
            }
            return;
        }
        // The keys stay where they are, since `into` never grows past its reservation.
        std::unordered_map<std::string_view, size_t> places;
        places.reserve(static_cast<size_t>(to - from));
        for (auto member = from; member != to; ++member) {
            if (const auto same = places.find(member->key); same != places.end()) {
                into[same->second].value = std::move(member->value);
            } else {
                into.push_back(std::move(*member));
                // The view must be of the key inside `into`: the one in `member` has just been
                // moved from. A short string keeps its characters within itself, so moving the
                // vector's elements would break the view too.
                places.emplace(into.back().key, into.size() - 1);
            }
        }
    }

    // A text with nothing to unescape or check, as it stands in the document; none, and nothing taken, for another.
    std::string_view TakePlainText() {
        const char* run = _at + 1;
        const char* at = run;
        while (at < _end && kPlain[static_cast<unsigned char>(*at)]) ++at;
        // The view returned here has null data, while the empty text "" gives a non-null pointer
        // with length 0. ReadKey relies on that difference.
        if (at == _end || *at != '"') return {};
        _at = at + 1;
        return {run, static_cast<size_t>(at - run)};
    }

    std::string ReadText() {
        std::string text;
        ReadTextInto(text);
        return text;
    }

    void ReadTextInto(std::string& text) {
        ++_at;
        const char* run = _at;
        while (_at < _end && kPlain[static_cast<unsigned char>(*_at)]) ++_at;
        // Assigning replaces what the caller's string held but can reuse its memory. A text that
        // is plain throughout is finished by this one copy.
        text.assign(run, _at);
        for (;;) {
            // Has to come before the byte is read, as the run above may have stopped at the end of
            // the document.
            if (_at == _end) Fail("a text without its closing quote");
            const auto byte = static_cast<unsigned char>(*_at);
            if (byte == '"') {
                ++_at;
                return;
            }
            if (byte == '\\') {
                ReadEscape(text);
            } else if (byte < 0x20) {
                Fail("a control character in a text");
            } else if (byte >= 0x80) {
                ReadUtf8(text);
            } else {
                // What gets here is plain by the table as well, so the run takes at least one
                // byte. If kPlain and the tests above disagreed, this loop would stand still.
                run = _at;
                while (_at < _end && kPlain[static_cast<unsigned char>(*_at)]) ++_at;
                text.append(run, _at);
            }
        }
    }

    void ReadEscape(std::string& text) {
        ++_at;
        const char escaped = Peek();
        // Paired by position: the n at index 5 of kFrom gives the line feed at index 5 of kTo.
        constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
        if (const size_t found = kFrom.find(escaped); escaped != '\0' && found != std::string_view::npos) {
            text += kTo[found];
            ++_at;
        } else if (escaped == 'u') {
            ++_at;
            AppendUtf8(text, ReadCodePoint());
        } else {
            Fail("an unknown escape");
        }
    }

    uint32_t ReadHex() {
        uint32_t code = 0;
        if (_end - _at < 4) Fail("a short \\u escape");
        const auto [end, fault] = std::from_chars(_at, _at + 4, code, 16);
        // from_chars stops at the first character that is no hex digit, so "12G4" ends after two
        // and is caught by the comparison of `end`.
        if (fault != std::errc() || end != _at + 4) Fail("a \\u escape without four hex digits");
        _at += 4;
        return code;
    }

    uint32_t ReadCodePoint() {
        // Characters past U+FFFF are escaped as two surrogates, high then low. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Half a pair is refused, since UTF-8 can't hold
        // it.
        const uint32_t code = ReadHex();
        if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone surrogate");
        if (code < 0xD800 || code > 0xDBFF) return code;
        if (_end - _at < 2 || _at[0] != '\\' || _at[1] != 'u') Fail("a lone surrogate");
        _at += 2;
        const uint32_t low = ReadHex();
        if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate");
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }

    // One character of two to four bytes, as RFC 3629 allows: no overlong forms, surrogates or numbers past U+10FFFF.
    void ReadUtf8(std::string& text) {
        const auto byte = [this](ptrdiff_t index) { return static_cast<unsigned char>(_at[index]); };
        const unsigned char lead = byte(0);
        ptrdiff_t length = 0;
        // The range of the second byte, narrowed for four leads: after E0 or F0 a lower byte would
        // be an overlong form, after ED a higher one a surrogate, and after F4 a higher one a code
        // past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            Fail("a text that is not UTF-8");
        }
        // The length test comes first, so that byte(1) isn't read past the end.
        if (_end - _at < length || byte(1) < low || byte(1) > high) Fail("a text that is not UTF-8");
        for (ptrdiff_t index = 2; index < length; ++index) {
            if (byte(index) < 0x80 || byte(index) > 0xBF) Fail("a text that is not UTF-8");
        }
        text.append(_at, static_cast<size_t>(length));
        _at += length;
    }

    // Read from the text where it stands, with no copy.
    Json ReadNumber() {
        // The grammar is walked by hand because from_chars alone would let through forms JSON
        // forbids, such as "inf" or "1.".
        const char* start = _at;
        if (Peek() == '-') ++_at;
        // A leading zero ends the whole part: of "01" the 0 is read, and the caller then refuses
        // the 1.
        if (Peek() == '0') {
            ++_at;
        } else if (IsDigit(Peek())) {
            SkipDigits();
        } else {
            Fail("unexpected character");
        }
        bool whole = true;
        if (Peek() == '.') {
            ++_at;
            whole = false;
            ExpectDigits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++_at;
            whole = false;
            if (Peek() == '+' || Peek() == '-') ++_at;
            ExpectDigits();
        }
        // 1e3 is a Fraction although its value is whole; AsInt64 still gives 1000 for it.
        if (!whole) return ReadFraction(start);
        int64_t integer = 0;
        // The syntax is already checked, so this fails just for size: 9223372036854775808 is one
        // past the largest int64_t and becomes a HugeInteger.
        if (std::from_chars(start, _at, integer).ec == std::errc()) return integer;
        return Json::HugeInteger(ReadFraction(start).AsDouble());
    }

    void SkipDigits() {
        while (_at < _end && IsDigit(*_at)) ++_at;
    }

    void ExpectDigits() {
        if (!IsDigit(Peek())) Fail("expected a digit");
        SkipDigits();
    }

    Json ReadFraction(const char* start) {
        double value = 0;
        // On this error from_chars leaves `value` alone and doesn't say whether the number was too
        // large or too small. strtod tells them apart, by infinity or a value near zero, but needs
        // a terminated copy.
        if (std::from_chars(start, _at, value).ec == std::errc::result_out_of_range) {
            // Too small comes to nothing or nearly; too large is refused below.
            value = std::strtod(std::string(start, _at).c_str(), nullptr);
        }
        if (!std::isfinite(value)) {
            // Back to the first character, so that the error points at the number and not behind
            // it.
            _at = start;
            Fail("a number too large");
        }
        return value;
    }

    const char* _start;
    const char* _at;
    const char* _end;
    // The values of the containers still open, innermost last.
    std::vector<Json> _items;
    std::vector<Json::Member> _members;
};

// Sets up what the later steps rely on: the cursor stands on the next token, with the space before
// it skipped. A step that takes something skips the space behind it to keep this true.
JsonStream::JsonStream(std::string_view text) : _reader(std::make_unique<JsonReader>(text)) {
    try {
        _reader->SkipByteOrderMark();
        _reader->SkipSpace();
    } catch (const Fault& fault) {
        throw JsonError(fault.what);
    }
}

// Defined here, where JsonReader is complete, because unique_ptr can't delete an incomplete type.
JsonStream::~JsonStream() = default;

namespace {

// A fault in the text is told as any other that the stream's caller finds.
template <class Step>
auto Guarded(Step step) {
    // Steps that can fail run through here, since Fault is local to this file and callers couldn't
    // catch it by name. The position is dropped; the JsonError gets `what` alone.
    try {
        return step();
    } catch (const Fault& fault) {
        throw JsonError(fault.what);
    }
}

}  // namespace

bool JsonStream::TakeNull() {
    return Guarded([&] {
        // Nothing but null starts with n, so any other word with that letter is a fault, while
        // another first character leaves the cursor alone.
        if (_reader->Peek() != 'n') return false;
        _reader->ReadWord("null");
        _reader->SkipSpace();
        return true;
    });
}

bool JsonStream::AtText() { return _reader->Peek() == '"'; }

void JsonStream::BeginObject() {
    Guarded([&] {
        // NextEntry takes the level off again at the closing bracket.
        if (++_depth > kMaxDepth) _reader->Fail("nested too deeply");
        _reader->Expect('{', "expected an object");
        _reader->SkipSpace();
    });
}

std::optional<std::string_view> JsonStream::NextKey(bool first) {
    if (!NextMember(first)) return std::nullopt;
    return ReadKey();
}

bool JsonStream::NextMember(bool first) { return NextEntry(first, '}', "expected ',' or '}'"); }

// Compared byte for byte, so the argument needs the quotes and also the colon, which nothing here
// skips. A key spelled with an escape or a space before its colon doesn't match and stays in place
// for ReadKey.
bool JsonStream::TakeKey(std::string_view quotedKey) { return _reader->TakeIfNext(quotedKey); }

std::string_view JsonStream::ReadKey() {
    return Guarded([&] {
        JsonReader& reader = *_reader;
        if (reader.Peek() != '"') reader.Fail("expected a key");
        // A plain key is a view into the document. One with escapes or non-ASCII characters is
        // decoded into _key, and its view holds until the next such key overwrites it.
        std::string_view key = reader.TakePlainText();
        if (key.data() == nullptr) {
            reader.ReadTextInto(_key);
            key = _key;
        }
        reader.SkipSpace();
        reader.Expect(':', "expected ':'");
        reader.SkipSpace();
        return key;
    });
}

void JsonStream::BeginArray() {
    Guarded([&] {
        if (++_depth > kMaxDepth) _reader->Fail("nested too deeply");
        _reader->Expect('[', "expected a list");
        _reader->SkipSpace();
    });
}

bool JsonStream::NextItem(bool first) { return NextEntry(first, ']', "expected ',' or ']'"); }

// Past the comma before another entry of the object or array just begun, or past its end.
bool JsonStream::NextEntry(bool first, char close, const char* refusal) {
    return Guarded([&] {
        JsonReader& reader = *_reader;
        // For [1,2] the first call sees 1 and moves nothing, the second steps over the comma, and
        // the third takes the bracket and returns false. Anything else between entries reaches
        // Expect, which fails with `refusal`.
        if (reader.Peek() == close || (!first && reader.Peek() != ',')) {
            reader.Expect(close, refusal);
            reader.SkipSpace();
            --_depth;
            return false;
        }
        if (!first) {
            ++reader._at;
            reader.SkipSpace();
        }
        return true;
    });
}

std::optional<int64_t> JsonStream::TakeInteger() {
    JsonReader& reader = *_reader;
    // Scans with a cursor of its own and moves the reader's on success alone, so after nullopt
    // ReadValue can still read the same number.
    const char* at = reader._at;
    if (at < reader._end && *at == '-') ++at;
    if (at < reader._end && *at == '0') {
        ++at;
    } else {
        const char* digits = at;
        while (at < reader._end && IsDigit(*at)) ++at;
        if (at == digits) return std::nullopt;
    }
    // Without this test, 1.5 would be taken as 1 and leave ".5" behind.
    if (at < reader._end && (*at == '.' || *at == 'e' || *at == 'E')) return std::nullopt;
    int64_t value = 0;
    // Fails for a number beyond int64_t, which ReadValue then reads as a HugeInteger.
    if (std::from_chars(reader._at, at, value).ec != std::errc()) return std::nullopt;
    reader._at = at;
    reader.SkipSpace();
    return value;
}

std::optional<bool> JsonStream::TakeBool() {
    if (_reader->TakeIfNext("true")) return true;
    if (_reader->TakeIfNext("false")) return false;
    return std::nullopt;
}

void JsonStream::ReadText(std::string& into) {
    Guarded([&] {
        if (_reader->Peek() != '"') _reader->Fail("expected a text");
        _reader->ReadTextInto(into);
        _reader->SkipSpace();
    });
}

Json JsonStream::ReadValue() {
    return Guarded([&] {
        // Passing the stream's depth makes both share one limit: inside three open containers, the
        // value may nest 125 levels more.
        Json value = _reader->ReadValue(_depth);
        _reader->SkipSpace();
        return value;
    });
}

void JsonStream::End() {
    Guarded([&] {
        // The space after the last value was skipped by the step that took it, so any byte left
        // over is a fault.
        if (_reader->_at != _reader->_end) _reader->Fail("unexpected text after the value");
    });
}

std::optional<Json> Json::Parse(std::string_view text, std::string* error) {
    JsonReader reader(text);
    try {
        return reader.ReadDocument();
    } catch (const Fault& fault) {
        // `error` is written on failure alone, while the text and the reader are still there for
        // Describe to count through.
        if (error) *error = reader.Describe(fault);
        return std::nullopt;
    }
}

}  // namespace qv
