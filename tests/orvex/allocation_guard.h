// Catches allocation where none may happen (a fatal-signal handler): the
// program's malloc family, replaced here, ends the process with exit code
// allocation_guard_exit_code while the guard is raised. Include it in one
// source file of a test program. Not under a sanitizer, which keeps its own
// allocator (allocation_guard_active is false there).
#pragma once

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace orvex::test {

inline constexpr int allocation_guard_exit_code = 97;
inline std::atomic<bool> allocation_forbidden{false};

// Raises the guard for the rest of the process (the handler ends it).
inline void forbid_allocation() { allocation_forbidden.store(true); }

} // namespace orvex::test

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool allocation_guard_active = false;
#else
inline constexpr bool allocation_guard_active = true;

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace orvex::test::detail {
inline void check_allocation() {
    if (!allocation_forbidden.load(std::memory_order_relaxed)) return;
    static const char message[] = "allocation where none may happen\n";
    (void)!::write(2, message, sizeof message - 1);
    ::_exit(allocation_guard_exit_code);
}
} // namespace orvex::test::detail

extern "C" {
void* malloc(std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    return __libc_realloc(pointer, size);
}
void* memalign(std::size_t alignment, std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) __THROW {
    orvex::test::detail::check_allocation();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}
void free(void* pointer) __THROW { __libc_free(pointer); }
}
#endif
