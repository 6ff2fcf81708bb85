/*
 * Provides one shared clock that counts milliseconds on the monotonic steady clock and can put the
 * calling thread to sleep.
 */
#include "sexy/AppClock.h"

#include <chrono>
#include <thread>

namespace Sexy {

namespace {

class SteadyClock : public AppClock {
public:
    uint32_t Milliseconds() override {
        using namespace std::chrono;
        // The cut to 32 bits makes the count wrap after about 49.7 days.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

} // namespace

AppClock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

} // namespace Sexy
