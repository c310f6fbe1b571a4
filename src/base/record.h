// Records: plain structs whose fields are listed once, from which reading and writing JSON follow.
//
//     struct ItemStack {
//         std::string itemId;
//         int count = 0;
//         QV_RECORD(itemId, count)
//     };
//
// A key is the field's name less a leading or trailing underscore (`class_` is "class"). A missing or null key keeps
// the default. An enumeration is written as its number and read from its number or its name. Fields may be numbers,
// bools, strings, enumerations, Json, records, and optionals, shared pointers, vectors, arrays and string-keyed maps
// of those. Any other type joins by specialising JsonCodec.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/enum.h"
#include "base/json.h"
#include "base/json_stream.h"

#define QV_RECORD(...)                                  \
    template <class Visitor>                            \
    void VisitFields(Visitor&& visit) {                 \
        visit(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__); \
    }

// For a record that derives from another: the base's fields come first.
#define QV_RECORD_EXTENDS(Base, ...)                    \
    template <class Visitor>                            \
    void VisitFields(Visitor&& visit) {                 \
        Base::VisitFields(visit);                       \
        visit(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__); \
    }

namespace qv {

// Thrown by a codec for a value it cannot read. The message starts with the field's path.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The same fault seen from the enclosing object or array.
    JsonError Within(std::string_view step) const;
    static JsonError Expected(std::string_view what);
};

// Our own files are read strictly: an unknown key or enumeration number in them is a typing error.
enum class Strictness { Lenient, Strict };

// static void Read(const Json&, T&, Strictness);  static Json Write(const T&);
template <class T>
struct JsonCodec;

// Writes a value's text straight, with no value built between, exactly as ToJson(value).Dump() would; false when the
// value is absent and nothing was written. Any type whose codec writes its own way goes through a Json.
template <class T>
struct JsonText {
    static bool Write(std::string& out, const T& value) {
        const Json json = JsonCodec<T>::Write(value);
        if (json.IsAbsent()) return false;
        json.DumpTo(out);
        return true;
    }
};

template <class T>
Json ToJson(const T& value) {
    return JsonCodec<T>::Write(value);
}

template <class T>
std::string ToJsonText(const T& value) {
    std::string text;
    if (!JsonText<T>::Write(text, value)) text = "null";
    return text;
}

// Nothing when the value is null or any part of it cannot be read; `error` then says why.
template <class T>
std::optional<T> FromJson(const Json& json, std::string* error = nullptr, Strictness strictness = Strictness::Lenient) {
    try {
        if (!json.HasValue()) throw JsonError::Expected("a value");
        T value{};
        JsonCodec<T>::Read(json, value, strictness);
        return value;
    } catch (const JsonError& fault) {
        if (error) *error = fault.what();
        return std::nullopt;
    }
}

// Reads a value straight from a stream, as its codec reads it from a Json. Texts, lists and records are read in place;
// any other value is read whole into a Json first.
template <class T>
struct JsonTextReader {
    static void Read(JsonStream& stream, T& value, Strictness strictness) {
        const Json json = stream.ReadValue();
        JsonCodec<T>::Read(json, value, strictness);
    }
};

template <class T>
std::optional<T> FromJsonText(std::string_view text, std::string* error = nullptr);

// One field of one record with its type erased, so that a record costs little to compile.
struct RecordField {
    std::string_view key;
    // The key as it is written before its value: in quotes, with the colon.
    std::string_view quotedKey;
    void* address;
    void (*read)(const Json&, void*, Strictness);
    void (*readText)(JsonStream&, void*, Strictness);
    Json (*write)(const void*);
    // Copies a value of the field's own type; two fields share this function exactly when they share a type.
    void (*assign)(void*, const void*);
    bool (*writeText)(std::string&, const void*);
};

// The visitor that gathers a record's fields.
class RecordFields {
public:
    RecordFields() = default;
    RecordFields(const RecordFields&) = delete;
    RecordFields& operator=(const RecordFields&) = delete;

    template <class... Fields>
    void operator()(std::string_view names, Fields&... fields) {
        const RecordKey* key = KeysOf(names, sizeof...(Fields));
        (Add(*key++, {{},
                      {},
                      static_cast<void*>(&fields),
                      &ReadErased<Fields>,
                      &ReadTextErased<Fields>,
                      &WriteErased<Fields>,
                      &AssignErased<Fields>,
                      &WriteTextErased<Fields>}),
         ...);
    }

    std::span<const RecordField> All() const { return {_spilled.empty() ? _few.data() : _spilled.data(), _count}; }
    void Read(const Json& json, Strictness strictness) const;
    // As Read, from the stream. A key given twice is refused, where Read would take its last value.
    void ReadText(JsonStream& stream, Strictness strictness) const;
    Json Write() const;
    void WriteText(std::string& out) const;
    // Sets each of these fields from the field of `from` that has its key, as writing `from` and reading the JSON
    // back would, but copying a field of the same type straight across. Fields of `from` whose keys are not here
    // are left out; a field that cannot be read is reported as `Read` reports it.
    void CopyFrom(const RecordFields& from) const;

private:
    template <class T>
    static void ReadErased(const Json& json, void* address, Strictness strictness) {
        JsonCodec<T>::Read(json, *static_cast<T*>(address), strictness);
    }
    template <class T>
    static void ReadTextErased(JsonStream& stream, void* address, Strictness strictness) {
        JsonTextReader<T>::Read(stream, *static_cast<T*>(address), strictness);
    }
    template <class T>
    static Json WriteErased(const void* address) {
        return JsonCodec<T>::Write(*static_cast<const T*>(address));
    }
    template <class T>
    static void AssignErased(void* address, const void* from) {
        *static_cast<T*>(address) = *static_cast<const T*>(from);
    }
    template <class T>
    static bool WriteTextErased(std::string& out, const void* address) {
        return JsonText<T>::Write(out, *static_cast<const T*>(address));
    }
    struct RecordKey {
        std::string_view key;
        std::string quoted;
    };
    // The keys of a list of field names, worked out once for each list (a record's, or its base's).
    static const RecordKey* KeysOf(std::string_view names, size_t count);
    void Add(const RecordKey& key, RecordField field);

    // A record of a few fields, as most are, is listed here with no allocation; a larger one moves to `_spilled`.
    static constexpr size_t kFew = 24;
    std::array<RecordField, kFew> _few;
    std::vector<RecordField> _spilled;
    size_t _count = 0;
};

template <class T>
concept Record = requires(T& record, RecordFields& fields) { record.VisitFields(fields); };

// A record type's fields listed once for the type, each placed by its distance from the record's start, so that
// reading or writing many records of one type (a hoard of gear) lists no fields again.
class RecordLayout {
public:
    // Nothing for a type whose fields do not all lie within the record itself, as when it lists another object's, and
    // for any but a plain struct, whose making for the listing does nothing beyond its own members.
    template <Record T>
    static const RecordLayout* Of() {
        if constexpr (std::is_aggregate_v<T> && std::is_default_constructible_v<T>) {
            static const std::optional<RecordLayout> layout = [] {
                T prototype{};
                RecordFields fields;
                prototype.VisitFields(fields);
                return Within(fields, &prototype, sizeof(T));
            }();
            return layout ? &*layout : nullptr;
        } else {
            return nullptr;
        }
    }

    // As RecordFields reads and writes the same record's fields.
    void ReadText(JsonStream& stream, void* record, Strictness strictness) const;
    void WriteText(std::string& out, const void* record) const;

private:
    static std::optional<RecordLayout> Within(const RecordFields& fields, const void* record, size_t size);

    // Each address is the field's distance from the record's start; the keys point into `_names`, which this layout
    // owns, since the lists that RecordFields reads keys from belong to one thread.
    std::vector<RecordField> _fields;
    std::unique_ptr<char[]> _names;
};

// Sets the fields of `to` from the fields of `from` that share their keys, as `FromJson<To>(ToJson(from))` would
// read them but without building the JSON. Throws JsonError for a field that cannot be read.
template <Record To, Record From>
void CopySharedFields(const From& from, To& to) {
    RecordFields source;
    const_cast<From&>(from).VisitFields(source);
    RecordFields target;
    to.VisitFields(target);
    target.CopyFrom(source);
}

namespace detail {

int64_t ReadInteger(const Json& json, int64_t lowest, int64_t highest);
int64_t CheckRange(int64_t value, int64_t lowest, int64_t highest);
int ReadEnum(const Json& json, const EnumTable& table, Strictness strictness);
int EnumOfNumber(int64_t number, const EnumTable& table, Strictness strictness);
const std::vector<Json>& ReadItems(const Json& json);
const std::vector<Json::Member>& ReadMembers(const Json& json);

template <class T>
constexpr bool kIsShared = false;
template <class T>
constexpr bool kIsShared<std::shared_ptr<T>> = true;

template <class T>
void ReadPart(const Json& json, T& value, Strictness strictness, std::string_view step) {
    try {
        if (json.HasValue()) JsonCodec<T>::Read(json, value, strictness);
    } catch (const JsonError& fault) {
        throw fault.Within(step);
    }
}

template <class Range>
Json WriteItems(const Range& items) {
    Json json = Json::Array();
    json.Reserve(std::size(items));
    for (const auto& item : items) json.Push(JsonCodec<typename Range::value_type>::Write(item));
    return json;
}

}  // namespace detail

// The argument is a type, which parentheses would turn into an expression.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QV_DECLARE_JSON_CODEC(Type)                       \
    template <>                                           \
    struct JsonCodec<Type> {                              \
        static void Read(const Json&, Type&, Strictness); \
        static Json Write(const Type&);                   \
    }
// NOLINTEND(bugprone-macro-parentheses)

class DateTime;
struct Color;
struct Vec2;
QV_DECLARE_JSON_CODEC(bool);
QV_DECLARE_JSON_CODEC(float);
QV_DECLARE_JSON_CODEC(double);
QV_DECLARE_JSON_CODEC(std::string);
QV_DECLARE_JSON_CODEC(Json);
QV_DECLARE_JSON_CODEC(DateTime);  // ISO 8601
QV_DECLARE_JSON_CODEC(Vec2);      // [x, y]
QV_DECLARE_JSON_CODEC(Color);     // [r, g, b], [r, g, b, a], "#RRGGBB" or "#RRGGBBAA"

template <std::integral T>
struct JsonCodec<T> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, T& value, Strictness) {
        constexpr auto kHighest = std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX);
        value = static_cast<T>(detail::ReadInteger(json, std::numeric_limits<T>::min(), kHighest));
    }
    static Json Write(T value) { return value; }
};

template <NamedEnum T>
struct JsonCodec<T> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, T& value, Strictness strictness) {
        value = static_cast<T>(detail::ReadEnum(json, EnumTable::Of<T>(), strictness));
    }
    static Json Write(T value) { return static_cast<int>(value); }
};

template <Record T>
struct JsonCodec<T> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, T& record, Strictness strictness) {
        RecordFields fields;
        record.VisitFields(fields);
        fields.Read(json, strictness);
    }
    static Json Write(const T& record) {
        RecordFields fields;
        const_cast<T&>(record).VisitFields(fields);
        return fields.Write();
    }
};

template <class T>
struct JsonCodec<std::optional<T>> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, std::optional<T>& value, Strictness strictness) {
        T read{};
        JsonCodec<T>::Read(json, read, strictness);
        value = std::move(read);
    }
    static Json Write(const std::optional<T>& value) { return value ? ToJson(*value) : Json(nullptr); }
};

template <class T>
struct JsonCodec<std::shared_ptr<T>> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, std::shared_ptr<T>& value, Strictness strictness) {
        auto read = std::make_shared<std::remove_const_t<T>>();
        JsonCodec<std::remove_const_t<T>>::Read(json, *read, strictness);
        value = std::move(read);
    }
    static Json Write(const std::shared_ptr<T>& value) { return value ? ToJson(*value) : Json(nullptr); }
};

// A null in a list of records is dropped; in any other list it reads as the default.
template <class T>
struct JsonCodec<std::vector<T>> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, std::vector<T>& items, Strictness strictness) {
        items.clear();
        const std::vector<Json>& read = detail::ReadItems(json);
        items.reserve(read.size());
        size_t index = 0;
        for (const Json& item : read) {
            T value{};
            detail::ReadPart(item, value, strictness, std::to_string(index++));
            if (item.HasValue() || !(Record<T> || detail::kIsShared<T>)) items.push_back(std::move(value));
        }
    }
    static Json Write(const std::vector<T>& items) { return detail::WriteItems(items); }
};

template <class T, size_t N>
struct JsonCodec<std::array<T, N>> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, std::array<T, N>& items, Strictness strictness) {
        if (detail::ReadItems(json).size() > N) throw JsonError::Expected("a shorter list");
        for (size_t i = 0; i < N; ++i) detail::ReadPart(json.At(i), items[i], strictness, std::to_string(i));
    }
    static Json Write(const std::array<T, N>& items) { return detail::WriteItems(items); }
};

template <class T, class Order>
struct JsonCodec<std::map<std::string, T, Order>> {
    static constexpr bool kWritesText = true;
    static void Read(const Json& json, std::map<std::string, T, Order>& map, Strictness strictness) {
        map.clear();
        for (const auto& [key, value] : detail::ReadMembers(json)) detail::ReadPart(value, map[key], strictness, key);
    }
    static Json Write(const std::map<std::string, T, Order>& map) {
        Json json = Json::Object();
        json.Reserve(map.size());
        for (const auto& [key, value] : map) json.Add(key, ToJson(value));
        return json;
    }
};

// The straight writers, for the codecs above and the scalars.
template <class T>
concept WritesText = JsonCodec<T>::kWritesText;

template <>
struct JsonText<bool> {
    static bool Write(std::string& out, bool value) {
        out += value ? "true" : "false";
        return true;
    }
};

template <>
struct JsonText<float> {
    static bool Write(std::string& out, float value) {
        Json::AppendFloat(out, value);
        return true;
    }
};

template <>
struct JsonText<double> {
    static bool Write(std::string& out, double value) {
        Json::AppendFraction(out, value);
        return true;
    }
};

template <>
struct JsonText<std::string> {
    static bool Write(std::string& out, const std::string& value) {
        Json::AppendText(out, value);
        return true;
    }
};

template <>
struct JsonText<Json> {
    static bool Write(std::string& out, const Json& value) {
        if (value.IsAbsent()) return false;
        value.DumpTo(out);
        return true;
    }
};

template <std::integral T>
    requires WritesText<T>
struct JsonText<T> {
    static bool Write(std::string& out, T value) {
        Json::AppendInteger(out, static_cast<int64_t>(value));
        return true;
    }
};

template <NamedEnum T>
    requires WritesText<T>
struct JsonText<T> {
    static bool Write(std::string& out, T value) {
        Json::AppendInteger(out, static_cast<int>(value));
        return true;
    }
};

template <Record T>
    requires WritesText<T>
struct JsonText<T> {
    static bool Write(std::string& out, const T& record) {
        if (const RecordLayout* layout = RecordLayout::Of<T>()) {
            layout->WriteText(out, &record);
            return true;
        }
        RecordFields fields;
        const_cast<T&>(record).VisitFields(fields);
        fields.WriteText(out);
        return true;
    }
};

// The straight readers.
template <>
struct JsonTextReader<std::string> {
    static void Read(JsonStream& stream, std::string& value, Strictness) {
        if (!stream.AtText()) throw JsonError::Expected("a text");
        stream.ReadText(value);
    }
};

template <Record T>
    requires WritesText<T>
struct JsonTextReader<T> {
    static void Read(JsonStream& stream, T& record, Strictness strictness) {
        if (const RecordLayout* layout = RecordLayout::Of<T>()) {
            layout->ReadText(stream, &record, strictness);
            return;
        }
        RecordFields fields;
        record.VisitFields(fields);
        fields.ReadText(stream, strictness);
    }
};

// A plain whole number is read where it stands; any other value as the codec reads it from a Json.
template <std::integral T>
    requires(WritesText<T> && !std::same_as<T, bool>)
struct JsonTextReader<T> {
    static void Read(JsonStream& stream, T& value, Strictness strictness) {
        if (const std::optional<int64_t> number = stream.TakeInteger()) {
            constexpr auto kHighest = std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX);
            value = static_cast<T>(detail::CheckRange(*number, std::numeric_limits<T>::min(), kHighest));
            return;
        }
        JsonCodec<T>::Read(stream.ReadValue(), value, strictness);
    }
};

template <NamedEnum T>
    requires WritesText<T>
struct JsonTextReader<T> {
    static void Read(JsonStream& stream, T& value, Strictness strictness) {
        if (const std::optional<int64_t> number = stream.TakeInteger()) {
            value = static_cast<T>(detail::EnumOfNumber(*number, EnumTable::Of<T>(), strictness));
            return;
        }
        JsonCodec<T>::Read(stream.ReadValue(), value, strictness);
    }
};

template <>
struct JsonTextReader<bool> {
    static void Read(JsonStream& stream, bool& value, Strictness strictness) {
        if (const std::optional<bool> taken = stream.TakeBool()) {
            value = *taken;
            return;
        }
        JsonCodec<bool>::Read(stream.ReadValue(), value, strictness);
    }
};

// As the codec reads a list: a null record is dropped, any other null is the default.
template <class T>
    requires WritesText<std::vector<T>>
struct JsonTextReader<std::vector<T>> {
    static void Read(JsonStream& stream, std::vector<T>& items, Strictness strictness) {
        items.clear();
        stream.BeginArray();
        for (bool first = true; stream.NextItem(first); first = false) {
            if (stream.TakeNull()) {
                if (!(Record<T> || detail::kIsShared<T>)) items.emplace_back();
                continue;
            }
            T value{};
            JsonTextReader<T>::Read(stream, value, strictness);
            items.push_back(std::move(value));
        }
    }
};

// A record is read straight from its text. Text that this cannot read is read again through a Json, whose reading is
// the rule and says what is wrong.
template <class T>
std::optional<T> FromJsonText(std::string_view text, std::string* error) {
    if constexpr (Record<T> && WritesText<T>) {
        try {
            JsonStream stream(text);
            T value{};
            JsonTextReader<T>::Read(stream, value, Strictness::Lenient);
            stream.End();
            return value;
        } catch (const JsonError&) {
        }
    }
    const std::optional<Json> json = Json::Parse(text, error);
    return json ? FromJson<T>(*json, error) : std::nullopt;
}

namespace detail {

// Null stands for an absent item, as in a written list.
template <class T, class Value>
bool WriteNullable(std::string& out, const Value* value) {
    if (value) return JsonText<T>::Write(out, *value);
    out += "null";
    return true;
}

template <class Range>
bool WriteItemsText(std::string& out, const Range& items) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ',';
        first = false;
        if (!JsonText<typename Range::value_type>::Write(out, item)) out += "null";
    }
    out += ']';
    return true;
}

}  // namespace detail

template <class T>
    requires WritesText<std::optional<T>>
struct JsonText<std::optional<T>> {
    static bool Write(std::string& out, const std::optional<T>& value) {
        return detail::WriteNullable<T>(out, value ? &*value : nullptr);
    }
};

template <class T>
    requires WritesText<std::shared_ptr<T>>
struct JsonText<std::shared_ptr<T>> {
    static bool Write(std::string& out, const std::shared_ptr<T>& value) {
        return detail::WriteNullable<std::remove_const_t<T>>(out, value.get());
    }
};

template <class T>
    requires WritesText<std::vector<T>>
struct JsonText<std::vector<T>> {
    static bool Write(std::string& out, const std::vector<T>& items) { return detail::WriteItemsText(out, items); }
};

template <class T, size_t N>
    requires WritesText<std::array<T, N>>
struct JsonText<std::array<T, N>> {
    static bool Write(std::string& out, const std::array<T, N>& items) { return detail::WriteItemsText(out, items); }
};

template <class T, class Order>
    requires WritesText<std::map<std::string, T, Order>>
struct JsonText<std::map<std::string, T, Order>> {
    static bool Write(std::string& out, const std::map<std::string, T, Order>& map) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : map) {
            const size_t mark = out.size();
            if (!first) out += ',';
            Json::AppendText(out, key);
            out += ':';
            if (JsonText<T>::Write(out, value)) {
                first = false;
            } else {
                out.resize(mark);
            }
        }
        out += '}';
        return true;
    }
};

}  // namespace qv
