#pragma once
// C runtime stand-ins that stored data and tests rely on: the 15-bit random
// generator and a shuffle over it, numbers in the C locale whatever the
// process locale, and the standard library's range-error texts.

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace win::crt {

inline constexpr int rand_max = 0x7FFF;

// state = state * 214013 + 2531011; the result is bits 16 to 30 of the new
// state. One process-wide state, seeded 1 at start.
int rand();
void srand(unsigned seed);
// The generator's state, to save and restore around recordings.
std::uint32_t rand_state();
void set_rand_state(std::uint32_t state);

// Replaces the generator (null restores ours); returns the previous
// replacement. Results must lie in 0 .. rand_max.
using RandFunction = int (*)();
RandFunction set_rand_function(RandFunction rand);

// A value in [0, bound) from rand(): rand() % bound for bounds up to 32768,
// two draws (high 15 bits first) beyond that.
std::uint32_t rand_below(std::uint32_t bound);

// The standard random shuffle over rand_below: for i = 1 .. n-1, element i
// swaps with element rand_below(i + 1).
template <class RandomIt>
void random_shuffle(RandomIt first, RandomIt last) {
    auto n = last - first;
    for (decltype(n) i = 1; i < n; ++i) {
        auto j = static_cast<decltype(n)>(rand_below(static_cast<std::uint32_t>(i + 1)));
        using std::swap;
        swap(first[i], first[j]);
    }
}

// Numbers in the C locale.
double strtod_c(const char* text, char** end);
long strtol_c(const char* text, char** end, int base);
// printf-style formatting in the C locale.
std::string format_c(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The range errors' texts.
inline constexpr const char* vector_subscript_text = "invalid vector<T> subscript";
inline constexpr const char* vector_too_long_text = "vector<T> too long";
inline constexpr const char* list_too_long_text = "list<T> too long";
// Throw std::out_of_range / std::length_error with those texts.
[[noreturn]] void throw_vector_subscript();
[[noreturn]] void throw_vector_too_long();
[[noreturn]] void throw_list_too_long();

// Checked element access throwing "invalid vector<T> subscript".
template <class Container>
auto& checked_at(Container& c, std::size_t index) {
    if (index >= c.size()) throw_vector_subscript();
    return c[index];
}

} // namespace win::crt
