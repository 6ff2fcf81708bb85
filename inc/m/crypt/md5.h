// The MD5 message digest (RFC 1321).
#pragma once

#include <cstdint>

#include "m/crypt/hash.h"

namespace orvex::crypt {

// Computes a 16-byte MD5 digest in 64-byte blocks, driven through the order-checked init, update
// and finish of Hash.
class Md5 : public Hash {
public:
    static constexpr unsigned digest_size = 16;

    Md5() : Hash(digest_size) {}

protected:
    void reset() override;
    void update_impl(const unsigned char* data, std::size_t count) override;
    const unsigned char* finish_impl() override;

private:
    void transform(const unsigned char* block);

    // Zeros are not MD5's starting values, so reset must run before the first block.
    std::uint32_t state_[4] = {};
    std::uint64_t bit_count_ = 0;
    unsigned char buffer_[64] = {};
    unsigned char digest_[digest_size] = {};
};

} // namespace orvex::crypt
