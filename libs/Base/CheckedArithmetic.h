// Integer arithmetic that reports overflow instead of wrapping. Byte counts come from real trees
// and from user input; a wrapped sum would turn an overfull plan into one that looks as if it fits.
#pragma once

#include <limits>
#include <type_traits>

namespace Kvetra {

// Stores a + b in *result and returns true when the sum fits in T; returns false otherwise and
// leaves *result unspecified.
template <typename T>
[[nodiscard]] bool CheckedAdd(T a, T b, T* result) {
    static_assert(std::is_integral_v<T>);
    return !__builtin_add_overflow(a, b, result);
}

// Stores a - b in *result and returns true when the difference fits in T; returns false otherwise
// and leaves *result unspecified.
template <typename T>
[[nodiscard]] bool CheckedSub(T a, T b, T* result) {
    static_assert(std::is_integral_v<T>);
    return !__builtin_sub_overflow(a, b, result);
}

// Stores a * b in *result and returns true when the product fits in T; returns false otherwise and
// leaves *result unspecified.
template <typename T>
[[nodiscard]] bool CheckedMul(T a, T b, T* result) {
    static_assert(std::is_integral_v<T>);
    return !__builtin_mul_overflow(a, b, result);
}

// a + b, or the largest value of T when the sum does not fit: for totals that only need to say
// "too large" once they are (an unsigned count of bytes, of steps), never wrap to a small one.
template <typename T>
[[nodiscard]] T SaturatingAdd(T a, T b) {
    static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>);
    T sum = 0;
    return CheckedAdd(a, b, &sum) ? sum : std::numeric_limits<T>::max();
}

// a * b, or the largest value of T when the product does not fit.
template <typename T>
[[nodiscard]] T SaturatingMul(T a, T b) {
    static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>);
    T product = 0;
    return CheckedMul(a, b, &product) ? product : std::numeric_limits<T>::max();
}

}  // namespace Kvetra
