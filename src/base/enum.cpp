/*
 * Turns the text of an enumerator list into name and value pairs in the constructor, then answers
 * lookups by walking them in declaration order. The names are views, not copies, so the
 * declaration's text must outlive the table.
 */
#include "base/enum.h"

#include <algorithm>

#include "base/strings.h"

namespace qv {

EnumTable::EnumTable(std::string_view declaration) {
    int next = 0;
    while (!declaration.empty()) {
        const std::string_view item = TakeListItem(declaration);
        const size_t equals = item.find('=');
        // The declaration is code, and a value that is not a number throws.
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
        if (equals != std::string_view::npos) next = ParseInt(item.substr(equals + 1)).value();
        // Numbers run on as in the language: "Common, Rare, Legendary = 5" gives 0, 1 and 5, and a
        // name after that gets 6.
        _entries.push_back({item.substr(0, item.find_first_of(" =")), next++});
    }
}

bool EnumTable::Defines(int value) const {
    return std::any_of(_entries.begin(), _entries.end(), [value](const Entry& entry) { return entry.value == value; });
}

std::string EnumTable::NameOf(int value) const {
    for (const Entry& entry : _entries) {
        // Of several names with one value, the first declared wins.
        if (entry.value == value) return std::string(entry.name);
    }
    return std::to_string(value);
}

std::optional<int> EnumTable::ValueOf(std::string_view name, Case letterCase) const {
    for (const Entry& entry : _entries) {
        if (letterCase == Case::Exact ? entry.name == name : EqualsIgnoreCase(entry.name, name)) return entry.value;
    }
    return std::nullopt;
}

std::optional<int> EnumTable::ValueOfNameOrNumber(std::string_view text, Case letterCase) const {
    // No enumerator's name starts with a digit, so trying the number first hides none.
    const std::optional<int> number = ParseInt(text);
    return number ? number : ValueOf(Trim(text), letterCase);
}

}  // namespace qv
