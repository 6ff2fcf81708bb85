// Close-ups: windows made from the content factory, bound to their level
// node, closed at the next update by their button, their fader or
// "hide_all_zoomed"; the factory's kinds and the keypad's success actions.
#include "GameTestSupport.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/ZoomContentControls.h"
#include "orvex/brisvale/ZoomObjectsManager.h"

#include "stream_test_support.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>

using namespace game_test;

namespace {

// Opens close-ups in a running session by dispatching "zoom_object" and checks the windows, their
// closing and their content. An object's content_type in this level picks the creator that the
// factory runs, and the finished window is kept in zoomed() under the object's node path. Close
// requests from the button, the fader or "hide_all_zoomed" gather in pending_close() and take
// effect at the next session update, so tests look both before and after one. The keypad and
// factory tests then work on the content itself.
std::string level() {
    return level_xml("hall", {},
                     "<note content_type=\"probe\" position=\"100; 50\" fader=\"true\"/>"
                     "<map content_type=\"probe\" allow_hint=\"true\"/>"
                     "<odd content_type=\"nothing_like_it\"/>"
                     "<computer content_type=\"print_password\"/>"
                     "<label content_type=\"static_text\"><text text_key=\"k\" font=\"caption\" color=\"255\"/></label>"
                     "<zoom><computer><enter_password><success actions=\"won\"><won/></success></enter_password>"
                     "</computer></zoom>");
}

// Starts in "hall" with a "probe" content kind added to the factory, and records the attach and
// cursor actions that opening a window sends.
class Zoom : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        start_step_game({"hall", "garden"}, {{"hall", level()}});
        factory_ = bv::find_game_object<bv::ZoomedContentFactory>(*game_);
        ASSERT_TRUE(factory_);
        // A plain control of known size, so that the window's width can be checked against 80.
        factory_->register_creator("probe", [](orvex::popcap::PopCapPropertyHolder&) {
            auto content = std::make_shared<orvex::popcap::Control>();
            content->resize({80, 40});
            return content;
        });
        registrations_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        // One handler serves both ids; the id decides which cast is valid, so a further id would
        // need its own branch.
        for (const logic::ActionId* id : {&logic::events::attach_control, &logic::events::set_cursor})
            registrations_->register_action(*id, [this](const logic::BaseAction& a) {
                if (a.id == logic::events::set_cursor)
                    seen_.push_back("cursor " + static_cast<const logic::SetCursorAction&>(a).cursor);
                else
                    attached_.push_back(static_cast<const logic::AttachControlAction&>(a).control);
            });
    }
    void TearDown() override {
        // The registrations point at the session's dispatcher, so they go before the base class
        // tears the session down.
        registrations_.reset();
        SessionFixture::TearDown();
    }
    // The cast is unchecked and relies on the current scene being a BrisvaleScene.
    bv::BrisvaleScene& hall() { return static_cast<bv::BrisvaleScene&>(*game_->current_scene()); }
    bv::ZoomObjectsManager& zoom() { return hall().zoom_objects_manager(); }
    // Builds the key under which zoomed() and pending_close() know an object, such as
    // "root/scenes/hall/objects/note".
    std::string path(const std::string& object) { return "root/scenes/hall/objects/" + object; }
    // Goes through the action dispatcher, as a level's own action would, instead of calling the
    // manager.
    void open(const std::string& object) { dispatch_custom(*session_, action("zoom_object", {{"object", object}})); }

    boost::shared_ptr<bv::ZoomedContentFactory> factory_;
    std::unique_ptr<logic::PacketActionRegistrator> registrations_;
    // Plain pointers for comparing identity and order; they don't keep a control alive after its
    // window closes.
    std::vector<orvex::popcap::Control*> attached_;
    std::vector<std::string> seen_;
};

TEST_F(Zoom, AWindowIsBuiltFromItsNodeWithAFaderBelowIt) {
    open("note");
    ASSERT_EQ(zoom().zoomed().size(), 1u);
    const auto& zoomed = *zoom().zoomed().at(path("note"));
    ASSERT_TRUE(zoomed.window && zoomed.close_button && zoomed.fader && zoomed.rect_holder);
    // The order matters: the fader is attached first and the window after it.
    EXPECT_EQ(attached_, (std::vector<orvex::popcap::Control*>{static_cast<orvex::popcap::Control*>(zoomed.fader.get()),
                                                                zoomed.window.get()}));
    EXPECT_EQ(seen_, (std::vector<std::string>{"cursor normal"}));
    EXPECT_EQ(zoomed.window->position(), (orvex::math::Point2<int>{100, 50}));
    EXPECT_GE(zoomed.window->dimensions().width, 80);
    // The position is relative to the window: x equal to its width and y 0 is the top right
    // corner, whatever the window's own place at 100, 50.
    EXPECT_EQ(zoomed.close_button->position(), (orvex::math::Point2<int>{zoomed.window->dimensions().width, 0}));
    EXPECT_EQ(zoomed.fader->dimensions(), orvex::popcap::application_dimensions());
    EXPECT_FALSE(zoomed.allow_hint);
}

TEST_F(Zoom, TheCloseButtonClosesAtTheNextUpdate) {
    open("note");
    zoom().zoomed().at(path("note"))->close_button->on_click();
    // The click only queues the request; the window stays until the update, which also empties the
    // queue.
    EXPECT_EQ(zoom().zoomed().size(), 1u);
    session_->update(0.02f);
    EXPECT_TRUE(zoom().zoomed().empty());
    EXPECT_TRUE(zoom().pending_close().empty());
}

TEST_F(Zoom, TheFaderSwallowsWhatNothingTookAndClosesOnAPress) {
    open("note");
    auto& fader = *zoom().zoomed().at(path("note"))->fader;
    orvex::popcap::Input input;
    const orvex::popcap::SelectReleaseEvent release(&input);
    EXPECT_TRUE(fader.filter_event(release));
    EXPECT_TRUE(fader.process_event(release));
    // The fader marks the release as its own, so it is swallowed, yet only a press asks for a
    // close.
    EXPECT_EQ(release.processing_control(), &fader);
    EXPECT_TRUE(zoom().pending_close().empty());
    // A press some control above took passes untouched.
    orvex::popcap::Control above;
    const orvex::popcap::SelectPressEvent taken(&input);
    // Stands for a control above the fader that has already handled the press.
    taken.set_processing_control(&above);
    EXPECT_FALSE(fader.process_event(taken));
    EXPECT_TRUE(zoom().pending_close().empty());
    const orvex::popcap::SelectPressEvent press(&input);
    EXPECT_TRUE(fader.process_event(press));
    EXPECT_EQ(zoom().pending_close(), (std::list<std::string>{path("note")}));
    EXPECT_EQ(zoom().zoomed().size(), 1u);
    session_->update(0.02f);
    EXPECT_TRUE(zoom().zoomed().empty());
}

TEST_F(Zoom, OpeningTwiceKeepsTheNewerAndHintsFollowEveryWindow) {
    open("map");
    EXPECT_TRUE(zoom().all_allow_hint());
    const auto* first = zoom().zoomed().at(path("map"))->window.get();
    open("map");
    ASSERT_EQ(zoom().zoomed().size(), 1u);
    // The second open replaces the window under the same path, so the count stays at one.
    EXPECT_NE(zoom().zoomed().at(path("map"))->window.get(), first);
    EXPECT_FALSE(zoom().zoomed().at(path("map"))->fader);
    open("note");
    // One window without allow_hint is enough: "note" lacks it, so the answer is false although
    // "map" has it.
    EXPECT_FALSE(zoom().all_allow_hint());
    zoom().request_close(path("note"));
    // A repeated request for the same path is harmless; the update closes "note" once and leaves
    // "map" open.
    zoom().request_close(path("note"));
    session_->update(0.02f);
    EXPECT_TRUE(zoom().all_allow_hint());
    dispatch_custom(*session_, action("hide_all_zoomed"));
    EXPECT_EQ(zoom().zoomed().size(), 1u);
    session_->update(0.02f);
    EXPECT_TRUE(zoom().zoomed().empty());
    // With no window open there is nothing to queue.
    dispatch_custom(*session_, action("hide_all_zoomed"));
    EXPECT_TRUE(zoom().pending_close().empty());
}

TEST_F(Zoom, UnknownKindsOpenNothingAndDetachClosesAll) {
    open("odd");
    open("computer"); // no password holder in the scene
    EXPECT_TRUE(zoom().zoomed().empty());
    // A failed open leaves no trace: no window, no attached control and no cursor change.
    EXPECT_TRUE(attached_.empty());
    EXPECT_TRUE(seen_.empty());
    open("note");
    open("map");
    // Unlike a close request, clear() empties the list at once, without an update.
    zoom().clear();
    EXPECT_TRUE(zoom().zoomed().empty());
}

TEST_F(Zoom, TheKeypadTakesTheFirstHoldersCodeAndRunsTheSuccessActions) {
    hall().add_object(boost::make_shared<bv::PasswordHolderSceneObject>("40213"));
    // A second holder, added later, whose code must not be the one used.
    hall().add_object(boost::make_shared<bv::PasswordHolderSceneObject>("99999"));
    open("computer");
    // Drops what opening recorded, so custom() below holds only what the keypad sends.
    recorder_->clear();
    ASSERT_EQ(zoom().zoomed().size(), 1u);
    auto keypad = std::dynamic_pointer_cast<bv::EnterQuestPasswordControl>(
        zoom().zoomed().at(path("computer"))->window->content());
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->code(), "40213");
    // The keypad's settings come from the level's zoom node, not from the object's own node.
    EXPECT_EQ(keypad->path(), path("zoom/computer/enter_password"));
    const auto type = [&keypad](const std::string& digits) {
        for (char c : digits) keypad->append_digit(c - '0');
        keypad->submit();
    };
    // The second holder's code is refused, and the success actions don't run.
    type("99999");
    EXPECT_TRUE(keypad->incorrect());
    EXPECT_TRUE(recorder_->custom().empty());
    keypad->dismiss_incorrect();
    // Dismissing the message also clears the typed digits, so the next code starts from nothing.
    EXPECT_TRUE(keypad->typed().empty());
    type("40213");
    ASSERT_EQ(recorder_->custom().size(), 1u);
    // Compares only the start of the recorded text, which may carry more after the action's name.
    EXPECT_EQ(recorder_->custom().front().rfind("won", 0), 0u);
}

TEST_F(Zoom, CreatorsAreReplacedAndAReadFactoryHasTheThreeKinds) {
    const auto label = std::dynamic_pointer_cast<bv::ImageWithTextControl>(factory_->create("static_text", path("label")));
    ASSERT_TRUE(label);
    int made = 0;
    // Registering a kind that exists replaces its creator; the count of one below shows that the
    // new one ran.
    factory_->register_creator("static_text", [&made](orvex::popcap::PopCapPropertyHolder& holder) {
        ++made;
        EXPECT_EQ(holder.properties_name(), "root/scenes/hall/objects/x");
        EXPECT_EQ(holder.property_manager_id(), "hall");
        return std::shared_ptr<orvex::popcap::Control>();
    });
    // The new creator returns null, and create() passes that on.
    EXPECT_FALSE(factory_->create("static_text", "root/scenes/hall/objects/x"));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(factory_->create("unknown", "root/scenes/hall/objects/x"));
    // The level has no node "x", yet the image control is still made, with a size of 0 by 0.
    const auto image = factory_->create("static_image", "root/scenes/hall/objects/x");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->dimensions(), (orvex::math::Dimensions2<int>{0, 0}));

    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { factory_->write(os); });
    // Four bytes beyond an empty stream: creators are code and are not saved.
    EXPECT_EQ(bytes.size(), orvex::test::write_stream([](orvex::io::OStream&) {}).size() + 4);
    orvex::test::OpenedInput in(bytes);
    bv::ZoomedContentFactory read;
    read.read(in.is);
    EXPECT_FALSE(in.is.fail());
    std::vector<std::string> kinds;
    for (const auto& [kind, creator] : read.creators()) kinds.push_back(kind);
    // The factory just read has its three built-in kinds, and "probe", registered on the other
    // one, is absent.
    EXPECT_EQ(kinds, (std::vector<std::string>{"print_password", "static_image", "static_text"}));
}

} // namespace
