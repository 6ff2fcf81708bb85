/*
 * Sends memory requests to the most recently constructed live Allocator. Constructing one puts it
 * on top of the previous one, and destroying it brings that one back. At the bottom lies a malloc
 * allocator, made at first use.
 */
#include "m/allocator.h"

#include <cstdlib>

#include "m/exception.h"

namespace orvex {

namespace {
Allocator* current_allocator = nullptr;
}

class DefaultAllocator final : public Allocator {
public:
    DefaultAllocator() : Allocator(BottomTag{}) {}

protected:
    // malloc(0) may return null, which allocate would take for a failure.
    void* do_allocate(std::size_t size) override { return std::malloc(size ? size : 1); }
    void do_deallocate(void* memory) override { std::free(memory); }
};

// Leaves out current(), which is what constructs the bottom allocator.
Allocator::Allocator(BottomTag) {}

Allocator::Allocator() : previous_(&current()) { current_allocator = this; }

Allocator::~Allocator() {
    if (current_allocator == this)
        current_allocator = previous_;
}

Allocator& Allocator::current() {
    if (!current_allocator) {
        // Not deleted, so that static destructors can still free memory.
        static DefaultAllocator* bottom = new DefaultAllocator();
        current_allocator = bottom;
    }
    return *current_allocator;
}

void* Allocator::allocate(std::size_t size) {
    void* memory = current().do_allocate(size);
    if (!memory) {
        Exception exc("Allocator: Memory allocation failed.");
        if (trace_throw(SourceLocation{"src/orvex/Allocator", 25, "orvex::Allocator::allocate"}, exc))
            debug_break();
        throw exc;
    }
    return memory;
}

// Goes to the allocator current now, so a block must be freed under the one that supplied it.
void Allocator::deallocate(void* memory) {
    if (memory)
        current().do_deallocate(memory);
}

} // namespace orvex
