/*
 * Checks how object graphs are stored as records and read back, byte by byte where the layout
 * matters. A full record holds a tag, a key, a reserved word, a class reference and, if lengths
 * are on, a data length before the data; a repeated object is stored as a reference to its key,
 * and null as key 0. Small test classes cover sharing, unknown classes, self-reference, short
 * reads and back-patching. Bytes builds the expected or damaged input, write_stream captures
 * output and OpenedInput reads it. The remaining tests cover older layouts and damaged data, which
 * must end in stream failures.
 */
#include "m/allocator.h"
#include "m/ptr.h"
#include "m/stream.h"
#include "m/stream_registry.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <sstream>

#include "stream_test_support.h"

using namespace orvex::io;
using orvex::test::Bytes;
using orvex::test::write_stream;

namespace orvex::test {

// The plain case: its data is a version and a value, 4 bytes each, hence the length of 8 in the
// expected records.
struct Leaf : io::Object {
    std::int32_t value = 0;
    void write(io::OStream& os) const override {
        io::write_version(os, 1);
        io::write_value(os, value);
    }
    void read(io::IStream& is) override {
        io::read_version(is, 1, "Leaf");
        io::read_value(is, value);
    }
};

// Stored under a name that no factory knows, so readers skip it.
struct Gone : io::Object {
    void write(io::OStream& os) const override { io::write_value(os, std::uint32_t{7}); }
    void read(io::IStream&) override {}
};

// Holds one case of each kind: a shared object, a second pointer to it, a null pointer and an
// object of an unknown class. The trailer comes last, so it reads back correctly only if
// everything before it consumed exactly its own bytes.
struct Root : io::Object {
    boost::shared_ptr<Leaf> first, second, none;
    Gone gone;
    std::uint32_t trailer = 0xC0FFEE;

    void write(io::OStream& os) const override {
        io::write_version(os, 1);
        io::write_shared(os, first);
        io::write_shared(os, second);
        io::write_shared(os, none);
        // The class name is passed by hand because Gone is not registered.
        os.write_object(&gone, "class orvex::test::Gone");
        io::write_value(os, trailer);
    }
    void read(io::IStream& is) override {
        io::read_version(is, 1, "Root");
        io::read_shared(is, first);
        io::read_shared(is, second);
        io::read_shared(is, none);
        // Expected to give null; the data length in the record lets the reader step over the data.
        skipped = is.read_object_or_skip();
        io::read_value(is, trailer);
    }
    io::Object* skipped = nullptr;
};

// Reads one byte fewer than it wrote.
struct Short : io::Object {
    void write(io::OStream& os) const override { io::write_value(os, std::uint64_t{1}); }
    // Takes 4 of the 8 stored bytes, so the position after reading disagrees with the recorded
    // length.
    void read(io::IStream& is) override {
        std::uint32_t half;
        io::read_value(is, half);
    }
};

// Refers to itself through its own data.
struct SelfRef : io::Object {
    const SelfRef* self = this;
    void write(io::OStream& os) const override { os.write_object(self); }
    // Runs while this object is still being read, so its key must already lead to it. The cast
    // gives null if the record yields another type.
    void read(io::IStream& is) override { self = dynamic_cast<SelfRef*>(is.read_object_or_skip()); }
};

// Back-patches a count inside its own data.
struct Patcher : io::Object {
    void write(io::OStream& os) const override {
        const std::int64_t at = os.tellp();
        io::write_value(os, std::uint32_t{0});
        os.write_bytes("xyz", 3);
        const std::int64_t end = os.tellp();
        // The count is written first as 0 and overwritten once the bytes after it are out. Going
        // back to end afterwards is essential, or whatever follows would overwrite "xyz".
        os.seekp(at);
        io::write_value(os, std::uint32_t{3});
        os.seekp(end);
    }
    void read(io::IStream&) override {}
};

} // namespace orvex::test

// The registered names become part of the stored bytes, with "class " in front even though the
// types are structs. Renaming a type or its namespace would change the golden bytes.
ORVEX_REGISTER_CLASS(orvex::test::Patcher);
ORVEX_REGISTER_CLASS(orvex::test::Leaf);
// The short spelling of a namespace that older files spelled out.
ORVEX_REGISTER_ALIAS(orvex::test::Leaf, 3, "class orvex::g::test::Leaf");
ORVEX_REGISTER_CLASS(orvex::test::Root);
ORVEX_REGISTER_CLASS(orvex::test::Short);
ORVEX_REGISTER_CLASS(orvex::test::SelfRef);

using namespace orvex::test;

namespace {

// The golden bytes of the small graph written by Root.
std::string golden_graph() {
    // Nested data is built first, because each length stands ahead of the bytes it counts. Keys
    // follow the order in which objects are first met: the root takes 2 before its data is
    // written, then the leaf 3, its count block 4 and the unknown object 5.
    Bytes leaf_data;
    leaf_data.u32(1).u32(42);
    Bytes root_data;
    root_data.u32(1)
        // first: the leaf in full, then its count block
        .record(3).new_factory("class orvex::test::Leaf").u32(8).add(leaf_data)
        .record(4).new_factory("long").u32(4).u32(0)
        // second: references to both
        .record(3).record(4)
        // none: two null records
        .record(0).record(0)
        // gone: a class the reader does not know
        .record(5).new_factory("class orvex::test::Gone").u32(4).u32(7)
        .u32(0xC0FFEE);
    Bytes all;
    // The root's length covers all the records nested in it, not just its own fields.
    all.header(2).record(2).new_factory("class orvex::test::Root")
        .u32(static_cast<std::uint32_t>(root_data.size())).add(root_data);
    return all.s;
}

} // namespace

TEST(ObjectRecord, GoldenBytesOfASmallGraph) {
    Root root;
    root.first = boost::make_shared<Leaf>();
    root.first->value = 42;
    // Copying the pointer shares the count block too, so both the object and the count are stored
    // the second time as references.
    root.second = root.first;
    EXPECT_EQ(write_stream([&](OStream& os) { os.write_object(&root); }), golden_graph());
}

TEST(ObjectRecord, GraphReadsBackWithSharingAndASkippedObject) {
    orvex::test::OpenedInput in(golden_graph());
    IStream& is = in.is;
    // The caller takes ownership of the object a full record creates.
    std::unique_ptr<Object> object(is.read_object_or_skip());
    auto* root = dynamic_cast<Root*>(object.get());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->first);
    EXPECT_EQ(root->first->value, 42);
    EXPECT_EQ(root->first, root->second);
    EXPECT_FALSE(root->none);
    EXPECT_EQ(root->skipped, nullptr);
    EXPECT_EQ(root->trailer, 0xC0FFEEu);
    // Exact equality matters: skipping an unknown class reports loss but must not count as a
    // failure.
    EXPECT_EQ(is.rdstate(), Stream::lossbit);
}

TEST(ObjectRecord, SkippedObjectThrowsUnderTheFileMask) {
    orvex::test::OpenedInput in(golden_graph());
    IStream& is = in.is;
    // With lossbit in the mask, the skip inside Root::read turns from a quiet null into an
    // exception.
    is.exceptions(Stream::badbit | Stream::failbit | Stream::lossbit);
    EXPECT_THROW(is.read_object_or_skip(), Failure);
}

TEST(ObjectRecord, IdentityReferencesAndNull) {
    Leaf leaf;
    leaf.value = 5;
    const std::string bytes = write_stream([&](OStream& os) {
        os.write_object(&leaf);
        os.write_object(&leaf);
        os.write_object(nullptr);
    });
    Bytes want;
    // The second record stops after its reserved word, since a reference carries no class or data.
    // The null record is spelled out as tag, key 0 and reserved 0.
    want.header().record(2).new_factory("class orvex::test::Leaf").u32(8).u32(1).u32(5)
        .record(2).u32(0xFFFFFF01).u32(0).u32(0);
    EXPECT_EQ(bytes, want.s);

    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    std::unique_ptr<Object> a(is.read_object_or_skip());
    // Kept as a raw pointer because a reference returns the object that a already owns; a second
    // unique_ptr would delete it twice.
    Object* b = is.read_object_or_skip();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a.get(), b);
    EXPECT_EQ(is.read_object_or_skip(), nullptr);
    EXPECT_TRUE(is.good());
}

TEST(ObjectRecord, SecondUseOfAClassCarriesItsId) {
    Leaf a, b;
    const std::string bytes = write_stream([&](OStream& os) {
        os.write_object(&a);
        os.write_object(&b);
    });
    Bytes want;
    // The word after the record is 1, the id of the first class named in this stream, where a new
    // class would have 0 and its name.
    want.header().record(2).new_factory("class orvex::test::Leaf").u32(8).u32(1).u32(0)
        .record(3).u32(1).u32(8).u32(1).u32(0);
    EXPECT_EQ(bytes, want.s);
}

TEST(ObjectRecord, AnonymousObjectsAreStoredInFull) {
    Leaf leaf;
    const std::string bytes = write_stream([&](OStream& os) {
        // The flag stores the object without remembering it, so the second call writes another
        // full record rather than a reference.
        os.write_object(&leaf, true);
        os.write_object(&leaf, true);
        // Never remembered: written with identity afterwards, it is new.
        os.write_object(&leaf);
    });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    std::unique_ptr<Object> a(is.read_object_or_skip());
    std::unique_ptr<Object> b(is.read_object_or_skip());
    std::unique_ptr<Object> c(is.read_object_or_skip());
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    // The same leaf was written three times, yet reading gives separate objects, each with its own
    // owner.
    EXPECT_NE(a, b);
    EXPECT_NE(dynamic_cast<Leaf*>(c.get()), nullptr);
    EXPECT_NE(c, a);
    EXPECT_TRUE(is.good());
}

TEST(ObjectRecord, KeysAreNumberedPerStream) {
    // Objects at 64-bit addresses get small keys, the same in every stream.
    std::vector<std::unique_ptr<Leaf>> leaves;
    for (int i = 0; i < 3; ++i)
        leaves.push_back(std::make_unique<Leaf>());
    // The same objects go to two streams. Keys taken from addresses or from a counter shared
    // between streams would break the expected 2, 3, 4.
    for (int round = 0; round < 2; ++round) {
        const std::string bytes = write_stream([&](OStream& os) {
            for (auto& l : leaves)
                os.write_object(l.get());
        });
        orvex::test::OpenedInput in(bytes);
        IStream& is = in.is;
        std::vector<std::uint32_t> keys;
        std::uint32_t word = 0;
        // Steps over the stream header, so that the next word is the tag of the first record.
        is.seekg(21);
        for (int i = 0; i < 3; ++i) {
            std::uint32_t tag = 0, key = 0;
            read_value(is, tag);
            read_value(is, key);
            keys.push_back(key);
            // reserved, factory reference, length and data
            read_value(is, word);
            read_value(is, word);
            // A zero reference announces a new class, followed by its name. The first leaf takes
            // this branch; the later two carry the class id.
            if (word == 0) {
                std::string name;
                is.read_string(name);
            }
            std::uint32_t length = 0;
            read_value(is, length);
            is.skip_bytes(length);
        }
        EXPECT_EQ(keys, (std::vector<std::uint32_t>{2, 3, 4}));
    }
}

TEST(ObjectRecord, SelfReferenceResolvesToTheObjectBeingRead) {
    SelfRef s;
    const std::string bytes = write_stream([&](OStream& os) { os.write_object(&s); });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    std::unique_ptr<Object> back(is.read_object_or_skip());
    auto* self = dynamic_cast<SelfRef*>(back.get());
    ASSERT_NE(self, nullptr);
    // Holds only if the object is entered under its key before its read runs; otherwise the inner
    // record would name a key not yet known.
    EXPECT_EQ(self->self, self);
}

TEST(ObjectRecord, LegacyRecordsStartWithTheirKey) {
    Bytes legacy;
    // These bytes have no header, tags or data lengths. A new object is its key, class name and
    // data; in the second one, a zero where the name length would stand announces a class id, here
    // 1.
    legacy.u32(2).str("class orvex::test::Leaf").u32(1).u32(9)   // new object
        .u32(2)                                                    // reference
        .u32(3).u32(0).u32(1).u32(1).u32(10);                      // second, by legacy id
    orvex::test::OpenedInput in(legacy.s);
    IStream& is = in.is;
    std::unique_ptr<Object> a(is.read_object_or_skip());
    auto* leaf = dynamic_cast<Leaf*>(a.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value, 9);
    EXPECT_EQ(is.read_object_or_skip(), a.get());
    std::unique_ptr<Object> b(is.read_object_or_skip());
    ASSERT_NE(dynamic_cast<Leaf*>(b.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Leaf*>(b.get())->value, 10);
    EXPECT_TRUE(is.good());
}

TEST(ObjectRecord, OldNamespaceSpellingsAreFound) {
    Bytes legacy;
    // The registered alias says g where this name says graphics, so the lookup has to shorten the
    // namespace before it can match.
    legacy.u32(2).str("class orvex::graphics::test::Leaf").u32(1).u32(12);
    orvex::test::OpenedInput in(legacy.s);
    IStream& is = in.is;
    std::unique_ptr<Object> back(is.read_object_or_skip());
    auto* leaf = dynamic_cast<Leaf*>(back.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value, 12);
    EXPECT_TRUE(is.good());
}

TEST(ObjectRecord, ShortReadIsALengthMismatch) {
    Short s;
    const std::string bytes = write_stream([&](OStream& os) { os.write_object(&s); });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    std::unique_ptr<Object> back(is.read_object_or_skip());
    // The object is still handed over despite the failure, so the caller has to own and delete it.
    EXPECT_NE(back, nullptr);
    EXPECT_EQ(is.rdstate() & (Stream::badbit | Stream::failbit), Stream::badbit | Stream::failbit);
}

TEST(ObjectRecord, CallersFactoryWinsOverAnUnknownName) {
    Bytes data;
    data.header().record(2).new_factory("class nowhere::Unknown").u32(8).u32(1).u32(3);
    // The factory is passed straight to the read call. It must take precedence over the stored
    // name, which would otherwise lead to a skip and lossbit.
    orvex::Factory<Leaf> unregistered("");
    orvex::test::OpenedInput in(data.s);
    IStream& is = in.is;
    std::unique_ptr<Object> back(is.read_object_or_skip(&unregistered));
    auto* leaf = dynamic_cast<Leaf*>(back.get());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->value, 3);
    EXPECT_TRUE(is.good());
}

TEST(ObjectRecord, FactoryNameLengthBounds) {
    for (std::uint32_t length : {0u, 4097u, 0xFFFFFFFFu}) {
        Bytes data;
        // 5000 bytes follow the length, so 4097 is refused for exceeding the limit and not because
        // the data runs out.
        data.header().record(2).u32(0).u32(length).raw(std::string(5000, 'x'));
        orvex::test::OpenedInput in(data.s);
        IStream& is = in.is;
        is.exceptions(Stream::failbit);
        try {
            is.read_object_or_skip();
            ADD_FAILURE() << length;
        } catch (const Failure& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid factory name length (" + std::to_string(length) + ")."),
                      std::string::npos) << e.what();
        }
    }
    // 4096 is read (and, naming no class, skipped).
    Bytes ok;
    // The last word is a data length of 0, so skipping the unknown class consumes nothing more.
    ok.header().record(2).u32(0).u32(4096).raw(std::string(4096, 'x')).u32(0);
    orvex::test::OpenedInput in(ok.s);
    IStream& is = in.is;
    EXPECT_EQ(is.read_object_or_skip(), nullptr);
    EXPECT_EQ(is.rdstate(), Stream::lossbit);
}

TEST(ObjectRecord, InvalidFactoryId) {
    Bytes data;
    // Id 3 refers to a class met earlier, but nothing has been read yet, so the table is empty.
    data.header().record(2).u32(3).u32(0);
    orvex::test::OpenedInput in(data.s);
    IStream& is = in.is;
    is.exceptions(Stream::failbit);
    try {
        is.read_object_or_skip();
        ADD_FAILURE();
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid factory id (3) while loading object. There are 0 factories"),
                  std::string::npos) << e.what();
    }
}

TEST(ObjectRecord, DamagedLengthsFailCleanly) {
    struct Case { const char* what; Bytes data; };
    // The lengths claim nearly 4 GB while at most 4 bytes follow. The third case holds 0xFFFFFFFF,
    // which marks the length as unavailable: without it, data of an unknown class cannot be
    // stepped over.
    const Case cases[] = {
        {"data length of a known class",
         Bytes().header().record(2).new_factory("class orvex::test::Leaf").u32(0xFFFFFF00).u32(1)},
        {"data length of an unknown class",
         Bytes().header().record(2).new_factory("class nowhere::X").u32(0xFFFFFF00).u32(1)},
        {"unavailable data length", Bytes().header().record(2).new_factory("class nowhere::X").u32(0xFFFFFFFF)},
        {"raw size", Bytes().header().record(2).new_factory("long").u32(0xFFFFFF00).u32(0)},
    };
    for (const Case& c : cases) {
        orvex::test::OpenedInput in(c.data.s);
        IStream& is = in.is;
        // A raw record needs its own read call. No exception mask is set, so the failure shows as
        // a null result and a state bit.
        if (std::string(c.what) == "raw size")
            EXPECT_EQ(is.read_raw_object(), nullptr) << c.what;
        else
            EXPECT_EQ(is.read_object_or_skip(), nullptr) << c.what;
        EXPECT_TRUE(is.fail()) << c.what;
    }
}

TEST(ObjectRecord, ReferenceToARecordOfAnotherKindFails) {
    // Key 2 is a raw record; a later object record naming key 2 must not be
    // taken for an object.
    Bytes data;
    data.header().record(2).new_factory("long").u32(4).u32(0).record(2);
    orvex::test::OpenedInput in(data.s);
    IStream& is = in.is;
    void* raw = is.read_raw_object();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(is.read_object_or_skip(), nullptr);
    EXPECT_TRUE(is.fail());
    // A raw record has no type to delete through, so its memory goes back to the library's
    // allocator.
    orvex::Allocator::deallocate(raw);
}

TEST(ObjectRecord, EveryTruncationOfTheGraphFailsCleanly) {
    const std::string full = golden_graph();
    // Starts with an empty input and stops one byte short of the full graph, which would succeed.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        orvex::test::OpenedInput in(full.substr(0, cut));
        IStream& is = in.is;
        std::unique_ptr<Object> back(is.read_object_or_skip());
        EXPECT_TRUE(is.fail()) << "cut at " << cut;
    }
}

TEST(ObjectRecord, EmptyClassNameIsRefused) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    Leaf leaf;
    // Thrown although no exception mask was set on the stream.
    EXPECT_THROW(os.write_object(&leaf, std::string()), orvex::Exception);
}

TEST(ObjectRecord, ReopenForgetsIdentities) {
    Leaf leaf;
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.open();
    os.write_object(&leaf);
    os.close();
    // close has dropped both the keys and the class ids, so numbering restarts at 2 and the name
    // is written again. No second header appears, because open is not called again.
    os.write_object(&leaf);
    const std::string bytes = buf.str();
    // After close the second record is a full record again, with its name.
    Bytes record;
    record.record(2).new_factory("class orvex::test::Leaf").u32(8).u32(1).u32(0);
    EXPECT_EQ(bytes, Bytes().header().add(record).add(record).s);
}

TEST(ObjectRecord, DamagedBytesGiveStreamFailuresOnly) {
    // Every byte of the graph replaced by a few telling values: the reader
    // either succeeds or fails with the library's exceptions, never with an
    // allocation failure or a crash.
    const std::string full = golden_graph();
    for (std::size_t at = 0; at < full.size(); ++at) {
        for (unsigned char value : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7F, 0xFE, 0xFF}) {
            std::string damaged = full;
            damaged[at] = static_cast<char>(value);
            orvex::test::OpenedInput in(damaged);
            in.is.exceptions(Stream::badbit | Stream::failbit);
            // An exception from the library is an accepted outcome. Others, such as std::bad_alloc
            // from believing a damaged length, land in the second handler and fail the test.
            try {
                std::unique_ptr<Object> back(in.is.read_object_or_skip());
            } catch (const orvex::Exception&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "byte " << at << " = " << int(value) << ": " << e.what();
            }
        }
    }
}

TEST(ObjectRecord, ObjectsCanPositionWithinTheirOwnData) {
    Patcher p;
    const std::string bytes = write_stream([&](OStream& os) { os.write_object(&p); });
    // The length is 7: 4 bytes of count and 3 of text. Seeking back inside the data must not
    // disturb it.
    EXPECT_EQ(bytes, Bytes().header().record(2).new_factory("class orvex::test::Patcher").u32(7).u32(3).raw("xyz").s);
}

TEST(ObjectRecord, LengthsAreRightOnABufferThatCannotPosition) {
    orvex::test::SequentialBuf out;
    OStream os(&out);
    os.open();
    // The length precedes the data, and this buffer cannot go back to fill it in, so it must be
    // known before the data is sent on.
    os.setf(Stream::with_lengths);
    Leaf leaf;
    leaf.value = 4;
    os.write_object(&leaf);
    EXPECT_EQ(os.rdstate(), 0u);
    EXPECT_EQ(out.written(),
              Bytes().header(0).record(2).new_factory("class orvex::test::Leaf").u32(8).u32(1).u32(4).s);
}

TEST(ObjectRecord, LegacyFactoryEncodingOnWriting) {
    // Declared before the stream that is given its address, so it is destroyed after it.
    Registry1 legacy;
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream os(&buf, &legacy);
    os.unsetf(Stream::with_lengths);
    Leaf a, b;
    os.write_object(&a);
    os.write_object(&b);
    EXPECT_EQ(buf.str(), Bytes().record(2).str("class orvex::test::Leaf").u32(1).u32(0)
                             .record(3).u32(0).u32(1).u32(1).u32(0).s);
    // a already has a key, so the anonymous flag is needed to force a full record. An empty name
    // would be stored as length 0, which in this encoding announces a class id.
    EXPECT_THROW(os.write_object(&a, std::string(), true), Failure);
}

TEST(ObjectRecord, SkipObjectHeader) {
    Leaf leaf;
    const std::string bytes = write_stream([&](OStream& os) {
        os.write_object(&leaf);
        os.write_object(nullptr);
    });
    orvex::test::OpenedInput in(bytes);
    // Has to come first, since the next line calls through the registry pointer.
    in.is.ensure_registry();
    // True means an object follows and leaves the stream at its data length, which the caller must
    // read and step over. For the null record it returns false with nothing left to skip.
    EXPECT_TRUE(in.is.registry()->skip_object_header(in.is));
    std::uint32_t length = 0;
    read_value(in.is, length);
    EXPECT_TRUE(in.is.skip_bytes(length));
    EXPECT_FALSE(in.is.registry()->skip_object_header(in.is));
    EXPECT_TRUE(in.is.good());
    EXPECT_EQ(in.is.remaining(), 0);
}

TEST(ObjectRecord, LaterReferencesToASkippedObjectReadAsNull) {
    Gone gone;
    const std::string bytes = write_stream([&](OStream& os) {
        os.write_object(&gone, "class orvex::test::Gone");
        // Stored as a mere reference, because identity goes by the object and not by the name
        // passed.
        os.write_object(&gone, "class orvex::test::Gone");
        write_value(os, std::uint32_t{0xBEEF});
    });
    orvex::test::OpenedInput in(bytes);
    IStream& is = in.is;
    EXPECT_EQ(is.read_object_or_skip(), nullptr);
    // The skipped key has to be remembered as null. If it were unknown, this reference would fail
    // instead of giving null with just lossbit set.
    EXPECT_EQ(is.read_object_or_skip(), nullptr);
    std::uint32_t trailer = 0;
    EXPECT_TRUE(read_value(is, trailer));
    EXPECT_EQ(trailer, 0xBEEFu);
    EXPECT_EQ(is.rdstate(), Stream::lossbit);
}
