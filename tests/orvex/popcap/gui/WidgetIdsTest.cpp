// In a program of its own: the registries' first ids in a fresh process.
#include "orvex/popcap/EditBox.h"
#include "orvex/popcap/Slidebar.h"

#include <sexy/Widget.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;

TEST(WidgetIds, EachKindCountsFromOneAndNeverReusesAnId) {
    Sexy::Widget container;
    auto* a = new EditBox(&container);
    auto* b = new EditBox(&container);
    EXPECT_EQ(a->mId, 1);
    EXPECT_EQ(b->mId, 2);
    delete a;
    EditBox c(&container);
    EXPECT_EQ(c.mId, 3);
    delete b;
    auto* s = new Slidebar(&container, nullptr, nullptr);
    EXPECT_EQ(s->mId, 1);
    delete s;
    Slidebar t(&container, nullptr, nullptr);
    EXPECT_EQ(t.mId, 2);
}

} // namespace
