// A JSON value that keeps key order and tells absent, null, integer and fraction apart.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class Json {
public:
    // Absent is what a missing key reads as; writing leaves such members out.
    // HugeInteger is a whole number beyond signed 64 bits, kept approximately.
    enum class Kind { Absent, Null, Bool, Integer, HugeInteger, Fraction, String, Array, Object };
    struct Member;

    Json();
    Json(std::nullptr_t);
    Json(const char* text);
    Json(std::string text);
    Json(std::string_view text);
    Json(float value);  // keeps the float's shortest decimal form: 0.1f is written as 0.1
    Json(double value);
    // A template, so that no pointer turns into a bool.
    template <std::integral T>
    Json(T value) : Json(std::same_as<T, bool> ? Kind::Bool : Kind::Integer, static_cast<int64_t>(value)) {}
    template <class T>
    Json(const std::optional<T>& value) : Json(value ? Json(*value) : Json()) {}

    Json(const Json&);
    Json(Json&&) noexcept;
    Json& operator=(const Json&);
    Json& operator=(Json&&) noexcept;
    ~Json();

    static Json Array(std::vector<Json> items = {});
    static Json Object();
    static Json Object(std::initializer_list<Member> members);
    static Json HugeInteger(double approximation);
    // Nothing when the text is malformed; `error` then says why.
    static std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);

    Kind GetKind() const { return _kind; }
    bool IsAbsent() const { return _kind == Kind::Absent; }
    bool IsNull() const { return _kind == Kind::Null; }
    bool HasValue() const { return !IsAbsent() && !IsNull(); }
    bool IsBool() const { return _kind == Kind::Bool; }
    bool IsInteger() const { return _kind == Kind::Integer; }
    bool IsNumber() const { return IsInteger() || _kind == Kind::Fraction || _kind == Kind::HugeInteger; }
    bool IsString() const { return _kind == Kind::String; }
    bool IsArray() const { return _kind == Kind::Array; }
    bool IsObject() const { return _kind == Kind::Object; }

    // Each gives the fallback (or an empty text or list) for a value of another kind.
    bool AsBool(bool fallback = false) const;
    int AsInt(int fallback = 0) const;  // also when it does not fit
    int64_t AsInt64(int64_t fallback = 0) const;
    float AsFloat(float fallback = 0) const;
    double AsDouble(double fallback = 0) const;
    const std::string& AsString() const;
    const std::vector<Json>& Items() const;
    const std::vector<Member>& Members() const;

    // Absent when there is no such member or item.
    const Json& operator[](std::string_view key) const;
    const Json& At(size_t index) const;
    bool Has(std::string_view key) const { return !(*this)[key].IsAbsent(); }
    size_t Size() const;

    // A value of another kind becomes an object (Set) or an array (Push). An existing key keeps its place.
    Json& Set(std::string_view key, Json value);
    Json& Push(Json value);
    // Appends a member without looking for the key, which the caller knows to be new: a writer filling an object.
    Json& Add(std::string_view key, Json value);
    // Room for this many members or items, so that filling a large object moves nothing.
    void Reserve(size_t count);
    Json* Find(std::string_view key);
    bool Remove(std::string_view key);

    std::string Dump() const;
    // Appends the text that Dump gives.
    void DumpTo(std::string& out) const;
    // Append the text of one value, as Dump writes it, for a writer that builds no value.
    static void AppendText(std::string& out, std::string_view text);
    static void AppendInteger(std::string& out, int64_t value);
    static void AppendFraction(std::string& out, double value);
    static void AppendFloat(std::string& out, float value);
    bool operator==(const Json& other) const;

private:
    friend class JsonReader;
    Json(Kind kind, int64_t integer);
    void Take(Json&& other) noexcept;
    void Release() noexcept;

    // A value holds one of these, as its kind says, so that a large document costs little to build and to free.
    Kind _kind = Kind::Absent;
    union {
        int64_t _integer = 0;  // also a bool
        double _fraction;      // also a huge integer
        std::string _text;
        std::vector<Json> _items;
        std::vector<Member> _members;
    };
};

struct Json::Member {
    std::string key;
    Json value;
    bool operator==(const Member&) const = default;
};

}  // namespace qv
