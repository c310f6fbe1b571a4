// Searches over containers that read as one phrase.
#pragma once

#include <algorithm>
#include <iterator>

namespace qv {

template <class Range, class Value>
bool Contains(const Range& range, const Value& value) {
    for (const auto& item : range) {
        if (item == value) return true;
    }
    return false;
}

// The first match, or null.
template <class Range, class Predicate>
auto FindIf(Range& range, Predicate matches) -> decltype(&*std::begin(range)) {
    for (auto& item : range) {
        if (matches(item)) return &item;
    }
    return nullptr;
}

// The first item whose `field` equals the value, or null:  FindBy(heroes, &OwnedHeroData::heroId, id)
template <class Range, class Field, class Value>
auto FindBy(Range& range, Field field, const Value& value) {
    return FindIf(range, [&](const auto& item) { return item.*field == value; });
}

template <class Range, class Predicate>
bool AnyOf(const Range& range, Predicate matches) {
    return FindIf(range, matches) != nullptr;
}

template <class Range, class Predicate>
bool AllOf(const Range& range, Predicate matches) {
    return !AnyOf(range, [&](const auto& item) { return !matches(item); });
}

template <class Range, class Predicate>
int CountIf(const Range& range, Predicate matches) {
    int count = 0;
    for (const auto& item : range) count += matches(item) ? 1 : 0;
    return count;
}

// A copy of the list with only its matches.
template <class List, class Predicate>
List Filter(const List& list, Predicate matches) {
    List kept;
    for (const auto& item : list) {
        if (matches(item)) kept.push_back(item);
    }
    return kept;
}

// Keeps equal items in their order. Use it in place of std::stable_sort, which warns under clang with libstdc++ 12.
template <class List, class Before>
void StableSort(List& list, Before before) {
    for (auto item = std::begin(list); item != std::end(list); ++item) {
        std::rotate(std::upper_bound(std::begin(list), item, *item, before), item, std::next(item));
    }
}

// -1 when it is not there.
template <class Range, class Value>
int IndexOf(const Range& range, const Value& value) {
    int index = 0;
    for (const auto& item : range) {
        if (item == value) return index;
        ++index;
    }
    return -1;
}

template <class Range>
int Count(const Range& range) {
    return static_cast<int>(std::size(range));
}

// Appends the value unless it is there already; true when it was added.
template <class List, class Value>
bool AddUnique(List& list, const Value& value) {
    if (Contains(list, value)) return false;
    list.emplace_back(value);
    return true;
}

// The map's value for the key, or null.
template <class Map, class Key>
auto Lookup(Map& map, const Key& key) -> decltype(&map.begin()->second) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace qv
