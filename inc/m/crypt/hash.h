// Hash interface with contract checks: init, update any number of times,
// finish, then read the digest through value and size.
#pragma once

#include <cstddef>

#include "m/exception.h"

namespace orvex::crypt {

// Failure of a hash operation used out of order.
class Exception : public orvex::Exception {
public:
    using orvex::Exception::Exception;
};

class Hash {
public:
    virtual ~Hash() = default;

    // Starts a new computation.
    void init();
    // Feeds bytes; only between init and finish.
    void update(const void* data, std::size_t count);
    // Ends the computation and returns the digest (size() bytes).
    const unsigned char* finish();

    // The digest of the finished computation.
    const unsigned char* value() const;
    // The digest length in bytes.
    unsigned size() const;

protected:
    explicit Hash(unsigned size) : size_(size) {}

    // Implementation steps behind the checked operations.
    virtual void reset() = 0;
    virtual void update_impl(const unsigned char* data, std::size_t count) = 0;
    // The finished digest, or null when it cannot be produced.
    virtual const unsigned char* finish_impl() = 0;

private:
    enum class State { not_started, running, finished };

    [[noreturn]] static void fail(const char* file, int line, const char* function,
                                  const char* text);

    State state_ = State::not_started;
    const unsigned char* result_ = nullptr;
    unsigned size_;
};

} // namespace orvex::crypt
