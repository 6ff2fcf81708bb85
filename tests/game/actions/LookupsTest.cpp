// Game lookups over a running scene: pictures of objects as images, the
// cover tests, the item-target rules, the by-type item a hint points at and
// the design-time dependency check.
#include "ActionsTestSupport.h"
#include "../../animation3d/A3dTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>
#include <win/crt.h>

#include <map>

using namespace actions_test;

namespace {

// A picture of a fixed size that remembers where it was drawn.
class PlacedPicture : public bv::EmptySceneObjectRenderable {
public:
    // Draws no pixels and only notes the position at the time of the call, so a test can tell
    // where it was drawn even after the position has been put back.
    void on_draw(Sexy::Graphics&) override { drawn_at = at; }
    void set_position_f(orvex::popcap_game::FloatPoint p) override { at = p; }
    orvex::popcap_game::FloatPoint position_f() const override { return at; }
    orvex::math::Dimensions2<int> dimensions() override { return {7, 3}; }
    // The half pixel shows whether a saved position comes back exactly: one kept as an integer
    // would return as 20.
    orvex::popcap_game::FloatPoint at{20.5f, 30.0f};
    // Stays at -1, -1 until the first draw, which lets a test prove that no draw took place.
    orvex::popcap_game::FloatPoint drawn_at{-1.0f, -1.0f};
};

TEST(RenderableImage, PicturesOfEachKind) {
    // A null picture is accepted and gives a null image.
    EXPECT_FALSE(bv::renderable_image(nullptr));
    // An image picture shares its image.
    auto image = grey_picture(3, 3);
    auto shown = boost::make_shared<bv::SceneObjectRenderable>(image, nullptr,
                                                               std::weak_ptr<orvex::properties::PropertyHolder>(), 1);
    EXPECT_EQ(bv::renderable_image(shown), image);
    // Another picture is drawn at 0, 0 into an image of its size and put back.
    auto placed = boost::make_shared<PlacedPicture>();
    const auto drawn = bv::renderable_image(placed);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetWidth(), 7);
    EXPECT_EQ(drawn->GetHeight(), 3);
    // The picture paints nothing, so a zero pixel shows that the new image starts out fully
    // transparent and not with leftover memory.
    EXPECT_EQ(drawn->GetBits()[0], 0u);
    // The draw happened at 0, 0, yet the picture stands at 20.5, 30 again afterwards. A copy that
    // did not restore the position would move the object in the scene.
    EXPECT_FLOAT_EQ(placed->drawn_at.x, 0.0f);
    EXPECT_FLOAT_EQ(placed->drawn_at.y, 0.0f);
    EXPECT_FLOAT_EQ(placed->at.x, 20.5f);
    EXPECT_FLOAT_EQ(placed->at.y, 30.0f);
    // A renderable without an animation has nothing to copy and gives null.
    EXPECT_FALSE(bv::renderable_image(boost::make_shared<bv::Animation3dSceneObjectRenderable>(nullptr, 1)));
}

// As large as a link's mistyped rectangle makes a picture.
class HugePicture : public PlacedPicture {
public:
    // That is 400,000,000 pixels, or 1,600,000,000 bytes at 4 bytes each. Neither number overflows
    // a 32-bit int, so an overflow check alone would not refuse it.
    orvex::math::Dimensions2<int> dimensions() override { return {20000, 20000}; }
};

TEST(RenderableImage, APictureTooLargeToCopyGivesNone) {
    auto huge = boost::make_shared<HugePicture>();
    EXPECT_FALSE(bv::renderable_image(huge));
    EXPECT_FLOAT_EQ(huge->drawn_at.x, -1.0f) << "not drawn";
}

TEST(RenderableImage, AnAnimationFrameIsShiftedByItsRoundedCorner) {
    // Three coloured columns, each two pixels wide once drawn.
    auto texture = std::make_shared<Sexy::MemoryImage>(3, 1);
    texture->GetBits()[0] = 0xFFFF0000u;
    texture->GetBits()[1] = 0xFF00FF00u;
    texture->GetBits()[2] = 0xFF0000FFu;
    // Pixels written straight through GetBits have to be announced, or the image may go on using
    // what it derived from the old ones.
    texture->BitsChanged();
    auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
    // Drawn vertices sit half a pixel up and left: the box is (10.5, -3.5) to (16.5, 2.5).
    animation->objects.push_back(a3dtest::screen_quad(texture, 11.0f, -3.0f, 6.0f, 6.0f));
    auto shown = boost::make_shared<bv::Animation3dSceneObjectRenderable>(animation, 1);
    ASSERT_FLOAT_EQ(shown->out_box().left, 10.5f);
    ASSERT_FLOAT_EQ(shown->out_box().top, -3.5f);
    const auto image = bv::renderable_image(shown);
    ASSERT_TRUE(image);
    // The box gives the size: 16.5 - 10.5 = 6 across and 2.5 - (-3.5) = 6 down.
    ASSERT_EQ(image->GetWidth(), 6);
    ASSERT_EQ(image->GetHeight(), 6);
    // The frame drawn at (-11, 4): the box's corner rounded half away from zero.
    auto reference = [&](float x, float y) {
        auto out = std::make_shared<Sexy::MemoryImage>(6, 6);
        // The reference starts from clear pixels like the image under test, so the comparison
        // covers the untouched pixels too.
        std::fill_n(out->GetBits(), 36, 0u);
        Sexy::Graphics g(out.get());
        animation->render_at(g, x, y, 0.0f, 1.0f, Sexy::Color(255, 255, 255, 255));
        return out;
    };
    auto* bits = static_cast<Sexy::MemoryImage*>(image.get())->GetBits();
    // The corner (10.5, -3.5) rounds half away from zero to (11, -4), so the frame is shifted by
    // (-11, 4). Cutting off the fraction would give (10, -3) and a shift of (-10, 3).
    const auto shifted = reference(-11.0f, 4.0f), truncated = reference(-10.0f, 3.0f);
    EXPECT_TRUE(std::equal(bits, bits + 36, shifted->GetBits()));
    // Shows that the two shifts give different pictures. If they were equal, the match above would
    // say nothing about the rounding.
    EXPECT_FALSE(std::equal(shifted->GetBits(), shifted->GetBits() + 36, truncated->GetBits()));
    // Row 2, column 2 of a picture 6 pixels wide; the top eight bits are the alpha. Two empty
    // pictures would also be equal, and this rules that out.
    EXPECT_NE(bits[2 * 6 + 2] >> 24, 0u) << "the frame shows inside the image";
}

// Runs a session with an empty "hall" scene, which each test fills with the objects it needs.
class Lookups : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("<?xml version=\"1.0\"?><root><scenes><hall><params visit_once=\"false\"/></hall></scenes></root>");
    }
    void TearDown() override {
        // The random function is global and some tests replace it, so it is put back even for
        // tests that left it alone.
        win::crt::set_rand_function(nullptr);
        PlayFixture::TearDown();
    }
    // Adds an object with a picture to the hall. The predicate tells which pixels of the picture
    // are opaque; without one the cover tests treat the whole rectangle as solid.
    template <class T = bv::MaterialSceneObject>
    boost::shared_ptr<T> add(const std::string& name, int x, int y, int w, int h, bool (*opaque)(int, int) = nullptr) {
        return add_drawn<T>(hall(), name, x, y, w, h, opaque);
    }
    // All items lie at the same place with the same size, so only type, depth, visibility and the
    // takeable flag can decide which one is picked.
    boost::shared_ptr<bv::ItemByTypeSceneObject> item(const std::string& name, const std::string& type, int deep) {
        auto object = add<bv::ItemByTypeSceneObject>(name, 0, 0, 4, 4);
        object->set_type_name(type);
        object->set_deep_level(deep);
        return object;
    }
};

TEST_F(Lookups, CoversComparesImagesWithinTheScreen) {
    // Without an application the screen is 1024 wide.
    const int right = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidth : 1024;
    // The first object spans 0 to 15 on both axes and the second 4 to 11, so the second lies
    // wholly inside. The relation is one way: the smaller one cannot cover the larger.
    const auto a = add("a", 0, 0, 16, 16);
    const auto b = add("b", 4, 4, 8, 8);
    EXPECT_TRUE(bv::object_covers(*a, *b));
    EXPECT_FALSE(bv::object_covers(*b, *a));
    // A clear pixel of A where B is opaque: not covered.
    const auto holed = add("holed", 0, 0, 16, 16, [](int x, int y) { return x != 4 || y != 4; });
    // The hole is at picture pixel (4, 4). As that object stands at 0, 0, it falls on the top left
    // pixel of the other, and one uncovered pixel is enough to fail.
    EXPECT_FALSE(bv::object_covers(*holed, *b));
    // B reaching past the screen's right edge: only the part on screen counts.
    const auto edge_a = add("edge_a", right - 8, 0, 8, 8);
    // This one runs four pixels past the edge. The four columns left on screen all lie within the
    // other object, which ends exactly at the edge.
    const auto edge_b = add("edge_b", right - 4, 0, 8, 8);
    EXPECT_TRUE(bv::object_covers(*edge_a, *edge_b));
    // One row down, the covering object no longer reaches row 0, where the other still has opaque
    // pixels.
    edge_a->set_position({right - 8, 1});
    EXPECT_FALSE(bv::object_covers(*edge_a, *edge_b));
    // A shape missing: nothing is covered.
    const auto bare = boost::shared_ptr<bv::MaterialSceneObject>(new bv::MaterialSceneObject("bare", 5));
    // An object without a picture neither is covered nor covers, so both orders are tested.
    EXPECT_FALSE(bv::object_covers(*a, *bare));
    EXPECT_FALSE(bv::object_covers(*bare, *b));
}

TEST_F(Lookups, OnlyVisibleLaterObjectsCoverAnObject) {
    const auto below = add("below", 0, 0, 16, 16);
    const auto tested = add("tested", 4, 4, 8, 8);
    const auto above = add("above", 0, 0, 16, 16);
    // The vector stands for the drawing order, and only entries behind the tested object can lie
    // over it. "below" is large enough to cover it but comes first.
    std::vector<boost::shared_ptr<bv::RenderableSceneObject>> drawn{below, tested};
    EXPECT_TRUE(bv::not_covered_by_later_objects(drawn, *tested)) << "objects drawn before do not count";
    drawn.push_back(above);
    EXPECT_FALSE(bv::not_covered_by_later_objects(drawn, *tested));
    // A hidden object stays in the list but no longer counts as a cover.
    above->hide();
    EXPECT_TRUE(bv::not_covered_by_later_objects(drawn, *tested));
    // The tested object need not be in the list; with nothing drawn after it, it counts as
    // uncovered.
    EXPECT_TRUE(bv::not_covered_by_later_objects({}, *tested));
}

TEST_F(Lookups, ItemTargetRules) {
    const auto best = add("best", 0, 0, 4, 4);
    const auto nearer = add("nearer", 0, 0, 4, 4);
    const auto farther = add("farther", 0, 0, 4, 4);
    best->set_deep_level(5);
    nearer->set_deep_level(6);
    farther->set_deep_level(5);
    // Any candidate beats having none. After that a higher deep level wins, 6 over 5, while an
    // equal level does not, so the first one found is kept.
    EXPECT_TRUE(bv::better_item_target(nullptr, *farther));
    EXPECT_TRUE(bv::better_item_target(best.get(), *nearer));
    EXPECT_FALSE(bv::better_item_target(best.get(), *farther));
    // A hidden best target gives way even to a candidate of the same deep level.
    best->hide();
    EXPECT_TRUE(bv::better_item_target(best.get(), *farther));

    const auto interface_object = add("panel", 0, 0, 4, 4);
    // The render layer is what sets this object apart: with a mini game active it stays a valid
    // target, while the objects on their default layer do not.
    interface_object->set_render_layer(2);
    EXPECT_TRUE(bv::target_allowed_during_mini_game(hall(), *farther));
    hall().set_active_mini_game(boost::make_shared<bv::BaseMiniGameSceneObject>("puzzle"), "puzzle");
    EXPECT_FALSE(bv::target_allowed_during_mini_game(hall(), *farther));
    EXPECT_TRUE(bv::target_allowed_during_mini_game(hall(), *interface_object));
    // The mini game is taken off the scene again, so teardown starts from a scene without one.
    hall().set_active_mini_game(nullptr, "");
}

TEST_F(Lookups, PickItemByTypeKeepsToTheType) {
    // Static because the random function is a plain function pointer: a lambda passed as one
    // cannot capture a local variable.
    static int next = 0;
    win::crt::set_rand_function([] { return next++ % 7; });
    const auto cup = item("cup", "cups", 5);
    item("fork", "forks", 5);
    item("knife", "forks", 5);
    // The numbers run through 0 to 6 again and again, so the picks do not rest on one lucky draw.
    // The two forks are there to be picked by mistake if the type were ignored.
    for (int round = 0; round < 20; ++round) EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), cup);
    EXPECT_FALSE(bv::pick_item_by_type(hall(), "plates"));
    // Hidden and not takeable: nothing to point at.
    cup->hide();
    // Hiding alone would not be enough for an empty result, as the last check of this test shows:
    // a hidden item is still offered while it is takeable.
    cup->set_takeable(false);
    EXPECT_FALSE(bv::pick_item_by_type(hall(), "cups"));
    // Hidden but takeable: the last round takes it.
    cup->set_takeable(true);
    EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), cup);
}

TEST_F(Lookups, PickItemByTypePrefersVisibleThenListedItems) {
    static int next = 0;
    win::crt::set_rand_function([] { return next++; });
    const auto hidden = item("hidden", "cups", 5);
    const auto listed = item("listed", "cups", 5);
    hidden->hide();
    listed->hide();
    auto box = add<bv::ContainerSceneObject>("box", 0, 0, 4, 4);
    // Both cups are hidden, so being listed in a container is the only difference between them,
    // and it has to win for each random number.
    box->set_items({"listed"});
    for (int round = 0; round < 10; ++round) EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), listed);
    // A visible item outranks the listed one. Together with the test above, the order is visible,
    // then hidden but listed in a container, then hidden and takeable.
    const auto shown = item("shown", "cups", 5);
    for (int round = 0; round < 10; ++round) EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), shown);
}

TEST_F(Lookups, PickItemByTypeDrawsInTheScenesObjectOrder) {
    // Made in the reverse of their scene order, so an order by address
    // differs from the scene's.
    std::vector<boost::shared_ptr<bv::ItemByTypeSceneObject>> items(3);
    // Only construction runs backwards; the loop below adds them to the scene as 0, 1, 2.
    // Candidates gathered in a set of pointers could come out in another order.
    for (int i = 2; i >= 0; --i) items[i].reset(new bv::ItemByTypeSceneObject("cup" + std::to_string(i), 5));
    for (const auto& cup : items) {
        hall().add_object(cup);
        cup->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            grey_picture(4, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 5));
        cup->set_type_name("cups");
    }
    // Returns the same number however often a pick asks for one, so the result depends on this
    // value alone.
    static int draw = 0;
    win::crt::set_rand_function([] { return draw; });
    // With three equal candidates the draw works as an index in scene order: 0 gives "cup0", 1
    // gives "cup1" and 2 gives "cup2".
    for (draw = 0; draw < 3; ++draw) EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), items[draw]) << draw;
}

TEST_F(Lookups, PickItemByTypeWithTheFaderShownTakesOnlyItemsAboveIt) {
    static int next = 0;
    win::crt::set_rand_function([] { return next++; });
    auto fader = add<bv::ContainerFaderSceneObject>(bv::container_fader_name(), 0, 0, 4, 4);
    // The comparison is strict: with the fader at 10, the item at 10 counts as below it and only
    // the one at 11 remains.
    fader->set_deep_level(10);
    const auto under = item("under", "cups", 10);
    const auto over = item("over", "cups", 11);
    for (int round = 0; round < 10; ++round) EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), over);
    over->hide();
    // Neither the hidden nor the covered item is offered while the fader shows.
    EXPECT_FALSE(bv::pick_item_by_type(hall(), "cups"));
    // With the fader gone the depth limit goes too. The item at 10 is visible and is preferred to
    // the one at 11, which is still hidden.
    fader->hide();
    EXPECT_EQ(bv::pick_item_by_type(hall(), "cups"), under);
}

TEST_F(Lookups, MissingDependencyIsTheFirstByName) {
    std::string item_name, missing;
    // A scene without items has no missing dependency, so the answer is false.
    EXPECT_FALSE(bv::find_missing_dependency(hall(), item_name, missing));
    auto by_name = [&](const std::string& name, std::vector<std::string> needs) {
        auto object = add<bv::ItemByNameSceneObject>(name, 0, 0, 4, 4);
        object->set_dependencies(std::move(needs));
    };
    // Both the items and their needs are set up out of alphabetical order. The expected "lamp" and
    // "oil" therefore show that names decide, not the order of adding or listing.
    by_name("vase", {"water", "flower"});
    by_name("lamp", {"wick", "oil"});
    // A second item under the same name. Its need is met by the object added next, so the report
    // has to come from the other lamp.
    by_name("lamp", {"match"});
    add<bv::TakeableSceneObject>("match", 0, 0, 4, 4);
    EXPECT_TRUE(bv::find_missing_dependency(hall(), item_name, missing));
    EXPECT_EQ(item_name, "lamp");
    EXPECT_EQ(missing, "oil");
    // With both needs of the lamp met, the search moves on to the vase and reports "flower" before
    // "water".
    add<bv::TakeableSceneObject>("oil", 0, 0, 4, 4);
    add<bv::TakeableSceneObject>("wick", 0, 0, 4, 4);
    EXPECT_TRUE(bv::find_missing_dependency(hall(), item_name, missing));
    EXPECT_EQ(item_name, "vase");
    EXPECT_EQ(missing, "flower");
    // Only takeable objects satisfy a dependency.
    add("flower", 0, 0, 4, 4);
    // Water is now met, and the flower above exists only as a plain material object, so it is
    // still reported.
    add<bv::TakeableSceneObject>("water", 0, 0, 4, 4);
    EXPECT_TRUE(bv::find_missing_dependency(hall(), item_name, missing));
    EXPECT_EQ(missing, "flower");
}

TEST_F(Lookups, FindersWalkTheObjects) {
    EXPECT_FALSE(bv::find_container_fader(hall()));
    auto fader = add<bv::ContainerFaderSceneObject>(bv::container_fader_name(), 0, 0, 4, 4);
    EXPECT_EQ(bv::find_container_fader(hall()), fader);
    EXPECT_EQ(bv::find_container_fader_by_name(hall(), bv::container_fader_name()), fader);
    auto box = add<bv::ContainerSceneObject>("box", 0, 0, 4, 4);
    box->set_items({"cup"});
    // The search goes by the names in the container's list; no object called "cup" exists at this
    // point. A container's own name does not count as listed.
    EXPECT_EQ(bv::find_container_listing("cup", hall()), box);
    EXPECT_FALSE(bv::find_container_listing("box", hall()));
    // The null entry put in beforehand has to be gone afterwards, which shows that the collector
    // replaces the contents of the set and does not add to them.
    std::set<boost::shared_ptr<bv::ItemByTypeSceneObject>> items{nullptr};
    const auto cup = item("cup", "cups", 5);
    bv::collect_items_by_type(items, hall());
    EXPECT_EQ(items, (std::set<boost::shared_ptr<bv::ItemByTypeSceneObject>>{cup}));
}

} // namespace
