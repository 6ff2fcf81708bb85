// Helpers shared by the object-stream sources.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orvex::io {

// Writes text into buf the way describe does: at most size - 1 characters
// and a terminator; returns the length written.
inline int put_text(char* buf, int size, const char* text) {
    if (!buf || size <= 0)
        return 0;
    const int n = static_cast<int>(std::min<std::size_t>(std::strlen(text), size - 1));
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return n;
}

} // namespace orvex::io
