// The designer's scene commands that ask first: re-reading placements from
// the layer file writes only the keys an entry has.
#include "SceneTestSupport.h"

#include "orvex/brisvale/SceneActionBranches.h"

#include <appkit/AppKit.h>
#include <m/error_report.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/properties/Properties.h>
#include <win/user.h>

using namespace scene_test;

namespace {

class DesignCommands : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        boxes_.mEcho = false;
    }
    std::string value(const TestObject& object, const std::string& name) {
        const auto* set = object.property_holder()->properties();
        const auto* property = set ? set->property(name) : nullptr;
        return property ? property->value() : "<none>";
    }
    appkit::ScriptedMessageBox boxes_;
};

TEST_F(DesignCommands, RereadWritesOnlyTheKeysAnEntryHas) {
    make_world("<objects><door position=\"1; 2\" dimensions=\"7; 8\" deep_level=\"5\" alpha=\"0.5\"/>"
               "<lamp position=\"3; 3\" alpha=\"0.25\"/><chair position=\"9; 9\"/></objects>");
    const std::string folder = orvex::popcap_game::scene_data_folder("hall");
    write_file(folder + "/layer_positions.xml",
               "<root><door position=\"30; 40\"/><door_shadow position=\"33; 44\"/>"
               "<lamp dimensions=\"20;10\" deep_level=\"7\" alpha=\"0.333\"/></root>");
    auto door = add("door", 5);
    auto lamp = add("lamp", 1);
    auto chair = add("chair", 2);
    game_->update(0.01f);
    ASSERT_EQ(value(*door, "position"), "1; 2");
    const logic::BaseAction reread(logic::events::reread_layer_positions);

    boxes_.Answer(IDNO);
    bv::scene_actions::reread_layer_positions(*scene_, reread);
    ASSERT_EQ(boxes_.mCalls.size(), 1u);
    EXPECT_EQ(boxes_.mCalls[0].caption, "Confirm reread layer_positions.xml");
    EXPECT_EQ(boxes_.mCalls[0].text, "Перечитать параметры объектов из layer_positions.xml?");
    EXPECT_EQ(boxes_.mCalls[0].buttons, win::windows_box_buttons(MB_YESNO));
    EXPECT_EQ(value(*door, "position"), "1; 2");

    boxes_.Answer(IDYES);
    bv::scene_actions::reread_layer_positions(*scene_, reread);
    EXPECT_EQ(value(*door, "position"), "30; 40");
    EXPECT_EQ(door->position(), (Point{30, 40}));
    EXPECT_EQ(value(*door, "dimensions"), "7; 8");
    EXPECT_EQ(value(*door, "deep_level"), "5");
    EXPECT_EQ(value(*door, "alpha"), "0.5");
    EXPECT_EQ(value(*door, "shadow_offset"), "3; 4");
    EXPECT_EQ(value(*lamp, "position"), "3; 3");
    EXPECT_EQ(value(*lamp, "dimensions"), "20; 10");
    EXPECT_EQ(value(*lamp, "deep_level"), "7");
    EXPECT_EQ(value(*lamp, "alpha"), "0.33");
    EXPECT_EQ(lamp->deep_level(), 7);
    EXPECT_EQ(value(*lamp, "shadow_offset"), "<none>");
    EXPECT_EQ(value(*chair, "position"), "9; 9");
}

TEST_F(DesignCommands, TheSystemCursorShowsWhileTheBoxIsUp) {
    appkit::FakeApp app;
    make_world();
    bool custom_during_box = true;
    const auto previous = orvex::set_message_box_function([&](const std::string&, const std::string&, int) {
        custom_during_box = app.mCustomCursorsEnabled;
        return IDYES;
    });
    for (bool enabled : {true, false}) {
        app.EnableCustomCursors(enabled);
        custom_during_box = true;
        bv::scene_actions::reread_layer_positions(*scene_, logic::BaseAction(logic::events::reread_layer_positions));
        EXPECT_FALSE(custom_during_box);
        EXPECT_EQ(app.mCustomCursorsEnabled, enabled);
    }
    orvex::set_message_box_function(previous);
}

} // namespace
