/*
 * Moves records to and from JSON by a list of their fields, each holding a key, an address and the
 * functions that read, write and assign its type. One path goes through a Json value, the other
 * straight between text and fields. A layout is such a list with distances from the start of a
 * record in place of addresses, so that one list serves many records; the text functions add a
 * base to each address, which is 0 for a plain list. A null in the input leaves its field as it
 * was, and a fault is thrown as JsonError.
 */
#include "base/record.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "base/color.h"
#include "base/date_time.h"
#include "base/geometry.h"
#include "base/strings.h"

namespace qv {

// Builds the path from the inside out: "expected a number" within b becomes "b: expected a
// number", and that within a becomes "a.b: expected a number". A message has a path already when
// its first space is the one after a colon, so a colon later in the sentence does not count.
JsonError JsonError::Within(std::string_view step) const {
    const std::string_view message = what();
    const bool hasPath = message.find(": ") < message.find(' ');
    return JsonError(fmt::format("{}{}{}", step, hasPath ? "." : ": ", message));
}

JsonError JsonError::Expected(std::string_view what) { return JsonError(fmt::format("expected {}", what)); }

const RecordFields::RecordKey* RecordFields::KeysOf(std::string_view names, size_t count) {
    // The lists are the records' own literals, so one is found again by where it lies. Each thread keeps its own, and
    // an entry is never dropped, so the keys outlive every record that uses them.
    struct List {
        std::string_view names;
        std::vector<RecordKey> keys;
    };
    thread_local std::unordered_map<const char*, List> lists;
    List& list = lists[names.data()];
    // The address alone is not enough: the text and the count must agree too, or the entry is
    // built anew. A new entry has no keys yet and falls through to be filled.
    if (list.names == names && list.keys.size() == count) return list.keys.data();
    list = {.names = names};
    for (std::string_view rest = names; list.keys.size() < count;) {
        std::string_view key = TakeListItem(rest);
        if (key.empty()) throw std::logic_error(fmt::format("fewer names than fields in {}", names));
        // One underscore at either end belongs to the member's name and not to the key: _speed and
        // speed_ both give speed.
        if (key.front() == '_') key.remove_prefix(1);
        if (key.back() == '_') key.remove_suffix(1);
        std::string quoted;
        Json::AppendText(quoted, key);
        // The quoted form, escaped and with its colon, serves twice: it is written out as it
        // stands, and compared with the text when reading.
        list.keys.push_back({.key = key, .quoted = quoted + ':'});
    }
    return list.keys.data();
}

void RecordFields::Add(const RecordKey& key, RecordField field) {
    field.key = key.key;
    field.quotedKey = key.quoted;
    if (_count < kFew) {
        _few[_count++] = field;
        return;
    }
    // The first field beyond the inline room takes all the earlier ones along, so that the fields
    // stay in one unbroken run.
    if (_spilled.empty()) _spilled.assign(_few.begin(), _few.end());
    _spilled.push_back(field);
    ++_count;
}

namespace {

// Keys are usually looked up in the order of the fields, so the search starts after the last one found and goes
// round; keys are unique, so the first found is the only one.
const RecordField* FindField(std::span<const RecordField> fields, std::string_view key, size_t& next) {
    for (size_t step = 0; step < fields.size(); ++step) {
        // With five fields and `next` at 3, the order is 3, 4, 0, 1, 2. `next` may equal the size
        // after the last field was found, and the modulo brings it back to 0.
        const size_t index = (next + step) % fields.size();
        if (fields[index].key == key) {
            next = index + 1;
            return &fields[index];
        }
    }
    return nullptr;
}

}  // namespace

// Goes by the members of the JSON, so a field that has no member keeps its value. Fields are set
// as they are met: after a fault, those before it have already changed.
void RecordFields::Read(const Json& json, Strictness strictness) const {
    size_t next = 0;
    for (const auto& [key, value] : detail::ReadMembers(json)) {
        const RecordField* field = FindField(All(), key, next);
        // The unknown field is thrown inside the try as well, so that its message also names the
        // key.
        try {
            if (!field) {
                if (strictness == Strictness::Strict) throw JsonError("unknown field");
            } else if (value.HasValue()) {
                field->read(value, field->address, strictness);
            }
        } catch (const JsonError& fault) {
            throw fault.Within(key);
        }
    }
}

namespace {

// Where a field lies: its address, or its distance from the record at `base`.
void* Place(const RecordField& field, uintptr_t base) {
    // Reckoned in integers, since with a layout the stored address is only a distance and not a
    // real pointer.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(field.address) + base);
}

// A key that stands in the text as it is written is taken for the next field in order, without reading it; a
// record is read back in the order it was written, so that is nearly every key.
const RecordField* NextField(JsonStream& stream, std::span<const RecordField> fields, size_t& next) {
    // The bounds check comes first, because `next` stands past the end once the last field was
    // taken. A guess that fails takes nothing, and the key is then read and searched for.
    if (next < fields.size() && stream.TakeKey(fields[next].quotedKey)) return &fields[next++];
    return FindField(fields, stream.ReadKey(), next);
}

void ReadFieldsText(std::span<const RecordField> fields, uintptr_t base, JsonStream& stream, Strictness strictness) {
    // Most records have few fields, whose marks fit in one word.
    uint64_t seenFew = 0;
    // Stays empty up to 64 fields, and being empty is what selects the single word below. A shift
    // by 64 or more would be undefined, so larger records need the vector.
    std::vector<bool> seenMany(fields.size() > 64 ? fields.size() : 0);
    // Asks and marks in one step: the first call for an index gives false, any later one true.
    // Index 3 uses the bit worth 8.
    const auto seenBefore = [&](size_t index) {
        const bool seen = seenMany.empty() ? (seenFew >> index & 1) != 0 : static_cast<bool>(seenMany[index]);
        if (seenMany.empty()) {
            seenFew |= uint64_t{1} << index;
        } else {
            seenMany[index] = true;
        }
        return seen;
    };
    size_t next = 0;
    stream.BeginObject();
    for (bool first = true; stream.NextMember(first); first = false) {
        const RecordField* field = NextField(stream, fields, next);
        if (!field) {
            if (strictness == Strictness::Strict) throw JsonError("unknown field");
            // The value must be consumed even though nobody wants it, or the next member would be
            // looked for in the middle of it.
            stream.ReadValue();
            continue;
        }
        // The field points into the span, so the difference is its index. The test comes before
        // the null is taken, so a key repeated with a null is refused too.
        if (seenBefore(static_cast<size_t>(field - fields.data()))) throw JsonError("a repeated key");
        if (!stream.TakeNull()) field->readText(stream, Place(*field, base), strictness);
    }
}

void WriteFieldsText(std::span<const RecordField> fields, uintptr_t base, std::string& out) {
    out += '{';
    bool first = true;
    for (const RecordField& field : fields) {
        // Marked before the comma, so that an absent value takes its comma back as well. `first`
        // changes only once something was written: if a is absent and b is 1, the result is
        // {"b":1} with no comma in front.
        const size_t mark = out.size();
        if (!first) out += ',';
        out += field.quotedKey;
        if (field.writeText(out, Place(field, base))) {
            first = false;
        } else {
            out.resize(mark);  // an absent value is left out, key and all
        }
    }
    out += '}';
}

}  // namespace

void RecordFields::ReadText(JsonStream& stream, Strictness strictness) const {
    ReadFieldsText(All(), 0, stream, strictness);
}

// The record must be of the type that the layout was made from, since the distances are added to
// its address unchecked.
void RecordLayout::ReadText(JsonStream& stream, void* record, Strictness strictness) const {
    ReadFieldsText(_fields, reinterpret_cast<uintptr_t>(record), stream, strictness);
}

void RecordLayout::WriteText(std::string& out, const void* record) const {
    WriteFieldsText(_fields, reinterpret_cast<uintptr_t>(record), out);
}

// Gives nothing when a field lies outside the record's own bytes, because its distance would mean
// nothing for another record. For a record of 32 bytes at 1000, a field at 1008 gets the distance
// 8, while one at 1032 is already outside.
std::optional<RecordLayout> RecordLayout::Within(const RecordFields& fields, const void* record, size_t size) {
    const auto start = reinterpret_cast<uintptr_t>(record);
    size_t names = 0;
    for (const RecordField& field : fields.All()) {
        const auto address = reinterpret_cast<uintptr_t>(field.address);
        if (address < start || address >= start + size) return std::nullopt;
        names += field.key.size() + field.quotedKey.size();
    }
    RecordLayout layout;
    // The layout keeps its own copies of the names, as the originals may lie in the lists of a
    // single thread. The size was summed beforehand because the buffer must not grow: the views
    // point into it. They stay valid when the layout is moved, since the buffer itself stays put.
    layout._names = std::make_unique<char[]>(names);
    char* name = layout._names.get();
    const auto keep = [&](std::string_view text) {
        std::copy(text.begin(), text.end(), name);
        name += text.size();
        return std::string_view(name - text.size(), text.size());
    };
    for (RecordField field : fields.All()) {
        field.address = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(field.address) - start);
        field.key = keep(field.key);
        field.quotedKey = keep(field.quotedKey);
        layout._fields.push_back(field);
    }
    return layout;
}

void RecordFields::CopyFrom(const RecordFields& from) const {
    size_t next = 0;
    for (const RecordField& field : All()) {
        const RecordField* source = FindField(from.All(), field.key, next);
        // A field that the source does not have keeps its value.
        if (!source) continue;
        // The same assign function means the same type, which is copied directly. Other pairs go
        // through Json, so the types may differ as long as one reads what the other writes.
        if (source->assign == field.assign) {
            field.assign(field.address, source->address);
            continue;
        }
        const Json value = source->write(source->address);
        try {
            if (value.HasValue()) field.read(value, field.address, Strictness::Lenient);
        } catch (const JsonError& fault) {
            throw fault.Within(field.key);
        }
    }
}

Json RecordFields::Write() const {
    Json json = Json::Object();
    json.Reserve(_count);
    // A record's fields have names of their own.
    for (const RecordField& field : All()) json.Add(field.key, field.write(field.address));
    return json;
}

void RecordFields::WriteText(std::string& out) const { WriteFieldsText(All(), 0, out); }

namespace detail {

int64_t ReadInteger(const Json& json, int64_t lowest, int64_t highest) {
    // A value that is no whole number gives the fallback, so asking with two different ones
    // reveals it: a text gives 0 and then 1, while a real 0 gives 0 both times.
    const int64_t value = json.AsInt64(0);
    if (value != json.AsInt64(1)) throw JsonError::Expected("a whole number");
    return CheckRange(value, lowest, highest);
}

int64_t CheckRange(int64_t value, int64_t lowest, int64_t highest) {
    if (value < lowest || value > highest) throw JsonError("number out of range");
    return value;
}

// Names match whatever their case, and an unknown one is refused even when lenient. An unknown
// number is refused only when strict.
int ReadEnum(const Json& json, const EnumTable& table, Strictness strictness) {
    if (json.IsString()) {
        if (const auto value = table.ValueOf(json.AsString(), Case::Ignore)) return *value;
        throw JsonError(fmt::format("unknown name '{}'", json.AsString()));
    }
    return EnumOfNumber(ReadInteger(json, INT_MIN, INT_MAX), table, strictness);
}

int EnumOfNumber(int64_t number, const EnumTable& table, Strictness strictness) {
    // The range is checked on the 64-bit number, before the cast could cut it short.
    const int value = static_cast<int>(CheckRange(number, INT_MIN, INT_MAX));
    if (strictness == Strictness::Strict && !table.Defines(value)) throw JsonError("unknown enumeration number");
    return value;
}

// The result refers to the list inside `json`, which must outlive its use.
const std::vector<Json>& ReadItems(const Json& json) {
    if (!json.IsArray()) throw JsonError::Expected("a list");
    return json.Items();
}

const std::vector<Json::Member>& ReadMembers(const Json& json) {
    if (!json.IsObject()) throw JsonError::Expected("an object");
    return json.Members();
}

}  // namespace detail

namespace {

// Read at once, within the expression that passed the value.
const Json& Number(const Json& json) {
    if (!json.IsNumber()) throw JsonError::Expected("a number");
    return json;  // NOLINT(bugprone-return-const-ref-from-parameter)
}

}  // namespace

void JsonCodec<bool>::Read(const Json& json, bool& value, Strictness) {
    if (!json.IsBool()) throw JsonError::Expected("true or false");
    value = json.AsBool();
}
Json JsonCodec<bool>::Write(const bool& value) { return value; }

void JsonCodec<float>::Read(const Json& json, float& value, Strictness) { value = Number(json).AsFloat(); }
Json JsonCodec<float>::Write(const float& value) { return value; }

void JsonCodec<double>::Read(const Json& json, double& value, Strictness) { value = Number(json).AsDouble(); }
Json JsonCodec<double>::Write(const double& value) { return value; }

void JsonCodec<std::string>::Read(const Json& json, std::string& value, Strictness) {
    if (!json.IsString()) throw JsonError::Expected("a text");
    value = json.AsString();
}
Json JsonCodec<std::string>::Write(const std::string& value) { return value; }

void JsonCodec<Json>::Read(const Json& json, Json& value, Strictness) { value = json; }
Json JsonCodec<Json>::Write(const Json& value) { return value; }

void JsonCodec<DateTime>::Read(const Json& json, DateTime& value, Strictness) {
    const std::optional<DateTime> parsed = DateTime::Parse(json.AsString());
    // Thrown before the assignment, so a malformed date leaves the old value in place.
    if (!parsed) throw JsonError::Expected("a date and time");
    value = *parsed;
}
Json JsonCodec<DateTime>::Write(const DateTime& value) { return value.ToIso(); }

void JsonCodec<Vec2>::Read(const Json& json, Vec2& value, Strictness) {
    if (json.Items().size() != 2) throw JsonError::Expected("[x, y]");
    value = {Number(json.At(0)).AsFloat(), Number(json.At(1)).AsFloat()};
}
Json JsonCodec<Vec2>::Write(const Vec2& value) { return Json::Array({value.x, value.y}); }

void JsonCodec<Color>::Read(const Json& json, Color& value, Strictness) {
    // A text is tried first, then a list of three or four numbers; without a fourth the colour is
    // opaque, so [1, 0, 0] gives an alpha of 1. Writing uses the list of four whichever form was
    // read.
    if (const auto parsed = Color::Parse(json.AsString())) {
        value = *parsed;
        return;
    }
    const size_t count = json.Items().size();
    if (count != 3 && count != 4) throw JsonError::Expected("a colour");
    const auto channel = [&](size_t index) { return Number(json.At(index)).AsFloat(); };
    value = {channel(0), channel(1), channel(2), count == 4 ? channel(3) : 1.0f};
}
Json JsonCodec<Color>::Write(const Color& value) { return Json::Array({value.r, value.g, value.b, value.a}); }

}  // namespace qv
