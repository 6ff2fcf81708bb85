// A stack of memory sources: constructing an Allocator makes it current,
// destroying it makes its predecessor current. The bottom is plain global
// allocation.
#pragma once

#include <cstddef>

namespace orvex {

class Allocator {
public:
    Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    virtual ~Allocator();

    // Memory from the current allocator; throws orvex::Exception
    // "Allocator: Memory allocation failed." when it has none.
    static void* allocate(std::size_t size);
    // Gives memory back to the current allocator.
    static void deallocate(void* memory);

    static Allocator& current();

protected:
    // Null on failure.
    virtual void* do_allocate(std::size_t size) = 0;
    virtual void do_deallocate(void* memory) = 0;

private:
    struct BottomTag {};
    explicit Allocator(BottomTag);
    friend class DefaultAllocator;

    Allocator* previous_ = nullptr;
};

} // namespace orvex
