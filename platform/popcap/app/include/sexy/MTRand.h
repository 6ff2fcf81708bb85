#pragma once
// The framework's seedable Mersenne twister.

#include <cstdint>
#include <random>
#include <string>

namespace Sexy {

class MTRand {
public:
    explicit MTRand(uint32_t seed = 4357) { SRand(seed); }
    void SRand(uint32_t seed) { mEngine.seed(seed); }
    // Full 32 bits.
    uint32_t NextNoAssert() { return static_cast<uint32_t>(mEngine()); }
    // Non-negative, 31 bits.
    uint32_t Next() { return NextNoAssert() & 0x7FFFFFFFu; }
    // In [0, range); 0 for range 0.
    uint32_t Next(uint32_t range) { return range ? Next() % range : 0; }
    // In [0, range).
    float Next(float range) { return static_cast<float>(Next() / 2147483648.0 * range); }

    // The whole state as text, for saving and restoring around loading.
    std::string Serialize() const;
    bool SetState(const std::string& state);

private:
    std::mt19937 mEngine;
};

} // namespace Sexy
