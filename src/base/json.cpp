/*
 * Builds, changes, compares and writes JSON values. A value is a kind tag over a union, so
 * constructors, Take and Release start and end the life of its string or vector by hand, and other
 * methods test the kind before they touch the union. Reading a missing key or the wrong kind gives
 * a shared empty value or the caller's fallback. Writing walks the tree recursively into one
 * output string, and the Append functions share its leaf writers, so text put together piece by
 * piece matches Dump.
 */
#include "base/json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/strings.h"

namespace qv {
namespace {

// A miss refers to this one static value, so lookups chain: json["a"]["b"] without an "a" reads
// Absent twice and nothing dangles.
const Json& AbsentValue() {
    static const Json absent;
    return absent;
}

// Casting 0.1f straight to double gives 0.10000000149011612. Printing the float's shortest digits,
// "0.1", and reading them back as a double gives 0.1.
double WidenByDigits(float value) {
    if (!std::isfinite(value)) return value;
    const std::string digits = fmt::format("{}", value);
    double result = value;
    std::from_chars(digits.data(), digits.data() + digits.size(), result);
    return result;
}

// Most texts are plain: printable ASCII with nothing to escape.
bool IsPlain(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    });
}

void WriteEscaped(std::string& out, std::string_view text) {
    for (const char c : ToValidUtf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<int>(c));
                } else {
                    out += c;
                }
        }
    }
}

void WriteString(std::string& out, std::string_view text) {
    out += '"';
    if (IsPlain(text)) {
        out += text;
    } else {
        WriteEscaped(out, text);
    }
    out += '"';
}

void WriteInteger(std::string& out, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars can't run out of
    // room and its error goes unchecked.
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), static_cast<size_t>(end - digits.data()));
}

std::string FractionText(double value) {
    // JSON has no spelling for infinity or NaN, so both are written as null and read back as Null,
    // not as a number.
    if (!std::isfinite(value)) return "null";
    std::string digits = fmt::format("{}", value);
    // 3.0 may format as "3", which would read back as an Integer; "3.0" keeps it a Fraction. An
    // exponent, as in 1e+20, marks a fraction already.
    if (digits.find_first_of(".e") == std::string::npos) digits += ".0";
    return digits;
}

void Write(std::string& out, const Json& json) {
    const auto close = [&out](char bracket) {
        // Entries are written with a comma after them, and the last one is dropped here. In an
        // empty container, or an object whose members are all absent, the last character is the
        // opening bracket and stays.
        if (out.back() == ',') out.pop_back();
        out += bracket;
    };
    switch (json.GetKind()) {
        // An absent array item becomes null, so the items after it keep their index.
        case Json::Kind::Absent:
        case Json::Kind::Null: out += "null"; break;
        case Json::Kind::Bool: out += json.AsBool() ? "true" : "false"; break;
        case Json::Kind::Integer: WriteInteger(out, json.AsInt64()); break;
        // Writes all digits with no point or exponent, so 2^64 comes out as 18446744073709551616
        // and parses as a HugeInteger again.
        case Json::Kind::HugeInteger: out += fmt::format("{:.0f}", json.AsDouble()); break;
        case Json::Kind::Fraction: out += FractionText(json.AsDouble()); break;
        case Json::Kind::String: WriteString(out, json.AsString()); break;
        case Json::Kind::Array:
            out += '[';
            for (const Json& item : json.Items()) {
                Write(out, item);
                out += ',';
            }
            close(']');
            break;
        case Json::Kind::Object:
            out += '{';
            for (const auto& [key, value] : json.Members()) {
                if (value.IsAbsent()) continue;
                WriteString(out, key);
                out += ':';
                Write(out, value);
                out += ',';
            }
            close('}');
            break;
    }
}

}  // namespace

Json::Json() = default;
Json::Json(std::nullptr_t) : _kind(Kind::Null) {}
Json::Json(const char* text) : Json(std::string(text)) {}
Json::Json(std::string text) : _kind(Kind::String), _text(std::move(text)) {}
Json::Json(std::string_view text) : Json(std::string(text)) {}
Json::Json(float value) : Json(WidenByDigits(value)) {}
Json::Json(double value) : _kind(Kind::Fraction), _fraction(value) {}

// Serves Bool, Integer, Array and Object. String must not come this way: _text would stay unbuilt,
// and Release would later destroy a string that never began.
Json::Json(Kind kind, int64_t integer) : _kind(kind) {
    if (kind == Kind::Array) {
        new (&_items) std::vector<Json>();
    } else if (kind == Kind::Object) {
        new (&_members) std::vector<Member>();
    } else {
        _integer = integer;
    }
}

Json::Json(const Json& other) : _kind(other._kind) {
    // Placement new, since no string or vector is alive in the union yet and assigning to one
    // would use an unbuilt object.
    switch (_kind) {
        case Kind::String: new (&_text) std::string(other._text); break;
        case Kind::Array: new (&_items) std::vector<Json>(other._items); break;
        case Kind::Object: new (&_members) std::vector<Member>(other._members); break;
        case Kind::Fraction:
        case Kind::HugeInteger: _fraction = other._fraction; break;
        default: _integer = other._integer;
    }
}

Json::Json(Json&& other) noexcept : _kind(other._kind) { Take(std::move(other)); }

// Our kind is already the other's, and nothing of ours is alive yet.
void Json::Take(Json&& other) noexcept {
    // Needed for operator=, which arrives here with kind Absent after Release. The other value
    // keeps its own kind and a moved-from string or vector, which its destructor still ends.
    _kind = other._kind;
    switch (_kind) {
        case Kind::String: new (&_text) std::string(std::move(other._text)); break;
        case Kind::Array: new (&_items) std::vector<Json>(std::move(other._items)); break;
        case Kind::Object: new (&_members) std::vector<Member>(std::move(other._members)); break;
        case Kind::Fraction:
        case Kind::HugeInteger: _fraction = other._fraction; break;
        default: _integer = other._integer;
    }
}

void Json::Release() noexcept {
    switch (_kind) {
        case Kind::String: _text.~basic_string(); break;
        case Kind::Array: _items.~vector(); break;
        case Kind::Object: _members.~vector(); break;
        default: break;
    }
    // Back to a kind that owns nothing, so a second Release does no harm and Take can build anew.
    _kind = Kind::Absent;
    _integer = 0;
}

Json& Json::operator=(const Json& other) { return *this = Json(other); }  // `other` may be one of our own members

Json& Json::operator=(Json&& other) noexcept {
    if (this == &other) return *this;
    Json taken(std::move(other));  // which may be one of our own members
    // In json = std::move(*json.Find("a")) this destroys the very member `other` refers to, which
    // is why its content was moved out first.
    Release();
    Take(std::move(taken));
    return *this;
}

Json::~Json() { Release(); }

Json Json::Array(std::vector<Json> items) {
    Json json(Kind::Array, 0);
    json._items = std::move(items);
    return json;
}

Json Json::Object() { return {Kind::Object, 0}; }

Json Json::Object(std::initializer_list<Member> members) {
    Json json = Object();
    // Through Set, so a key listed twice keeps its first place and takes its last value.
    for (const auto& [key, value] : members) json.Set(key, value);
    return json;
}

Json Json::HugeInteger(double approximation) {
    Json json(approximation);
    // Changing the tag alone is enough, because both kinds keep their number in _fraction.
    json._kind = Kind::HugeInteger;
    return json;
}

const std::string& Json::AsString() const {
    static const std::string none;
    return IsString() ? _text : none;
}

const std::vector<Json>& Json::Items() const {
    static const std::vector<Json> none;
    return IsArray() ? _items : none;
}

const std::vector<Json::Member>& Json::Members() const {
    static const std::vector<Member> none;
    return IsObject() ? _members : none;
}

bool Json::AsBool(bool fallback) const { return IsBool() ? _integer != 0 : fallback; }

int Json::AsInt(int fallback) const {
    const int64_t value = AsInt64(fallback);
    return std::in_range<int>(value) ? static_cast<int>(value) : fallback;
}

int64_t Json::AsInt64(int64_t fallback) const {
    if (IsInteger()) return _integer;
    // 3.0 gives 3, while 2.5 and NaN fail the trunc test. The bound lies below 2^63, about
    // 9.22e18, since casting a double beyond the range is undefined; it also stops infinity.
    const bool whole = _kind == Kind::Fraction && std::trunc(_fraction) == _fraction && std::abs(_fraction) < 9e18;
    return whole ? static_cast<int64_t>(_fraction) : fallback;
}

float Json::AsFloat(float fallback) const {
    constexpr double kLargest = std::numeric_limits<float>::max();
    return IsNumber() ? static_cast<float>(std::clamp(AsDouble(), -kLargest, kLargest)) : fallback;
}

double Json::AsDouble(double fallback) const {
    if (IsInteger()) return static_cast<double>(_integer);
    return IsNumber() ? _fraction : fallback;
}

const Json& Json::operator[](std::string_view key) const {
    const Json* found = const_cast<Json*>(this)->Find(key);
    return found ? *found : AbsentValue();
}

// For another kind Items() is the empty list, so no index passes the test and _items is not
// touched.
const Json& Json::At(size_t index) const { return index < Items().size() ? _items[index] : AbsentValue(); }

size_t Json::Size() const { return IsObject() ? _members.size() : Items().size(); }

// Looks through the members one by one, so filling a large object this way takes quadratic time.
// `value` is a copy of its own, so it may come from this same object, whose old content goes if it
// was of another kind.
Json& Json::Set(std::string_view key, Json value) {
    if (!IsObject()) *this = Object();
    if (Json* existing = Find(key)) {
        *existing = std::move(value);
    } else {
        _members.push_back({std::string(key), std::move(value)});
    }
    return *this;
}

Json& Json::Add(std::string_view key, Json value) {
    if (!IsObject()) *this = Object();
    // A key added twice stays twice: Find gives the first, and Dump writes both.
    _members.push_back({std::string(key), std::move(value)});
    return *this;
}

void Json::Reserve(size_t count) {
    if (IsArray()) _items.reserve(count);
    if (IsObject()) _members.reserve(count);
}

Json& Json::Push(Json value) {
    if (!IsArray()) *this = Array();
    _items.push_back(std::move(value));
    return *this;
}

// The pointer holds until members are added or removed, as either may move them.
Json* Json::Find(std::string_view key) {
    if (!IsObject()) return nullptr;
    for (Member& member : _members) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

bool Json::Remove(std::string_view key) {
    if (!IsObject()) return false;
    return std::erase_if(_members, [key](const Member& member) { return member.key == key; }) > 0;
}

std::string Json::Dump() const {
    std::string out;
    Write(out, *this);
    return out;
}

void Json::DumpTo(std::string& out) const { Write(out, *this); }
void Json::AppendText(std::string& out, std::string_view text) { WriteString(out, text); }
void Json::AppendInteger(std::string& out, int64_t value) { WriteInteger(out, value); }
void Json::AppendFraction(std::string& out, double value) { out += FractionText(value); }
void Json::AppendFloat(std::string& out, float value) { out += FractionText(WidenByDigits(value)); }

bool Json::operator==(const Json& other) const {
    // Integer 1 and Fraction 1.0 differ. Objects compare member by member in order, so the same
    // keys in another order differ too.
    if (_kind != other._kind) return false;
    switch (_kind) {
        case Kind::String: return _text == other._text;
        case Kind::Array: return _items == other._items;
        case Kind::Object: return _members == other._members;
        case Kind::Fraction:
        case Kind::HugeInteger: return _fraction == other._fraction;
        default: return _integer == other._integer;
    }
}

}  // namespace qv
