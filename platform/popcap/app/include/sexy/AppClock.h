#pragma once
// The clock the main loop measures and sleeps with; tests inject their own.

#include <cstdint>

namespace Sexy {

class AppClock {
public:
    virtual ~AppClock() = default;
    // Monotonic milliseconds.
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(int ms) = 0;
};

// The process's monotonic clock and a real sleep.
AppClock& SystemClock();

} // namespace Sexy
