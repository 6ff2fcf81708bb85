/*
 * Checks that counted pointers keep their sharing when they pass through an object stream, for Ptr
 * as well as Boost's shared and weak pointers. Input comes from a real write or is put together
 * record by record where it has to be malformed. A reading stream holds its own share of the
 * pointed-to objects until it is closed or destroyed, so the counts expected depend on whether it
 * is still open. Live instance counters show objects that are leaked or freed twice.
 */
#include "m/ptr.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sstream>

#include "stream_test_support.h"

using namespace orvex;
using namespace orvex::io;
using orvex::test::Bytes;
using orvex::test::write_stream;

namespace orvex::test {

// Counts live instances.
struct Counted : io::Object {
    // Tests compare this with absolute numbers, so each one has to bring it back to 0 for the
    // next.
    static inline int alive = 0;
    std::int32_t value = 0;
    Counted() { ++alive; }
    // Copies must count as well, since every destructor call takes one off. Declaring this
    // constructor also rules out an implicit move that would go uncounted.
    Counted(const Counted& o) : io::Object(o), value(o.value) { ++alive; }
    ~Counted() override { --alive; }
    void write(io::OStream& os) const override { io::write_value(os, value); }
    void read(io::IStream& is) override { io::read_value(is, value); }
};

// Two Ptrs let one object be stored with internal sharing. Reading takes the fields in exactly the
// order in which they are written; pointers a test leaves empty are stored too.
struct Holder : io::Object {
    Ptr<Counted> a, b;
    boost::shared_ptr<Counted> shared;
    boost::weak_ptr<Counted> weak;
    void write(io::OStream& os) const override {
        io::write_ptr(os, a);
        io::write_ptr(os, b);
        io::write_shared(os, shared);
        io::write_weak(os, weak);
    }
    void read(io::IStream& is) override {
        io::read_ptr(is, a);
        io::read_ptr(is, b);
        io::read_shared(is, shared);
        io::read_weak(is, weak);
    }
};

struct Child;

// A parent whose child points back to it through a weak pointer.
struct Parent : io::Object {
    static inline int alive = 0;
    boost::shared_ptr<Child> child;
    // Stored after the child, so input cut off here fails the parent's read when the child is
    // already complete.
    std::int32_t tail = 0;
    Parent() { ++alive; }
    ~Parent() override { --alive; }
    // Both bodies follow further down, after Child has become a complete type.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

// The link back is weak: a shared one would form a cycle, and neither object would ever be freed.
struct Child : io::Object {
    boost::weak_ptr<Parent> parent;
    void write(io::OStream& os) const override { io::write_weak(os, parent); }
    void read(io::IStream& is) override { io::read_weak(is, parent); }
};

void Parent::write(io::OStream& os) const {
    io::write_shared(os, child);
    io::write_value(os, tail);
}
void Parent::read(io::IStream& is) {
    io::read_shared(is, child);
    io::read_value(is, tail);
}

} // namespace orvex::test

// Registered under the full name. The hand-built streams below use that name with "class " in
// front to have an object created.
ORVEX_REGISTER_CLASS(orvex::test::Counted);
ORVEX_REGISTER_CLASS(orvex::test::Holder);
ORVEX_REGISTER_CLASS(orvex::test::Parent);
ORVEX_REGISTER_CLASS(orvex::test::Child);

using test::Counted;
using test::Holder;

TEST(Ptr, CopiesShareOneBlock) {
    {
        Ptr<Counted> a(new Counted);
        EXPECT_EQ(a.use_count(), 1);
        Ptr<Counted> b = a;
        EXPECT_EQ(a.refs(), b.refs());
        EXPECT_EQ(a.refs()->use, 2);
        // No weak pointer exists here: each Ptr holds one count of both kinds, so two of them give
        // 2 and 2.
        EXPECT_EQ(a.refs()->weak, 2);
        b.reset();
        EXPECT_EQ(a.use_count(), 1);
        // Resetting to the pointer already held must neither free the object nor start a second
        // count for it.
        a.reset(a.get());
        EXPECT_EQ(a.use_count(), 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// A Holder with a and b on one object is written and read back; the copies taken from it must
// again share one object and one count block.
TEST(Ptr, TwoPtrsReadBackSharingOneBlock) {
    Holder h;
    h.a.reset(new Counted);
    h.a->value = 3;
    h.b = h.a;
    const std::string bytes = write_stream([&](OStream& os) { os.write_object(&h); });
    EXPECT_EQ(h.a.use_count(), 2) << "the write restores the use count";

    Ptr<Counted> a, b;
    {
        orvex::test::OpenedInput in(bytes);
        IStream& is = in.is;
        std::unique_ptr<Object> back(is.read_object_or_skip());
        auto* read = dynamic_cast<Holder*>(back.get());
        ASSERT_NE(read, nullptr);
        // These copies outlive both the Holder and the stream. Once those are gone the use count
        // is exactly 2.
        a = read->a;
        b = read->b;
    }
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.refs(), b.refs());
    EXPECT_EQ(a.refs()->use, 2);
    EXPECT_EQ(a.refs()->weak, 2);
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(Counted::alive, 2) << "the written one and the one read";
}

TEST(Ptr, EmptyPtrIsTwoNullRecords) {
    const Ptr<Counted> empty;
    const std::string bytes = write_stream([&](OStream& os) { write_ptr(os, empty); });
    // One null record stands for the object and one for its count block.
    EXPECT_EQ(bytes, Bytes().header().record(0).record(0).s);
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    // Starts out filled, so the read has to release the old object; the live count of 0 shows that
    // it did. A null pointer is a successful read.
    Ptr<Counted> back(new Counted);
    EXPECT_TRUE(read_ptr(is, back));
    EXPECT_FALSE(back);
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ptr, BoostAndPtrToOneObjectReadBackAsOne) {
    auto shared = boost::make_shared<Counted>();
    shared->value = 8;
    const std::string bytes = write_stream([&](OStream& os) {
        write_shared(os, shared);
        write_shared(os, shared);
        os.write_object(shared.get());
    });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    boost::shared_ptr<Counted> x, y;
    read_shared(is, x);
    read_shared(is, y);
    Object* plain = is.read_object_or_skip();
    ASSERT_TRUE(x);
    EXPECT_EQ(x, y);
    // The third reference yields the address already read, not a second object. It belongs to the
    // shared owners, so the test does not delete it.
    EXPECT_EQ(plain, x.get());
    EXPECT_EQ(x->value, 8);
    EXPECT_EQ(x.use_count(), 3) << "x, y and the stream's pairing";
    // Closing gives up the stream's own share, which takes the count from 3 to 2.
    is.close();
    EXPECT_EQ(x.use_count(), 2) << "closing leaves the object with its shared owners";
    EXPECT_EQ(x->value, 8);
}

TEST(Ptr, WeakPointerLivesAsLongAsTheStream) {
    auto shared = boost::make_shared<Counted>();
    boost::weak_ptr<Counted> weak = shared;
    const std::string bytes = write_stream([&](OStream& os) { write_weak(os, weak); });
    // The written object goes first, so the live count below covers only what the read creates.
    shared.reset();
    ASSERT_EQ(Counted::alive, 0);

    boost::weak_ptr<Counted> back;
    {
        orvex::test::OpenedInput in(bytes);
        IStream& is = in.is;
        // Nothing but the stream owns the object read through a weak pointer, so the pointer
        // expires when the stream is destroyed at the end of the block.
        EXPECT_TRUE(read_weak(is, back));
        EXPECT_FALSE(back.expired());
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_TRUE(back.expired());
    EXPECT_EQ(Counted::alive, 0);
}

// The weak pointer comes first in the stream and brings the object with it. The shared pointer
// after it must join that object's ownership, so that locking the weak one gives the same pointer.
TEST(Ptr, StrongOwnerReadAfterAWeakOneFindsTheObject) {
    Holder h;
    h.shared = boost::make_shared<Counted>();
    const boost::weak_ptr<Counted> weak = h.shared;
    const std::string bytes = write_stream([&](OStream& os) {
        write_weak(os, weak);
        write_shared(os, h.shared);
    });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    boost::weak_ptr<Counted> w;
    boost::shared_ptr<Counted> s;
    read_weak(is, w);
    read_shared(is, s);
    EXPECT_EQ(w.lock(), s);
}

TEST(Ptr, DroppedPtrStaysValidForLaterReferencesInTheStream) {
    Ptr<Counted> p(new Counted);
    p->value = 6;
    const std::string bytes = write_stream([&](OStream& os) {
        write_ptr(os, p);
        write_ptr(os, p);
    });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    {
        // Gone before the second read, which only refers back to the same object. The stream's
        // share keeps the object alive in between.
        Ptr<Counted> dropped;
        read_ptr(is, dropped);
    }
    Ptr<Counted> kept;
    read_ptr(is, kept);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 6);
    is.close();
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(Ptr, MismatchedCountRecordFailsTheStream) {
    // Two objects, the second naming the first one's count block.
    Bytes data;
    // Record 2 is a Counted with value 1 and record 3 its count block. Record 4 is another Counted
    // with value 2, and the final 3 pairs it with the block that already counts the first.
    data.header()
        .record(2).new_factory("class orvex::test::Counted").u32(4).u32(1)
        .record(3).new_factory("long").u32(4).u32(0)
        .record(4).u32(1).u32(4).u32(2)
        .record(3);
    // Declared outside the block so that the buffer outlives the stream reading from it.
    auto buf = orvex::test::input_buffer(data.s);
    {
        IStream is(&buf);
        is.open();
        Ptr<Counted> first, second;
        EXPECT_TRUE(read_ptr(is, first));
        // If this were accepted, two objects would hang on one count. The pointer stays empty, and
        // the count of the first is untouched.
        EXPECT_FALSE(read_ptr(is, second));
        EXPECT_TRUE(is.fail());
        EXPECT_FALSE(second);
        EXPECT_EQ(first.use_count(), 2) << "first and the stream";
    }
}

// The stream holds a Holder where a Counted is asked for. The read has to report failure and leave
// the pointer empty instead of handing out the wrong type.
TEST(Ptr, WrongPointeeTypeFailsTheStream) {
    Holder h;
    Ptr<Holder> p(new Holder);
    const std::string bytes = write_stream([&](OStream& os) { write_ptr(os, p); });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    Ptr<Counted> wrong;
    EXPECT_FALSE(read_ptr(is, wrong));
    EXPECT_TRUE(is.fail());
    EXPECT_FALSE(wrong);
}

TEST(Ptr, ObjectOwnedByABackReferenceIsFreedOnceWhenItsReadThrows) {
    auto parent = boost::make_shared<test::Parent>();
    parent->child = boost::make_shared<test::Child>();
    parent->child->parent = parent;
    std::string bytes = write_stream([&](OStream& os) { write_shared(os, parent); });
    // Taking the written pair apart brings the count to 0, so later changes come from the read
    // alone.
    parent->child.reset();
    parent.reset();
    ASSERT_EQ(test::Parent::alive, 0);

    // Cut inside the parent's tail: the child, read first, already made a
    // shared owner of the parent when the parent's read fails.
    bytes.resize(bytes.size() - 12 - 2);
    {
        orvex::test::OpenedInput in(bytes);
        // With this mask a failed read throws instead of only setting a state bit.
        in.is.exceptions(Stream::badbit | Stream::failbit | Stream::lossbit);
        boost::shared_ptr<test::Parent> back;
        EXPECT_THROW(read_shared(in.is, back), Failure);
    }
    // A leaked parent would leave 1 here, and a second destruction would take the count below 0.
    EXPECT_EQ(test::Parent::alive, 0);
}

TEST(Ptr, SecondCountBlockForAnOwnedObjectFailsTheStream) {
    // One object stored twice as a shared pointer, the second time with a
    // count block of its own: the object must not get a second owner.
    Bytes data;
    // The second record 2 refers back to the object already read, but record 4 is a new count
    // block. Accepting it would give one object two independent counts and free it twice.
    data.header()
        .record(2).new_factory("class orvex::test::Counted").u32(4).u32(1)
        .record(3).new_factory("long").u32(4).u32(0)
        .record(2)
        .record(4).u32(2).u32(4).u32(0);
    {
        orvex::test::OpenedInput in(data.s);
        IStream& is = in.is;
        boost::shared_ptr<Counted> first, second;
        EXPECT_TRUE(read_shared(is, first));
        EXPECT_FALSE(read_shared(is, second));
        EXPECT_TRUE(is.fail());
        EXPECT_FALSE(second);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}
