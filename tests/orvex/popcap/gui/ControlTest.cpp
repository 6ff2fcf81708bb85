/*
 * Checks Control's life cycle, visibility effects, movement, hit testing, event handlers and skin
 * alignment. Many tests compare the order of callbacks: LogControl and StepEffect append to one
 * shared journal, frame() and draw() make the widget manager call them, and take() empties the
 * journal between steps. Others read a control's state directly or call a fade effect's update
 * with a chosen time. The skin tests build a global skin from a temporary document and destroy it
 * afterwards.
 */
#include "orvex/popcap/AlphaFadeControlVisibilityChangeEffect.h"
#include "orvex/popcap/Control.h"
#include "orvex/popcap/Skin.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;

// Shared by all logging objects, so entries from parents, children and effects keep their relative
// order. SetUp clears it, since it outlives a single test.
std::vector<std::string> journal;

// Writes name and callback to the journal. Activation is logged before it is passed to
// Control::activate, so a parent's entry precedes those of the children it activates.
class LogControl : public Control {
public:
    explicit LogControl(std::string name) : name_(std::move(name)) {}
    void activate() override {
        journal.push_back(name_ + ":activate");
        Control::activate();
    }
    void on_update(float) override { journal.push_back(name_ + ":update"); }
    void on_draw(Sexy::Graphics*) override { journal.push_back(name_ + ":draw"); }
    void on_visibility_changed() override { journal.push_back(name_ + ":visibility"); }
    void on_position_changed() override { journal.push_back(name_ + ":moved"); }
    void on_dimensions_changed() override { journal.push_back(name_ + ":resized"); }
    void on_removed_from_parent() override { journal.push_back(name_ + ":removed"); }
    void correct_position(Point2<int>& p) override {
        // Replaces the proposed position with the current one, which cancels the move.
        if (snap_back) p = position();
    }
    bool snap_back = false;

private:
    std::string name_;
};

// An effect that runs for a number of updates.
class StepEffect : public ControlVisibilityChangeEffect {
public:
    void update(float) override {
        ++steps;
        journal.push_back("effect:update");
    }
    // The step count stays at length after a run, so without the test for showing or hiding an
    // idle effect would still report itself finished.
    bool is_finished() override { return (showing || hiding) && steps >= length; }
    void prepare(bool show) override {
        steps = 0;
        journal.push_back(show ? "effect:prepare show" : "effect:prepare hide");
    }
    void on_started() override { journal.push_back("effect:started"); }
    void draw(Sexy::Graphics*) override { journal.push_back("effect:draw"); }
    int steps = 0;
    int length = 2;
};

// The manager is a fixture member and outlives the controls local to a test body. A test that adds
// a widget therefore removes it again before its control is destroyed.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        manager.mFrameTimeMs = 10;
    }
    void frame() { manager.UpdateFrame(); }
    void draw() {
        Sexy::MemoryImage target(200, 200);
        Sexy::Graphics g(&target);
        manager.DrawWidgetsTo(&g);
    }
    std::vector<std::string> take() {
        // Swapping with an empty vector hands over the entries and clears the journal, so the next
        // comparison sees just what happened since.
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
    Sexy::WidgetManager manager;
};

using Log = std::vector<std::string>;

TEST_F(ControlTest, ActivationReachesEveryControlOnceParentsFirst) {
    LogControl root("root"), child("child"), grandchild("grandchild");
    root.add_child(&child);
    child.add_child(&grandchild);
    manager.AddWidget(root.widget());
    frame();
    frame();
    const Log log = take();
    // Only the first three entries are compared, as updates follow them. The count over both
    // frames shows that the second does not activate the child again.
    EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{"root:activate", "child:activate", "grandchild:activate"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "child:activate"), 1);
    root.deactivate_once();
    EXPECT_FALSE(child.is_active());
    manager.RemoveWidget(root.widget());
}

TEST_F(ControlTest, ShowAndHideThroughAnEffect) {
    LogControl c("c");
    auto effect = std::make_shared<StepEffect>();
    c.set_visibility_change_effect(effect);
    EXPECT_EQ(effect->control, &c);
    manager.AddWidget(c.widget());
    frame();
    // Drops the entries of activation and the first update.
    take();
    c.set_visible(false);
    EXPECT_EQ(take(), (Log{"effect:prepare hide", "effect:started", "c:visibility"}));
    // Hiding is delayed: the control stays visible until the effect has finished.
    EXPECT_TRUE(c.is_visible());
    // A second hide during the effect starts nothing but tells the control.
    c.set_visible(false);
    EXPECT_EQ(take(), (Log{"c:visibility"}));
    // A show while hiding: the widget is still visible, so nothing at all.
    c.set_visible(true);
    EXPECT_TRUE(take().empty());
    draw();
    EXPECT_EQ(take(), (Log{"effect:draw"}));
    frame();
    EXPECT_EQ(take(), (Log{"effect:update"}));
    // With length 2, the second update makes is_finished() true, and the control is hidden within
    // this same frame.
    frame();
    EXPECT_EQ(take(), (Log{"effect:update"})); // the finishing frame skips the control's update too
    EXPECT_FALSE(c.is_visible());
    EXPECT_FALSE(effect->showing || effect->hiding);
    c.set_visible(true);
    EXPECT_TRUE(c.is_visible());
    EXPECT_EQ(take(), (Log{"effect:prepare show", "effect:started", "c:visibility"}));
    manager.RemoveWidget(c.widget());
}

TEST_F(ControlTest, ARunningAncestorEffectDrawsInsteadOfTheChildren) {
    LogControl parent("parent"), child("child");
    parent.add_child(&child);
    parent.resize({50, 50});
    child.resize({10, 10});
    auto effect = std::make_shared<StepEffect>();
    // Long enough that the effect is still running at the draw. Neither parent:draw nor child:draw
    // may then appear.
    effect->length = 100;
    parent.set_visibility_change_effect(effect);
    manager.AddWidget(parent.widget());
    parent.set_visible(false);
    take();
    draw();
    EXPECT_EQ(take(), (Log{"effect:draw"}));
    manager.RemoveWidget(parent.widget());
}

TEST_F(ControlTest, ADisabledControlDrawsButIsNotUpdated) {
    LogControl c("c");
    c.resize({10, 10});
    manager.AddWidget(c.widget());
    c.disable();
    // Disabling comes before the first frame, so the log below shows that a disabled control is
    // still activated, while c:update is missing.
    take();
    frame();
    draw();
    EXPECT_EQ(take(), (Log{"c:activate", "c:draw"}));
    manager.RemoveWidget(c.widget());
}

TEST_F(ControlTest, MoveAndResizeGoThroughTheCorrections) {
    LogControl c("c");
    c.snap_back = true;
    c.move({5, 5});
    EXPECT_EQ(c.position(), Point2<int>(0, 0));
    c.snap_back = false;
    c.move({5, 5});
    EXPECT_EQ(c.position(), Point2<int>(5, 5));
    // A width of 0 is accepted. The negative width after it is refused as a whole: no callback,
    // and the size stays 0 x 10.
    c.resize({0, 10});
    take();
    c.resize({-5, 10});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(c.dimensions(), Dimensions2<int>(0, 10));
    EXPECT_EQ(journal.size(), 0u);
}

TEST_F(ControlTest, HitTestWithMaskAndEveryAncestor) {
    Control parent, child;
    parent.add_child(&child);
    parent.resize({20, 20});
    child.move({10, 10});
    child.resize({20, 20});
    manager.AddWidget(parent.widget());
    EXPECT_TRUE(child.inside({15, 15}));
    // The child covers 10 to 30 on both axes, so the point lies in its own rectangle, but the
    // parent ends at 20.
    EXPECT_FALSE(child.inside({25, 25})); // outside the parent
    auto mask = std::make_shared<Sexy::MemoryImage>(5, 5);
    mask->Fill(0x00FFFFFFu); // alpha 0 with colour bits: transparent
    // Row 1, column 1 of the mask. With the child at (10, 10), this is the point (11, 11), while
    // (16, 16) maps to (6, 6), outside the 5 x 5 mask though inside the child.
    mask->GetBits()[1 * 5 + 1] = 0x01000000u; // alpha 1: opaque
    mask->BitsChanged();
    child.set_input_mask_image(mask);
    EXPECT_FALSE(child.inside({10, 10}));
    EXPECT_TRUE(child.inside({11, 11}));
    EXPECT_FALSE(child.inside({16, 16})); // beyond the mask
    manager.RemoveWidget(parent.widget());
}

// A square animation of 10 x 10 pixels textured with one colour.
std::shared_ptr<a3d::AnimationRender> square(std::uint32_t texel) {
    auto texture = std::make_shared<Sexy::MemoryImage>(1, 1);
    texture->GetBits()[0] = texel;
    texture->BitsChanged();
    auto object = std::make_shared<a3d::Object>();
    object->kind = a3d::Object::static_mesh;
    object->material.diffuse_map.texture = texture;
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    // Each vertex starts with x, y, z, then the texture coordinates, which run from 0 to 1 across
    // the square. The indices form two triangles sharing the diagonal from vertex 0 to 2.
    object->mesh.vertices = {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 1, 0, 0}, {10, 10, 0, 1, 1, 0}, {0, 10, 0, 0, 1, 0}};
    object->mesh.indices = {0, 1, 2, 0, 2, 3};
    auto animation = std::make_shared<a3d::Animation>();
    animation->objects.push_back(object);
    auto render = std::make_shared<a3d::AnimationRender>();
    render->set_animation(animation);
    return render;
}

TEST_F(ControlTest, AnAnimationMaskHitsWhereItsPixelsAreOpaque) {
    Control c;
    c.resize({40, 40});
    manager.AddWidget(c.widget());
    c.set_input_mask_animation(square(0xFFFFFFFFu));
    EXPECT_TRUE(c.inside({5, 5}));
    EXPECT_FALSE(c.inside({15, 5})); // beyond the animation's box
    // Same shape and colour bits with alpha 0, so the miss shows that alpha decides, not colour.
    c.set_input_mask_animation(square(0x00FFFFFFu));
    EXPECT_FALSE(c.inside({5, 5}));
    manager.RemoveWidget(c.widget());
}

TEST_F(ControlTest, DeletingAParentLeavesItsChildrenAlive) {
    // Declared outside the block so that both children outlive the parent. Its destructor detaches
    // them in the order they were added, and the token reports its end.
    LogControl a("a"), b("b");
    orvex::VitalityToken token;
    {
        LogControl parent("parent");
        parent.add_child(&a);
        parent.add_child(&b);
        token = parent.token();
        EXPECT_TRUE(token.alive());
    }
    EXPECT_FALSE(token.alive());
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(take(), (Log{"a:removed", "b:removed"}));
    orvex::VitalityToken copy = token;
    EXPECT_FALSE(copy.alive());
}

TEST_F(ControlTest, HandlersReplaceTheVirtualFilterAndProcess) {
    Control c;
    const Input input;
    const SelectPressEvent press(&input);
    // With no handler installed, the control's own filter answers, here with false.
    EXPECT_FALSE(c.filter_event_or_handler(press));
    c.set_filter_handler([](const events::Event&, Control*) { return EventFilterResult(true); });
    Control* seen = nullptr;
    c.set_process_handler([&](const events::Event&, Control* who) {
        seen = who;
        return EventProcessResult(true);
    });
    EXPECT_TRUE(c.filter_event_or_handler(press));
    EXPECT_TRUE(c.process_event_or_handler(press));
    EXPECT_EQ(seen, &c);
}

TEST_F(ControlTest, AFadeOutFromAlphaPointThreeEndsAfterPointFifteenSeconds) {
    Control c;
    c.resize({8, 8});
    int hidden = 0;
    // Hidden before the effect is set, so this change is immediate and the later show is a real
    // change that runs through the effect.
    c.hide();
    auto fade = std::make_shared<AlphaFadeControlVisibilityChangeEffect>(0.5f, 0.5f, [&] { ++hidden; });
    c.set_visibility_change_effect(fade);
    c.set_visible(true); // effect path: show
    ASSERT_TRUE(fade->showing);
    // 0.15 s of a 0.5 s fade gives alpha 0.3.
    fade->update(0.15f);
    EXPECT_FLOAT_EQ(fade->alpha(), 0.3f);
    manager.AddWidget(c.widget());
    // The fade out starts from the current alpha, not from 1. Going from 0.3 to 0 takes 0.3 * 0.5
    // = 0.15 s, which is the single 150 ms frame below.
    c.set_visible(false);
    ASSERT_TRUE(fade->hiding);
    EXPECT_NE(fade->image(), nullptr);
    manager.mFrameTimeMs = 150;
    frame();
    EXPECT_FLOAT_EQ(fade->alpha(), 0.0f);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(c.is_visible());
    EXPECT_FALSE(fade->showing || fade->hiding);
    manager.RemoveWidget(c.widget());
}

TEST_F(ControlTest, AFadeInNeverExceedsOne) {
    Control c;
    c.hide();
    auto fade = std::make_shared<AlphaFadeControlVisibilityChangeEffect>(0.2f, 0.2f);
    c.set_visibility_change_effect(fade);
    c.set_visible(true);
    EXPECT_EQ(fade->image(), nullptr); // zero size: no snapshot
    fade->update(0.15f);
    EXPECT_FALSE(fade->is_finished());
    // The first step reaches 0.15 / 0.2 = 0.75. The second would give 1.5 and is held at 1.
    fade->update(0.15f);
    EXPECT_FLOAT_EQ(fade->alpha(), 1.0f);
    EXPECT_TRUE(fade->is_finished());
}

// Gives each test a skin read from its own temporary folder. The document path must be set before
// create_skin, and TearDown destroys the skin before deleting the folder.
class SkinPositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/popcap_control_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The temporary stream is closed at the end of this statement, so the document is complete
        // on disk before create_skin runs.
        std::ofstream(folder_ + "/skin.xml")
            << "<root><a align=\"center\" position=\"100; 10\"/><b align=\"Center\" position=\"100; 10\"/>"
               "<c align=\"right\" position=\"100; 10\"/><d position=\"100; 10\"/></root>";
        set_skin_document_path(folder_ + "/skin.xml");
        create_skin(nullptr);
    }
    void TearDown() override {
        destroy_skin();
        set_skin_document_path("");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(SkinPositionTest, AlignmentIsComparedExactly) {
    struct Case {
        const char* node;
        Point2<int> expected;
    } cases[] = {{"root/a", {80, 10}}, {"root/b", {100, 10}}, {"root/c", {60, 10}}, {"root/d", {0, 0}}};
    for (const Case& k : cases) {
        Control c;
        c.resize({40, 5});
        c.apply_skin_position(k.node);
        EXPECT_EQ(c.position(), k.expected) << k.node;
    }
}

} // namespace
