// A coroutine outlives the call that started it, so its parameters must be values. These traits let tasks and
// routines refuse references, views and lambdas at compile time.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

namespace qv::detail {

template <class T>
inline constexpr bool kIsBorrowed = std::is_reference_v<T>;
template <>
inline constexpr bool kIsBorrowed<std::string_view> = true;
template <class T, size_t N>
inline constexpr bool kIsBorrowed<std::span<T, N>> = true;

template <class T>
concept SharesItself = requires(T& object) { object.weak_from_this(); };

// The first parameter of a member function is its object, which looks like any other reference. It is taken for an
// object when it shares itself or is polymorphic. A lambda is neither: its captures would die at the first wait.
template <class T>
concept IsObject = requires { sizeof(T); } && (SharesItself<T> || std::is_polymorphic_v<T>);
template <class T>
inline constexpr bool kIsObjectParameter = false;
template <class T>
inline constexpr bool kIsObjectParameter<T&> = IsObject<T>;

template <class... Parameters>
inline constexpr bool kOwnsParameters = true;
template <class First, class... Rest>
inline constexpr bool kOwnsParameters<First, Rest...> =
    (!kIsBorrowed<First> || kIsObjectParameter<First>) && (!kIsBorrowed<Rest> && ...);

}  // namespace qv::detail

// The argument is a pack of types, which parentheses would not expand.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QV_ASSERT_OWNS_PARAMETERS(Parameters)                                                                      \
    static_assert(qv::detail::kOwnsParameters<Parameters...>,                                                      \
                  "a coroutine is a named function (no lambda) that takes its parameters by value (no references " \
                  "or views); a class with coroutine members is a Component or derives from enable_shared_from_this")
// NOLINTEND(bugprone-macro-parentheses)
