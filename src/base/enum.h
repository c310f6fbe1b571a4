// Enumerations with a name table:  QV_ENUM(Rarity, Common, Rare, Legendary = 5);
// The result is a plain `enum class Rarity`, which a header may forward-declare. fmt prints its name.
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define QV_ENUM(Type, ...)                                                                     \
    enum class Type { __VA_ARGS__ };                                                           \
    [[maybe_unused]] constexpr std::string_view EnumDeclaration(Type) { return #__VA_ARGS__; } \
    static_assert(true)

// The same inside a class.
#define QV_NESTED_ENUM(Type, ...)                                                    \
    enum class Type { __VA_ARGS__ };                                                 \
    friend constexpr std::string_view EnumDeclaration(Type) { return #__VA_ARGS__; } \
    static_assert(true)

namespace qv {

template <class E>
concept NamedEnum = requires(E value) { EnumDeclaration(value); };

enum class Case { Exact, Ignore };

class EnumTable {
public:
    struct Entry {
        std::string_view name;
        int value;
    };

    explicit EnumTable(std::string_view declaration);

    template <NamedEnum E>
    static const EnumTable& Of() {
        static const EnumTable& table = *new EnumTable(EnumDeclaration(E{}));
        return table;
    }

    const std::vector<Entry>& Entries() const { return _entries; }
    bool Defines(int value) const;
    std::string NameOf(int value) const;
    std::optional<int> ValueOf(std::string_view name, Case letterCase) const;
    std::optional<int> ValueOfNameOrNumber(std::string_view text, Case letterCase) const;

private:
    std::vector<Entry> _entries;
};

// The enumerator's name, or the number of a value that has none.
template <NamedEnum E>
std::string ToString(E value) {
    return EnumTable::Of<E>().NameOf(static_cast<int>(value));
}

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view name, Case letterCase = Case::Exact) {
    const std::optional<int> value = EnumTable::Of<E>().ValueOf(name, letterCase);
    return value ? std::optional<E>(static_cast<E>(*value)) : std::nullopt;
}

// Also allows surrounding white space, and takes any number, even one that has no name.
template <NamedEnum E>
std::optional<E> ParseEnumOrNumber(std::string_view text, Case letterCase = Case::Exact) {
    const std::optional<int> value = EnumTable::Of<E>().ValueOfNameOrNumber(text, letterCase);
    return value ? std::optional<E>(static_cast<E>(*value)) : std::nullopt;
}

template <NamedEnum E>
bool IsDefined(E value) {
    return EnumTable::Of<E>().Defines(static_cast<int>(value));
}

// Every enumerator, in declaration order.
template <NamedEnum E>
std::vector<E> EnumValues() {
    std::vector<E> values;
    for (const auto& entry : EnumTable::Of<E>().Entries()) values.push_back(static_cast<E>(entry.value));
    return values;
}

}  // namespace qv

template <qv::NamedEnum E>
struct fmt::formatter<E> : fmt::formatter<std::string_view> {
    auto format(E value, format_context& context) const {
        return fmt::formatter<std::string_view>::format(qv::ToString(value), context);
    }
};
