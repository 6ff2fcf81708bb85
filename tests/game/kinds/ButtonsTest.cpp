// Scene buttons: the picture of each sub-state, the press announced only on
// a release inside after a press on the button, and the action list run.
#include "KindsTestSupport.h"

#include "orvex/brisvale/ButtonSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TaskEvents.h"

namespace {

using namespace kinds_test;

// Announcements and the marks of the action list go into one log_, so a test sees their order as
// well as their number.
class Buttons : public KindsFixture {
protected:
    // The plain picture is always written; with_states decides whether the active and selected
    // ones exist, and so whether the button has anything to switch to.
    void open(bool with_states) {
        write_png("data/objects/hall/lever.png", 10, 10, 0xFF000001);
        if (with_states) {
            write_png("data/objects/hall/buttons/lever_active.png", 10, 10, 0xFF000002);
            write_png("data/objects/hall/buttons/lever_selected.png", 10, 10, 0xFF000003);
        }
        // At 10; 10 with a 10 by 10 picture the button covers 10 to 19 on both axes: the tests'
        // {15, 15} is inside and {50, 50} outside.
        write_file("data/objects/hall/layer_positions.xml",
                   "<root><lever object_type=\"button\" position=\"10; 10\"/></root>");
        open_hall("<lever><button><actions actions=\"set_mark\"><set_mark name=\"pulled\"/></actions></button></lever>");
        lever_ = find<bv::ButtonSceneObject>("lever");
        ASSERT_TRUE(lever_);
        // Registered after the scene is open, so nothing sent while it was being built gets into
        // the log.
        recorder_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        recorder_->register_action(logic::events::game_button_open, [this](const logic::BaseAction& a) {
            // The cast is unchecked and relies on this event carrying an ItemNameAction.
            log_.push_back("open " + static_cast<const bv::ItemNameAction&>(a).name);
        });
        recorder_->register_action(logic::events::custom_action, [this](const logic::BaseAction& a) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string name;
            if (p.name() == "set_mark" && p.get_param("name", name)) log_.push_back("mark " + name);
        });
    }
    // The shown picture's colour: 1 plain, 2 active, 3 selected.
    int shown() const {
        const auto* picture = dynamic_cast<const bv::SceneObjectRenderable*>(lever_->renderable().get());
        // 0 is none of the three picture numbers, so a missing picture cannot pass for a state.
        if (!picture || !picture->image()) return 0;
        // The first pixel is enough because each picture has one colour: 0xFF000003 & 0xFF gives
        // 3, the selected one.
        return int(static_cast<Sexy::MemoryImage*>(picture->image().get())->GetBits()[0] & 0xFF);
    }
    boost::shared_ptr<bv::ButtonSceneObject> lever_;
    logic::PacketActionRegistratorPtr recorder_;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(Buttons, APressAndAReleaseInsideAnnounceAndRunTheActions) {
    open(true);
    const Point in{15, 15}, out{50, 50};
    struct Step {
        const char* what;
        std::function<void()> act;
        int picture;
        Log log;
    };
    // The steps share one button and each starts where the last one ended, so their order matters.
    // Leaving keeps the press, and coming back shows 3; a release outside ends it without a word,
    // and the next hover shows 2.
    const std::vector<Step> steps = {
        {"hover", [&] { lever_->on_over(); }, 2, {}},
        {"press", [&] { lever_->on_lb_down(in); }, 3, {}},
        {"release inside", [&] { lever_->on_lb_up(in); }, 2, {"open lever", "mark pulled"}},
        {"release without a press", [&] { lever_->on_lb_up(in); }, 2, {}},
        {"press, leave", [&] { lever_->on_lb_down(in); lever_->on_leave(); }, 1, {}},
        {"come back", [&] { lever_->on_over(); }, 3, {}},
        {"release inside", [&] { lever_->on_lb_up(in); }, 2, {"open lever", "mark pulled"}},
        {"press, drag out, release", [&] { lever_->on_lb_down(in); lever_->on_leave(); lever_->on_lb_up(out); }, 1, {}},
        {"a release is never pressed", [&] { lever_->on_over(); }, 2, {}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so an expected log holds only what that step caused.
        log_.clear();
        step.act();
        EXPECT_EQ(shown(), step.picture) << step.what;
        EXPECT_EQ(log_, step.log) << step.what;
    }
    EXPECT_FALSE(lever_->is_pressed());
}

TEST_F(Buttons, WithoutButtonPicturesThePlainPictureStays) {
    open(false);
    lever_->on_over();
    EXPECT_EQ(shown(), 1);
    lever_->on_lb_down({15, 15});
    EXPECT_EQ(shown(), 1);
    lever_->on_lb_up({15, 15});
    EXPECT_EQ(shown(), 1);
    // The press is tracked apart from the pictures: the announcement and the action come through,
    // in that order, although the picture never changed.
    EXPECT_EQ(log_, (Log{"open lever", "mark pulled"}));
}

TEST_F(Buttons, TheRecordIsTheMaterialRecordAndAPressIsNotSaved) {
    open(false);
    // Pressed before saving, so that a press written into the record would turn up in the copy.
    lever_->on_lb_down({15, 15});
    const std::string bytes = saved_bytes(*lever_);
    bv::ButtonSceneObject copy;
    // No bytes left means that the reader takes exactly as much as the writer put out.
    ASSERT_EQ(bytes_left_after_read(copy, bytes), 0u);
    EXPECT_FALSE(copy.is_pressed());
    // Saving the copy again gives the same bytes, so reading dropped or altered nothing that the
    // record holds.
    EXPECT_EQ(saved_bytes(copy), bytes);
}

} // namespace
