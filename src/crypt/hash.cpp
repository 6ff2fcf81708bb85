/*
 * Leads a digest computation through its states: init starts it, update may follow any number of
 * times, finish ends it and value gives the stored result again. The checks are made here, while
 * the work is done by the derived class in reset, update_impl and finish_impl. A call out of order
 * ends in an exception.
 */
#include "m/crypt/hash.h"

namespace orvex::crypt {

namespace {
constexpr const char* source_file = "src/crypt/Hash";
constexpr const char* header_file = "inc/m/crypt/Hash";
constexpr const char* not_initialized_pre = "Precondition failed: hash is not initialized.";
constexpr const char* not_initialized_post = "Postcondition failed: hash is not initialized.";
} // namespace

// Does not return normally, so the callers need no code for the failed case after it.
void Hash::fail(const char* file, int line, const char* function, const char* text) {
    Exception exc(text);
    if (trace_throw(SourceLocation{file, line, function}, exc))
        debug_break();
    throw exc;
}

void Hash::init() {
    state_ = State::running;
    result_ = nullptr;
    reset();
    // reset belongs to the derived class, so the state is checked again after it.
    if (state_ != State::running)
        fail(source_file, 25, "orvex::crypt::Hash::init", not_initialized_post);
}

void Hash::update(const void* data, std::size_t count) {
    if (state_ != State::running)
        fail(source_file, 31, "orvex::crypt::Hash::update", not_initialized_pre);
    update_impl(static_cast<const unsigned char*>(data), count);
    if (state_ != State::running)
        fail(source_file, 36, "orvex::crypt::Hash::update", not_initialized_post);
}

const unsigned char* Hash::finish() {
    if (state_ != State::running)
        fail(source_file, 42, "orvex::crypt::Hash::finish", not_initialized_pre);
    const unsigned char* digest = finish_impl();
    if (!digest)
        fail(source_file, 47, "orvex::crypt::Hash::finish", "Can not finish hash computation.");
    if (size_ == 0)
        fail(source_file, 50, "orvex::crypt::Hash::finish", "Invalid size.");
    // Only the pointer is kept. Md5 hands out its own digest_, so the bytes live no longer than
    // the hash object.
    result_ = digest;
    state_ = State::finished;
    return result_;
}

const unsigned char* Hash::value() const {
    if (state_ != State::finished)
        fail(header_file, 30, "orvex::crypt::Hash::value", "Hash processing is not finished.");
    return result_;
}

unsigned Hash::size() const {
    if (size_ == 0)
        fail(header_file, 37, "orvex::crypt::Hash::size", "Invalid size.");
    return size_;
}

} // namespace orvex::crypt
