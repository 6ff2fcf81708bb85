/*
 * Checks that a newly constructed Allocator becomes the current one and that its end brings back
 * the one before, that a refused request surfaces as an exception, and that raw records without a
 * factory take their memory from the current allocator. Each test puts a counting allocator on the
 * stack, so its scope decides which calls it sees.
 */
#include "m/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "m/exception.h"
#include "m/stream.h"
#include "stream_test_support.h"

using orvex::Allocator;

namespace {

class CountingAllocator : public Allocator {
public:
    int allocations = 0;
    int deallocations = 0;
    // Makes do_allocate return null without counting the attempt.
    bool refuse = false;

protected:
    void* do_allocate(std::size_t size) override {
        if (refuse)
            return nullptr;
        ++allocations;
        // malloc(0) may return null, which would pass for a refusal, so at least one byte is asked
        // for.
        return std::malloc(size ? size : 1);
    }
    void do_deallocate(void* memory) override {
        ++deallocations;
        std::free(memory);
    }
};

} // namespace

TEST(Allocator, StackOfCurrentAllocators) {
    Allocator& bottom = Allocator::current();
    {
        CountingAllocator outer;
        EXPECT_EQ(&Allocator::current(), &outer);
        {
            CountingAllocator inner;
            EXPECT_EQ(&Allocator::current(), &inner);
            // Both calls are static and reach the innermost allocator; the outer one's count stays
            // at zero.
            Allocator::deallocate(Allocator::allocate(8));
            EXPECT_EQ(inner.allocations, 1);
            EXPECT_EQ(inner.deallocations, 1);
            EXPECT_EQ(outer.allocations, 0);
        }
        EXPECT_EQ(&Allocator::current(), &outer);
    }
    EXPECT_EQ(&Allocator::current(), &bottom);
}

TEST(Allocator, RefusalThrows) {
    CountingAllocator refusing;
    refusing.refuse = true;
    try {
        Allocator::allocate(16);
        ADD_FAILURE();
    } catch (const orvex::Exception& e) {
        EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
    }
}

TEST(Allocator, RawRecordsWithoutFactoryUseTheCurrentAllocator) {
    using orvex::test::Bytes;
    // The first record announces three bytes and has them; the second announces five but carries
    // two, so reading it fails after its memory was allocated.
    const std::string data = Bytes().header().record(2).new_factory("blob").u32(3).raw("abc")
                                 .record(3).new_factory("blob2").u32(5).raw("de").s;
    CountingAllocator counting;
    orvex::test::OpenedInput in(data);
    void* memory = in.is.read_raw_object();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(memory), 3), "abc");
    EXPECT_EQ(counting.allocations, 1);
    // A short record gives its memory back.
    EXPECT_EQ(in.is.read_raw_object(), nullptr);
    EXPECT_EQ(counting.allocations, 2);
    EXPECT_EQ(counting.deallocations, 1);
    // Given back while counting is still current, so the same allocator that supplied the memory
    // frees it.
    Allocator::deallocate(memory);
}
