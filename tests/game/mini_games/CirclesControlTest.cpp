// The item circles: the ring's layout along its animation, drawing at a
// progress, input while open, item icons, flights of taken items and
// closing, with a fake circles object.
#include "popcap/gui/GuiTestSupport.h"

#include "orvex/brisvale/CirclesControl.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <orvex/g/Interpolators.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/Graphics.h>

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
using Point = orvex::math::Point2<int>;
using Size = orvex::math::Dimensions2<int>;

namespace {

// The named point "position" moving 100 pixels right over the play time
// (0: standing still, no play time).
std::shared_ptr<orvex::popcap::a3d::Animation> ring_animation(float play_time) {
    // The track has two keys, x = 0 at time 0 and x = 100 at play_time, so half of the time gives
    // x = 50. This is the ring's radius in the tests below.
    auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
    orvex::g::TransformationController point;
    if (play_time > 0) {
        orvex::Ptr<orvex::g::LinearVectorInterpolator> track(new orvex::g::LinearVectorInterpolator());
        track->insert({{0, 0, 0}, 0});
        track->insert({{100, 0, 0}, play_time});
        track->set_range(0, play_time);
        point.set_position_keys(track);
        point.set_loop_mode(0);
    }
    // The range is computed from the keys, so it comes after them, and the point is stored only
    // when it is complete because the map receives a copy.
    point.compute_range();
    animation->named_transformations["position"] = point;
    // An object over the same time gives the animation its play time.
    if (play_time > 0) animation->objects.push_back(guitest::square_animation(0xFFFFFFFFu, play_time)->objects.front());
    return animation;
}

std::shared_ptr<Sexy::MemoryImage> solid(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

// A taken object of the scene.
class Thing : public logic::BaseSceneObject {
public:
    // Saving plays no part here; the empty bodies only make the class one that can be created. The
    // tests tell objects apart by their address.
    void write(orvex::io::OStream&) const override {}
    void read(orvex::io::IStream&) override {}
};

// Answers the control's questions from plain members that a test may change before or between
// calls. Unknown picture and animation names give null, as a missing resource would, while an
// object without an entry in names makes object_name() throw.
class FakeCirclesObject : public bv::CirclesHost {
public:
    Point circles_position() const override { return {300, 300}; }
    Size circles_dimensions() const override { return {40, 40}; }
    Point position_offset() const override { return {5, 0}; }
    std::size_t item_count() const override { return items.size(); }
    std::string item_name(std::size_t i) const override { return items.at(i); }
    std::string item_properties_name(const std::string& item) const override { return "root/hall/box/circles/items/" + item; }
    std::string item_property_manager_id() const override { return "hall"; }
    bool is_item_taken(const std::string& item) const override { return taken.count(item) != 0; }
    void item_clicked(const std::string& item) override { clicked.push_back(item); }
    // Goes through control, so make() has to set the pointer and a test that destroys the control
    // has to clear it.
    bool is_circles_open() const override { return control && control->state() == bv::BaseCirclesControl::open_state; }
    logic::ActionDispatcher* action_dispatcher() override { return &dispatcher; }
    orvex::popcap_game::ImagePtr game_image(const std::string& name) override {
        const auto found = game_images.find(name);
        return found == game_images.end() ? nullptr : found->second;
    }
    orvex::popcap_game::AnimationPtr game_animation(const std::string& name) override {
        return name == "interface/circle_animation" ? animation : nullptr;
    }
    orvex::popcap_game::ImagePtr scene_image(const std::string& id) override {
        const auto found = scene_images.find(id);
        return found == scene_images.end() ? nullptr : found->second;
    }
    orvex::popcap_game::AnimationPtr scene_animation(const std::string& id) override {
        return id == "spinning" ? guitest::square_animation(0xFFFFFFFFu) : nullptr;
    }
    // The key is the raw address: a test must enter its object in names before sending it on a
    // flight.
    std::string object_name(const ObjectPtr& object) const override { return names.at(object.get()); }
    orvex::popcap_game::ImagePtr object_image(const ObjectPtr&) const override { return solid(8, 8, 0xFF00FF00u); }
    Point object_position(const ObjectPtr&) const override { return {10, 10}; }

    std::vector<std::string> items, clicked;
    std::set<std::string> taken;
    std::map<std::string, orvex::popcap_game::ImagePtr> game_images, scene_images;
    std::map<const logic::BaseSceneObject*, std::string> names;
    // One second of play time, so the seconds passed to run() are also the ring's progress.
    orvex::popcap_game::AnimationPtr animation = ring_animation(1);
    logic::ActionDispatcher dispatcher;
    bv::CirclesControl* control = nullptr;
};

// Puts the control on the fake host and records the flights and cursors it dispatches. The
// recorder takes the address of the host's dispatcher and the control that of the host, so host_
// is declared before both and outlives them.
class Circles : public guitest::SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        orvex::popcap::set_content_dimensions(1024, 768);
        host_.items = {"key", "cup"};
        host_.game_images = {{"interface/circle", solid(20, 20, 0xFFFF0000u)},
                             {"interface/circle_shadow", solid(20, 20, 0xFF000000u)}};
        host_.scene_images = {{"key", solid(50, 50, 0xFF0000FFu)}, {"cup", solid(50, 50, 0xFF0000FFu)}};
        // The flights are only kept, not added to a scene, so a flight moves just when a test
        // updates it.
        recorder_.register_action(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            flights_.push_back(static_cast<const logic::AddRenderableAction&>(a).renderable);
        });
        recorder_.register_action(logic::events::set_cursor, [this](const logic::BaseAction& a) {
            cursors_.push_back(static_cast<const logic::SetCursorAction&>(a).cursor);
        });
    }
    void TearDown() override {
        // The control goes first, while the content size and the skin it was built under are still
        // there.
        control_.reset();
        orvex::popcap::set_content_dimensions(0, 0);
        SkinTest::TearDown();
    }
    // The properties are set up before the control is built, and the host knows the control before
    // the resources arrive. Each call replaces control_, which leaves references from an earlier
    // call dangling.
    bv::CirclesControl& make(const std::string& common = "<gui><circles shadow_offset=\"40; 40\" icon_offset=\"0; 60\"/></gui>") {
        use_property_managers(common, "", {{"hall", ""}});
        control_ = std::make_unique<bv::CirclesControl>(&host_);
        host_.control = control_.get();
        control_->on_resources_loaded();
        return *control_;
    }
    void run(float seconds) {
        // Fixed steps of 0.05 s. The small margin keeps rounding in the sum of t from adding a
        // step: run(0.5f) makes ten updates, not eleven.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) control_->on_update(0.05f);
    }
    bool move(Point p) {
        input_.set_cursor_position(p);
        orvex::popcap::PositionEvent event(&input_, {0, 0});
        // The event is processed only if the filter lets it through, so false can come from either
        // of the two.
        return control_->filter_event(event) && control_->process_event(event);
    }
    bool press(Point p) {
        input_.set_cursor_position(p);
        orvex::popcap::SelectPressEvent event(&input_);
        return control_->filter_event(event) && control_->process_event(event);
    }
    std::unique_ptr<Sexy::MemoryImage> draw() {
        auto image = std::make_unique<Sexy::MemoryImage>(600, 600);
        // Cleared to 0, so a pixel that reads 0 was not drawn on.
        image->Fill(0);
        Sexy::Graphics g(image.get());
        control_->on_draw(&g);
        return image;
    }
    // The row length 600 is that of draw(). Pixels of the smaller icons, beyond their first, are
    // indexed by hand with their own width of 50.
    static std::uint32_t at(Sexy::MemoryImage& image, Point p) { return image.GetBits()[p.y * 600 + p.x]; }

    FakeCirclesObject host_;
    logic::PacketActionRegistrator recorder_{&host_.dispatcher};
    std::vector<orvex::popcap_game::BaseRenderablePtr> flights_;
    std::vector<std::string> cursors_;
    std::unique_ptr<bv::CirclesControl> control_;
    orvex::popcap::Input input_;
};

TEST_F(Circles, ItemsStandAtTheirAnglesAndTheNinthOnTheFirst) {
    host_.items = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"};
    auto& control = make();
    // The host's position plus half its size plus the offset: 300 + 20 + 5 = 325 and 300 + 20 + 0
    // = 320.
    EXPECT_EQ(control.centre(), (Point{325, 320}));
    control.open();
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::opening);
    const auto& ring = *control.position_controller();
    for (std::size_t i = 0; i < 9; ++i) {
        // Eight places, an eighth of a turn apart. Place 1 is at 100 x 0.7071, rounded to 71, so
        // (396, 391); place 8 has gone full circle and falls on place 0.
        const double a = double(i) * 3.14159265358979 / 4;
        EXPECT_EQ(ring.end_position(control.centre(), i),
                  (Point{325 + int(std::lround(100 * std::cos(a))), 320 + int(std::lround(100 * std::sin(a)))}))
            << i;
    }
    EXPECT_EQ(ring.end_position(control.centre(), 8), ring.end_position(control.centre(), 0));
    // The picture of an item fully open: disc point - half the circle + icon offset.
    EXPECT_EQ(control.item_position("i2"), (Point{325 - 10, 420 - 10 + 60}));
    // A name that is not in the ring gives the zero point and no error.
    EXPECT_EQ(control.item_position("none"), (Point{0, 0}));
}

TEST_F(Circles, AtHalfProgressDiscsAreHalfSizeAndAlphaAndShadowsQuarterAlpha) {
    host_.items = {"key"};
    auto& control = make();
    control.open();
    run(0.5f);
    // The pixel numbers below hold only at half progress, so the test stops here if that is not
    // reached.
    ASSERT_NEAR(control.position_controller()->progress(), 0.5f, 1e-4f);
    auto image = draw();
    // Disc 0 at (325 + 50, 320): 10 x 10 from (370, 315), grey, half alpha.
    const std::uint32_t disc = at(*image, {370, 315});
    EXPECT_NEAR(int(disc >> 24), 128, 2);
    // The picture of the disc is pure red, so equal red and green mean that it was drawn without
    // colour.
    EXPECT_EQ((disc >> 16) & 0xFF, (disc >> 8) & 0xFF);
    // (379, 324) is the last pixel of the 10 x 10 disc; 380 and 369 are the columns just outside
    // it.
    EXPECT_NE(at(*image, {379, 324}), 0u);
    EXPECT_EQ(at(*image, {380, 315}), 0u);
    EXPECT_EQ(at(*image, {369, 315}), 0u);
    // Shadow: 10 x 10 from (370 + 20, 315 + 20), a quarter alpha.
    EXPECT_NEAR(int(at(*image, {390, 335}) >> 24), 64, 2);
    EXPECT_EQ(at(*image, {400, 335}), 0u);
    // The picture: 25 x 25 from (370, 315 + 30), half alpha.
    EXPECT_NEAR(int(at(*image, {370, 345}) >> 24), 128, 2);
    EXPECT_NE(at(*image, {394, 369}), 0u);
    EXPECT_EQ(at(*image, {395, 345}), 0u);
}

TEST_F(Circles, InputOnlyWhileOpenAndHoverShowsColour) {
    // The small picture covers (422, 317) to (427, 322): 425 - 10 + 7 and 320 - 10 + 7, then 6
    // pixels each way. The disc starts at (415, 310), so its corner stays free of the picture and
    // the two can be sampled apart.
    auto& control = make("<gui><circles icon_dim=\"6; 6\" icon_offset=\"7; 7\"/></gui>");
    control.open();
    run(0.5f);
    // Disc "key" fully open at (425, 320).
    EXPECT_FALSE(press({425, 320}));
    EXPECT_FALSE(move({425, 320}));
    run(0.6f);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::open_state);
    EXPECT_TRUE(move({425, 320}));
    EXPECT_EQ(control.hovered(), "key");
    EXPECT_EQ(cursors_, std::vector<std::string>{"normal"});
    auto image = draw();
    EXPECT_EQ(at(*image, {416, 311}), 0xFFFF0000u);  // disc in colour
    EXPECT_EQ(at(*image, {424, 319}), 0xFF0000FFu);  // picture in colour
    // Leaving the discs clears the hover, and the next drawing is grey again: red equals blue at
    // the same pixel.
    EXPECT_FALSE(move({600 - 1, 600 - 1}));
    EXPECT_EQ(control.hovered(), "");
    image = draw();
    const std::uint32_t grey = at(*image, {416, 311});
    EXPECT_NE(grey, 0xFFFF0000u);
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    // A taken item is in colour without hovering.
    host_.taken.insert("key");
    EXPECT_EQ(at(*draw(), {416, 311}), 0xFFFF0000u);
    // A taken item can still be clicked. Only this press is recorded, neither the one made while
    // opening nor the one beside the ring.
    EXPECT_TRUE(press({425, 320}));
    EXPECT_FALSE(press({100, 100}));
    EXPECT_EQ(host_.clicked, std::vector<std::string>{"key"});
}

TEST_F(Circles, IconsArePicturesAnimationsOrARedPlaceholder) {
    auto& control = make();
    // 100 x 50 fitted into 50 x 50 is scaled by a half to 50 x 25. The margin above is (50 - 25) /
    // 2 = 12 in whole pixels, so rows 12 to 36 are filled and rows 11 and 37 stay empty.
    host_.scene_images["wide"] = solid(100, 50, 0xFF00FF00u);
    const auto wide = std::static_pointer_cast<Sexy::MemoryImage>(control.make_item_icon("wide", {50, 50}));
    // Fitted: 50 x 25, centred.
    EXPECT_EQ(at(*wide, {0, 0}) >> 24, 0u);
    EXPECT_EQ(wide->GetBits()[11 * 50], 0u);
    EXPECT_EQ(wide->GetBits()[12 * 50], 0xFF00FF00u);
    EXPECT_EQ(wide->GetBits()[36 * 50 + 49], 0xFF00FF00u);
    EXPECT_EQ(wide->GetBits()[37 * 50], 0u);
    const auto drawn = std::static_pointer_cast<Sexy::MemoryImage>(control.make_item_icon("spinning", {50, 50}));
    EXPECT_EQ(drawn->GetBits()[25 * 50 + 25], 0xFFFFFFFFu);
    const auto placeholder = std::static_pointer_cast<Sexy::MemoryImage>(control.make_item_icon("missing_item", {50, 50}));
    int red = 0, dark = 0;
    for (int i = 0; i < 50 * 50; ++i) {
        // Counts pure red pixels, and opaque ones whose red is below half. The limits below are
        // low, so the test asks that both kinds are there and not for an exact drawing.
        red += placeholder->GetBits()[i] == 0xFFFF0000u;
        dark += (placeholder->GetBits()[i] >> 24) == 0xFF && (placeholder->GetBits()[i] & 0xFF0000u) < 0x800000u;
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(dark, 5);
    // A picture of no size and an icon of no size are not fitted by dividing.
    host_.scene_images["empty"] = std::make_shared<Sexy::MemoryImage>(0, 0);
    EXPECT_GT(control.make_item_icon("empty", {50, 50})->GetWidth(), 0);
    EXPECT_TRUE(control.make_item_icon("wide", {0, 50}));
}

TEST_F(Circles, AFlightIntoItsDiscDelaysTheClose) {
    auto& control = make();
    control.open();
    run(1.1f);
    auto cup = boost::make_shared<Thing>();
    host_.names[cup.get()] = "cup";
    std::vector<logic::BaseSceneObjectPtr> arrived;
    control.take_object(cup, [&](const logic::BaseSceneObjectPtr& o) { arrived.push_back(o); });
    EXPECT_EQ(control.flights(), 1);
    ASSERT_EQ(flights_.size(), 1u);
    const auto* flight = dynamic_cast<bv::TakeObjectRenderable*>(flights_[0].get());
    ASSERT_TRUE(flight);
    // The flight ends where the open ring draws the item's picture, and at that picture's size, so
    // nothing jumps on arrival.
    EXPECT_EQ(flight->target(), control.item_position("cup"));
    EXPECT_EQ(flight->target_size(), (Size{50, 50}));
    // The request is remembered while a flight is out: 0.2 s later the ring is still open.
    control.close();
    run(0.2f);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::open_state);
    // Ends after 200 steps, or 10 s of flight, so one that never lands fails the next check
    // instead of hanging the test.
    for (int i = 0; i < 200 && arrived.empty(); ++i) flights_[0]->update(0.05f);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], cup);
    EXPECT_EQ(control.flights(), 0);
    // No time passes in this update; it only lets the control see that the last flight has landed
    // and start the delayed close.
    control.on_update(0);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::closing);
    run(1.1f);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::closed);
    EXPECT_TRUE(control.items().empty());
    // Without a done callback a picture does not fly.
    control.take_object(cup, {});
    EXPECT_EQ(control.flights(), 0);
}

TEST_F(Circles, AFlightWithoutADoneCallbackEndsQuietly) {
    make().open();
    run(1.1f);
    auto key = boost::make_shared<Thing>();
    host_.names[key.get()] = "key";
    // Unlike take_object(), this call starts a flight without a done callback as well.
    control_->fly_to_item(key, solid(8, 8, 0xFF00FF00u), {10, 10}, {});
    ASSERT_EQ(flights_.size(), 1u);
    EXPECT_EQ(control_->flights(), 1);
    // Ending the flight has to test the callback before using it, as calling an empty function
    // object throws. The flight must also be taken off the control's count.
    EXPECT_NO_THROW(flights_[0]->remove());
    EXPECT_EQ(control_->flights(), 0);
}

TEST_F(Circles, AFlightEndingAfterTheRingIsGoneStillArrives) {
    make().open();
    run(1.1f);
    auto key = boost::make_shared<Thing>();
    host_.names[key.get()] = "key";
    int arrivals = 0;
    control_->take_object(key, [&](const logic::BaseSceneObjectPtr& o) { arrivals += o == key; });
    // A pointer of the test's own keeps the flight alive once the control is gone.
    const auto flight = flights_.at(0);
    control_.reset();
    // The fake would otherwise ask a destroyed control whether the circles are open.
    host_.control = nullptr;
    // The flight goes on without its ring, so it may not reach back into the control, yet its
    // object must arrive exactly once.
    for (int i = 0; i < 200 && !arrivals; ++i) flight->update(0.05f);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(Circles, ARingWithoutPlayTimeOpensAndClosesAtOnce) {
    host_.animation = ring_animation(0);
    ASSERT_EQ(host_.animation->play_time(), 0.0f);
    auto& control = make();
    control.open();
    // Even without play time the state changes in an update and not in open() itself. The progress
    // goes straight to 1, with no division by the zero time.
    control.on_update(0.01f);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::open_state);
    EXPECT_FLOAT_EQ(control.position_controller()->progress(), 1.0f);
    control.close();
    // Closing takes two updates, one to begin it and one to finish it.
    control.on_update(0.01f);
    control.on_update(0.01f);
    EXPECT_EQ(control.state(), bv::BaseCirclesControl::closed);
    EXPECT_FLOAT_EQ(control.position_controller()->progress(), 0.0f);
    // Without the animation the ring never opens.
    host_.animation = nullptr;
    auto& plain = make();
    plain.open();
    EXPECT_EQ(plain.state(), bv::BaseCirclesControl::closed);
    // The point where the first disc of an open ring would stand; a ring that never opened has no
    // item there.
    EXPECT_FALSE(plain.item_at({425, 320}));
}

} // namespace
