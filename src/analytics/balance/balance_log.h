// The local balance log: one JSON object to a line, only ever appended to. Its key order, escaping and number format
// are part of the format, so it writes its own text.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace qv::BalanceLog {

// A value as the log spells it. An empty one leaves its field out.
class Value {
public:
    struct Field;

    Value() = default;
    Value(std::string_view text);  // control characters become blanks
    Value(const char* text) : Value(std::string_view(text)) {}
    Value(const std::string& text) : Value(std::string_view(text)) {}
    Value(float number);  // at most four decimals
    template <std::integral T>
    Value(T number) : _json(std::same_as<T, bool> ? (number ? "true" : "false") : std::to_string(number)) {}

    static Value Object(const std::vector<Field>& fields);
    static Value Array(const std::vector<Value>& items);

    const std::string& Text() const { return _json; }

private:
    std::string _json;
};

struct Value::Field {
    std::string_view key;
    Value value;
};

// Empty, and nothing is written, while the game has no data folder.
std::string GetPath();
void AppendLine(const Value& line);

}  // namespace qv::BalanceLog
