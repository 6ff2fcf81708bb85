/*
 * Provides C runtime pieces that do not depend on the process locale or the system generator:
 * seeded random numbers, "C" locale parsing and formatting, and exceptions with fixed texts. The
 * random functions share one atomic state, which rand bypasses while a replacement function is
 * installed.
 */
#include <win/crt.h>

#include <atomic>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace win::crt {

namespace {

std::atomic<std::uint32_t> state{1};
std::atomic<RandFunction> replacement{nullptr};

locale_t c_locale() {
    static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

int rand() {
    if (RandFunction r = replacement.load()) return r() & rand_max;
    std::uint32_t s = state.load(std::memory_order_relaxed);
    std::uint32_t next;
    // A failed exchange reloads s, so a step lost to another thread is recomputed from the newer
    // state. From state 1 the step gives 214013 + 2531011 = 2745024, and its upper bits return 41.
    do {
        next = s * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(s, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void srand(unsigned seed) { state = seed; }
std::uint32_t rand_state() { return state; }
void set_rand_state(std::uint32_t s) { state = s; }
RandFunction set_rand_function(RandFunction r) { return replacement.exchange(r); }

std::uint32_t rand_below(std::uint32_t bound) {
    if (bound <= 1) return 0;
    if (bound <= 0x8000) return static_cast<std::uint32_t>(rand()) % bound;
    // One draw has 15 bits, so two are joined into 30. Separate statements fix the high half as
    // the first draw, which keeps seeded results repeatable.
    std::uint32_t high = static_cast<std::uint32_t>(rand());
    std::uint32_t low = static_cast<std::uint32_t>(rand());
    return ((high << 15) | low) % bound;
}

double strtod_c(const char* text, char** end) { return ::strtod_l(text, end, c_locale()); }
long strtol_c(const char* text, char** end, int base) { return ::strtol_l(text, end, base, c_locale()); }

std::string format_c(const char* format, ...) {
    // Switches the locale of the calling thread only; the previous one must be put back before
    // returning.
    locale_t previous = ::uselocale(c_locale());
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets the copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    ::uselocale(previous);
    return out;
}

void throw_vector_subscript() { throw std::out_of_range(vector_subscript_text); }
void throw_vector_too_long() { throw std::length_error(vector_too_long_text); }
void throw_list_too_long() { throw std::length_error(list_too_long_text); }

} // namespace win::crt
