/*
 * Checks how copying an object graph keeps its shape: within one copy context a shared source
 * gives one shared copy, and a reference back to the source leads to the copy under construction.
 * The test classes call copy_shared from their copy constructors, so copying the outer object
 * walks everything below it. Static counters tell how many copies ran; tests set them to zero
 * after building their sources. The last tests cover a failing copy and the bare lookup.
 */
#include "m/copy_context.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvex;

namespace orvex::test {

// A controller with a list of shared controllers, copied through the context.
struct Controller : io::Object {
    static inline int copies_made = 0;
    // Raw pointers that this class never frees; the test must delete the copies that land here.
    std::vector<const Controller*> list;
    const Controller* back = nullptr;
    // The copied back reference is stored here, while back itself stays null in a copy.
    const Controller* back_copy = nullptr;
    std::vector<std::unique_ptr<Controller>> owned;

    Controller() = default;
    Controller(const Controller& source) : io::Object(source) {
        ++copies_made;
        for (const Controller* c : source.list)
            list.push_back(copy_shared(c));
        if (source.back)
            back_copy = copy_shared(source.back);
    }
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

// The same with its list held by Ptr.
struct PtrController : io::Object {
    // Only the copy constructor adds to this, but the destructor also runs for originals. Tests
    // therefore set it to zero after building the sources, and the destructor's check keeps it
    // from going negative when those die later.
    static inline int alive = 0;
    std::vector<Ptr<PtrController>> list;

    PtrController() = default;
    PtrController(const PtrController& source) : io::Object(source) {
        ++alive;
        for (const Ptr<PtrController>& p : source.list)
            list.push_back(copy_shared(p));
    }
    ~PtrController() override {
        if (alive > 0)
            --alive;
    }
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

// Left unregistered below, so an attempt to copy it through its base class throws FactoryExc.
struct Missing : io::Object {
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

// Holds one part of any class; copying it copies the part.
struct Holder : io::Object {
    static inline int copies_started = 0;
    const io::Object* part = nullptr;

    Holder() = default;
    Holder(const Holder& source) : io::Object(source) {
        // Counted before the part is copied, so the count shows that the copy had begun even when
        // the next line throws.
        ++copies_started;
        part = copy_shared(source.part);
    }
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

} // namespace orvex::test

ORVEX_REGISTER_CLASS(orvex::test::Controller);
ORVEX_REGISTER_CLASS(orvex::test::PtrController);
ORVEX_REGISTER_CLASS(orvex::test::Holder);

using test::Controller;

namespace {

// Frees the copies a test made.
struct Garbage {
    // Each copy may be listed only once, however many pointers lead to it, since each entry is
    // deleted.
    std::vector<const Controller*> items;
    ~Garbage() {
        for (const Controller* c : items)
            delete c;
    }
};

} // namespace

TEST(CopyContext, SharedSourceBelowOneCopyIsCopiedOnce) {
    Controller shared, outer;
    outer.list = {&shared, &shared};
    Controller::copies_made = 0;
    Garbage g;
    Controller* copy = copy_shared(&outer);
    // Both list entries should be the same object, so only the first is handed over for deletion.
    g.items = {copy, copy->list[0]};
    ASSERT_EQ(copy->list.size(), 2u);
    EXPECT_EQ(copy->list[0], copy->list[1]);
    EXPECT_NE(copy->list[0], &shared);
    // Two copies: outer once and shared once, although it is listed twice.
    EXPECT_EQ(Controller::copies_made, 2);
    // The context started by the outermost copy_shared has ended with it.
    EXPECT_EQ(current_copy_context(), nullptr);
}

TEST(CopyContext, ListCopiedWithoutContextCopiesEachEntry) {
    Controller shared;
    const std::vector<const Controller*> list{&shared, &shared};
    Garbage g;
    // No outer copy is running, so each call has a context of its own that ends with it, and the
    // second call knows nothing of the first copy.
    for (const Controller* c : list)
        g.items.push_back(copy_shared(c));
    EXPECT_NE(g.items[0], g.items[1]);
}

TEST(CopyContext, BackReferenceGetsTheCopyUnderConstruction) {
    Controller outer;
    // The object refers to itself, so the copy has to be known to the context before its
    // constructor finishes; otherwise the copying would never end.
    outer.back = &outer;
    Garbage g;
    Controller* copy = copy_shared(&outer);
    g.items = {copy};
    EXPECT_EQ(copy->back_copy, copy);
}

TEST(CopyContext, PtrCopiesShareOneBlockWithinAContext) {
    test::PtrController outer;
    outer.list.emplace_back(new test::PtrController);
    outer.list.push_back(outer.list[0]);
    test::PtrController::alive = 0;
    {
        std::unique_ptr<test::PtrController> copy(copy_shared(&outer));
        ASSERT_EQ(copy->list.size(), 2u);
        EXPECT_EQ(copy->list[0], copy->list[1]);
        EXPECT_EQ(copy->list[0].refs(), copy->list[1].refs());
        // The two list entries are the only owners left; the finished context holds no share.
        EXPECT_EQ(copy->list[0].use_count(), 2);
        EXPECT_NE(copy->list[0].get(), outer.list[0].get());
        // The copy of outer and one copy of the listed node.
        EXPECT_EQ(test::PtrController::alive, 2);
    }
    EXPECT_EQ(test::PtrController::alive, 0);
}

TEST(CopyContext, PtrToANodeThatRefersToItselfGivesOneBlock) {
    Ptr<test::PtrController> node(new test::PtrController);
    node->list.push_back(node);
    test::PtrController::alive = 0;
    Ptr<test::PtrController> copy = copy_shared(node);
    ASSERT_EQ(copy->list.size(), 1u);
    EXPECT_EQ(copy->list[0].get(), copy.get());
    EXPECT_EQ(copy->list[0].refs(), copy.refs());
    // One owner is the local Ptr, the other the node's own list entry.
    EXPECT_EQ(copy.use_count(), 2);
    EXPECT_EQ(current_copy_context(), nullptr);
    // Breaking the cycles frees both nodes exactly once.
    copy->list.clear();
    EXPECT_EQ(copy.use_count(), 1);
    copy = {};
    EXPECT_EQ(test::PtrController::alive, 0);
    // The source also owns itself through its list; without this its count would never reach zero
    // and it would leak.
    node->list.clear();
}

TEST(CopyContext, FailureInsideACopyEndsItsContextAndRestoresTheEarlierOne) {
    test::Missing missing;
    test::Holder outer;
    outer.part = &missing;
    test::Holder::copies_started = 0;
    EXPECT_THROW(copy_shared(&outer), FactoryExc);
    EXPECT_EQ(test::Holder::copies_started, 1) << "the copy was running when the factory failed";
    EXPECT_EQ(current_copy_context(), nullptr);
    {
        // With a context already current, the failing copy has to set it aside and bring it back
        // while the exception passes through.
        ScopedCopyContext earlier;
        // Ignores its argument and gives Holder's stored name, which fits because outer is the
        // object being copied.
        const CopyTypeName name = [](const void*) { return stored_class_name(typeid(test::Holder)); };
        EXPECT_THROW(copy_in_new_context(&outer, name), FactoryExc);
        EXPECT_EQ(current_copy_context(), &earlier.context());
        // What the failed copy recorded went into its own context, not into this one.
        EXPECT_EQ(earlier.context().copies.size(), 0u);
    }
    EXPECT_EQ(current_copy_context(), nullptr);
}

TEST(CopyContext, CopiedObjectLooksUpTheContext) {
    CopyContext context;
    int source = 0, copy = 0;
    context.copies[&source] = &copy;
    EXPECT_EQ(copied_object(&context, &source), &copy);
    // Lookup goes by the source's address only: a copy is not found as its own source, and a null
    // context finds nothing.
    EXPECT_EQ(copied_object(&context, &copy), nullptr);
    EXPECT_EQ(copied_object(nullptr, &source), nullptr);
}
