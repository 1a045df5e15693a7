// A value's bits read as another type of the same size, as std::bit_cast
// does: the C++ library of emscripten 3.1.6 has no std::bit_cast, while
// GCC and Clang all have the builtin under it.
#pragma once

#include <type_traits>

namespace gpsum {

template <class To, class From>
constexpr To bit_pattern(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

}  // namespace gpsum
