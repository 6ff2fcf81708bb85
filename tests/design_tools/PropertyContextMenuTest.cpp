// The main menu screen's entries of the property window's context menu:
// which sets get which entry, adding a common object to the inventory, an
// empty picture object whose name must be one plain file name, the input
// mask editor's request and the report of an action's conditions.
#include "SceneTestSupport.h"
#include "libraries/LibraryScripts.h"

#include "orvex/brisvale/CreateInputMaskControl.h"
#include "orvex/brisvale/MfcExtentions.h"
#include "orvex/brisvale/SceneDesignAids.h"

#include "../kit/DeveloperLibraryHook.h"

#include <appkit/AppKit.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <sexy/ImageLib.h>
#include <win/user.h>

#include <deque>
#include <optional>

using namespace scene_test;

namespace {

using Entries = std::vector<std::string>;

// Paths in the property tree, not on disk; fill and run take them as the chosen set.
const std::string objects = "root/scenes/hall/objects";
const std::string common_objects = "root/scenes/common_scene/objects";
const std::string actions = "root/scenes/hall/test_actions";

// Answers the text prompt from a script: each step gives the text typed
// (or none: cancel); the texts the prompt showed are kept.
class ScriptedPrompt {
public:
    void type(const std::string& text) { steps_.push_back(text); }
    void cancel() { steps_.push_back(std::nullopt); }
    // The returned function keeps a pointer to this object, so the script must outlive every
    // prompt made from it. It records the text it is handed before replacing it: the suggestion on
    // the first question, the refused name on a repeated one.
    bv::DesignTextPrompt prompt() {
        return [this](std::string& text) {
            shown.push_back(text);
            // An exhausted script answers as a cancel, so code that keeps asking comes to an end.
            // A cancel step is not taken off the queue and therefore answers every later question
            // as well.
            if (steps_.empty() || !steps_.front()) return false;
            text = *steps_.front();
            steps_.pop_front();
            return true;
        };
    }
    std::vector<std::string> shown;

private:
    std::deque<std::optional<std::string>> steps_;
};

// A hall scene with one visible and one hidden object and three action nodes, plus recorders for
// what the commands do: message boxes, scene restarts and requests for the mask editor. The tests
// compare these records instead of looking into the menu code.
class ContextMenu : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        boxes_.mEcho = false;
        // The conditions true and false give the report one line of each kind, and show_object has
        // no conditions at all. The node stray is left out of the actions attribute on purpose: it
        // looks like an action but is not listed as one.
        make_world("<objects><door/><hidden/></objects>"
                   "<test_actions actions=\"play_sound_1; show_object\">"
                   "<play_sound_1 action_delay=\"0\"><conditions conditions=\"true; false\"/></play_sound_1>"
                   "<show_object action_delay=\"0\"/><stray action_delay=\"0\"/></test_actions>");
        door_ = add("door", 5);
        add("hidden", 6)->hide();
        game_->update(0.01f);
        // Registered after the update above, so restarts_ and masks_ hold only what is dispatched
        // from here on.
        registrations_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        registrations_->register_action(logic::events::restart_current_scene,
                                        [this](const logic::BaseAction&) { ++restarts_; });
        registrations_->register_action(logic::events::create_input_mask, [this](const logic::BaseAction& a) {
            // The cast relies on the event id: an action sent as create_input_mask has to be a
            // CreateInputMaskAction. A copy is stored because the reference is only good for the
            // length of the call.
            masks_.push_back(static_cast<const bv::CreateInputMaskAction&>(a));
        });
    }
    void TearDown() override {
        // The handlers write into this fixture and were registered with the session's dispatcher,
        // so they go before the base class takes its world down.
        registrations_.reset();
        SceneFixture::TearDown();
    }
    // Without with_scene the menu gets a null scene, the case of a property window open while no
    // scene runs.
    Entries fill(const std::string& path, bool with_scene = true) {
        Entries entries;
        bv::fill_property_context_menu(path, entries, with_scene ? scene_.get() : nullptr);
        return entries;
    }
    // Runs a command by its entry text without asking fill first, so a test can send an entry to a
    // set that would not offer it. Leaving prompt out passes an empty one.
    void run(const std::string& entry, const std::string& path, const bv::DesignTextPrompt& prompt = {}) {
        bv::run_property_context_menu_command(entry, path, scene_.get(), prompt);
    }
    std::string picture(const std::string& name) const {
        return orvex::popcap_game::scene_data_folder("hall") + "/" + name + ".png";
    }
    // Caption and text are joined, so one comparison checks the number, order and wording of the
    // boxes.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& call : boxes_.mCalls) out.push_back(call.caption + ": " + call.text);
        return out;
    }

    appkit::ScriptedMessageBox boxes_;
    boost::shared_ptr<TestObject> door_;
    std::unique_ptr<logic::PacketActionRegistrator> registrations_;
    int restarts_ = 0;
    std::vector<bv::CreateInputMaskAction> masks_;
};

TEST(DirectChildName, IsTheOneComponentAfterThePrefixAndASeparator) {
    struct Row {
        const char* path;
        bool found;
        const char* name;
    };
    // Below a/b, the path a/b/c gives c. a/bc shares the letters but has no separator after the
    // prefix, a/b/ has an empty last component, and a/b/c/d lies one level too deep.
    for (const Row& row : std::vector<Row>{{"a/b/c", true, "c"},
                                           {"a/b/c/d", false, ""},
                                           {"a/b", false, ""},
                                           {"a/b/", false, ""},
                                           {"a/bc", false, ""},
                                           {"x/b/c", false, ""}}) {
        std::string name = "untouched";
        EXPECT_EQ(bv::direct_child_name(row.path, "a/b", name), row.found) << row.path;
        // On failure the output argument must keep its old value, hence the marker text.
        EXPECT_EQ(name, row.found ? row.name : "untouched") << row.path;
    }
}

// Only the inventory entry is offered without a scene. The mask entry also needs an object that
// exists and is visible, so hidden and nobody get none, and sets one level deeper get nothing.
TEST_F(ContextMenu, EachSetGetsTheEntriesOfItsPlace) {
    struct Row {
        std::string path;
        bool with_scene;
        Entries entries;
    };
    for (const Row& row : std::vector<Row>{
             {common_objects + "/key", true, {"Add to inventory"}},
             {common_objects + "/key", false, {"Add to inventory"}},
             {common_objects + "/key/part", true, {}},
             {objects, true, {"Add empty object"}},
             {objects, false, {}},
             {objects + "/door", true, {"Create input mask"}},
             {objects + "/hidden", true, {}},
             {objects + "/nobody", true, {}},
             {objects + "/door/deeper", true, {}},
             {actions + "/play_sound_1", true, {"Test action"}},
             {actions + "/play_sound_1", false, {}},
             {actions, true, {}},
         }) {
        EXPECT_EQ(fill(row.path, row.with_scene), row.entries) << row.path << " " << row.with_scene;
    }
}

TEST_F(ContextMenu, SetsAreFoundInTheFirstManagerByIdThatHasThem) {
    // zeta is registered first, so finding alpha for the shared set shows that the order of ids
    // decides, not the order of registration. Each file also has a set of its own, which makes the
    // search go on past alpha.
    for (const char* id : {"zeta", "alpha"}) {
        write_file(std::string("xml/") + id + ".xml",
                   std::string("<root><shared owner=\"") + id + "\"/><only_" + id + " x=\"1\"/></root>");
        selecter_->register_property_manager(id, std::string("xml/") + id + ".xml");
    }
    std::string id;
    const orvex::properties::Properties* set = bv::find_properties_in_managers("root/shared", id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(id, "alpha");
    EXPECT_EQ(set->property("owner")->value(), "alpha");
    ASSERT_NE(bv::find_properties_in_managers("root/only_zeta", id), nullptr);
    EXPECT_EQ(id, "zeta");
    // A failed search returns null and leaves the id as it was.
    id = "kept";
    EXPECT_EQ(bv::find_properties_in_managers("root/nowhere", id), nullptr);
    EXPECT_EQ(id, "kept");
    orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    EXPECT_EQ(bv::find_properties_in_managers("root/shared", id), nullptr);
    // The instance is shared state, so the fixture's selecter is put back after the check without
    // one.
    orvex::popcap::PropertyManagerSelecter::set_instance(selecter_);
}

// Three runs leave one record: the command checks the path itself and ignores a part of an object
// and an object of another scene.
TEST_F(ContextMenu, AddToInventoryRunsTheGlobalInventoryAction) {
    run("Add to inventory", common_objects + "/key");
    run("Add to inventory", common_objects + "/key/part");
    run("Add to inventory", objects + "/door");
    EXPECT_EQ(recorder_->only("custom"), (std::vector<std::string>{"custom add_global_inventory_item name=key"}));
}

TEST_F(ContextMenu, CreateInputMaskAsksForTheEditorOfAVisibleObject) {
    run("Create input mask", objects + "/hidden");
    run("Create input mask", objects + "/door/deeper");
    EXPECT_TRUE(masks_.empty());
    run("Create input mask", objects + "/door");
    ASSERT_EQ(masks_.size(), 1u);
    EXPECT_EQ(masks_[0].target, door_);
    EXPECT_EQ(masks_[0].resources, resources_);
}

// The first scene object is replaced by a new one of the same type, so resources_ no longer stands
// at the front after the command.
TEST_F(ContextMenu, AnEmptyObjectIsATransparentPixelAndTheSceneRestarts) {
    ScriptedPrompt prompt;
    prompt.type("empty");
    run("Add empty object", objects, prompt.prompt());
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"empty"}));
    ImageLib::ImagePtr image = ImageLib::GetPNGImage(picture("empty"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 1);
    EXPECT_EQ(image->mHeight, 1);
    // The top byte of a pixel is its alpha; zero means fully transparent.
    EXPECT_EQ(image->mBits[0] >> 24, 0u);
    EXPECT_EQ(restarts_, 1);
    EXPECT_NE(scene_->objects().front(), resources_);
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::SceneResourcesObject>(scene_->objects().front()));
    EXPECT_TRUE(boxes_.mCalls.empty());
}

TEST_F(ContextMenu, ATakenNameIsSaidAndAskedAgain) {
    // The taken picture is 4 pixels wide, while an empty object is 1 x 1, so the width read back
    // below tells whether it was overwritten.
    write_png(picture("door"), 4, 4);
    ScriptedPrompt prompt;
    prompt.type("door");
    prompt.type("lamp");
    EXPECT_TRUE(bv::add_empty_object(*scene_, prompt.prompt()));
    // The second question starts from the refused name, not from the first suggestion.
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"empty", "door"}));
    ASSERT_EQ(boxes_.mCalls.size(), 1u);
    EXPECT_EQ(box_texts()[0], "Error: Такой объект уже существует");
    EXPECT_EQ(boxes_.mCalls[0].buttons, win::windows_box_buttons(MB_OK | MB_ICONERROR));
    auto door = ImageLib::GetPNGImage(picture("door"));
    ASSERT_TRUE(door);
    EXPECT_EQ(door->mWidth, 4) << "the taken picture is kept";
    EXPECT_TRUE(fs::exists(picture("lamp")));
    EXPECT_EQ(restarts_, 1);
}

// A name that would leave the scene's folder or is no file name at all is
// refused before anything is written; the designer may then cancel.
TEST_F(ContextMenu, OnlyAPlainNameBecomesAFile) {
    // Separators, a parent folder, a drive prefix, control characters, an empty name and one of
    // 256 bytes. With the 255 accepted below, the last one fixes the length limit.
    for (const std::string& name :
         {std::string("a/b"), std::string(".."), std::string("../x"), std::string("C:x"), std::string("a\\b"),
          std::string("a\tb"), std::string("a\x7F"), std::string("a\xC2\x85"), std::string(""), std::string(256, 'n')}) {
        boxes_.mCalls.clear();
        ScriptedPrompt prompt;
        prompt.type(name);
        prompt.cancel();
        EXPECT_FALSE(bv::add_empty_object(*scene_, prompt.prompt())) << name;
        // One question for the bad name and one for the cancel: a refusal asks again instead of
        // ending the command.
        EXPECT_EQ(prompt.shown.size(), 2u) << name;
        EXPECT_EQ(box_texts(), (std::vector<std::string>{"Error: Invalid object name"})) << name;
    }
    // Not even the folder may appear, so the name has to be checked before the folder is made.
    EXPECT_FALSE(fs::exists(orvex::popcap_game::scene_data_folder("hall")));
    EXPECT_FALSE(fs::exists("x.png"));
    EXPECT_EQ(restarts_, 0);
    EXPECT_TRUE(bv::is_plain_object_name(std::string(255, 'n')));
    EXPECT_TRUE(bv::is_plain_object_name("a.b c"));
    // C1 controls (U+0080 to U+009F) are refused, other letters taken.
    EXPECT_TRUE(bv::is_plain_object_name("Ключ\xC2\xA0x"));
}

TEST_F(ContextMenu, CancelOrNoDialogLibraryAddsNothing) {
    ScriptedPrompt prompt;
    prompt.cancel();
    run("Add empty object", objects, prompt.prompt());
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"empty"}));
    // With an empty prompt there is nobody to ask: the command ends quietly, without falling back
    // to the suggested name.
    run("Add empty object", objects);
    EXPECT_FALSE(fs::exists(orvex::popcap_game::scene_data_folder("hall")));
    EXPECT_EQ(restarts_, 0);
    EXPECT_TRUE(boxes_.mCalls.empty());
}

// The menu's own prompt is the dialog library's text dialog, there only in
// design mode with the library.
TEST_F(ContextMenu, TheNameIsAskedWithTheDialogLibrarysTextDialog) {
    namespace cv = orvex::popcap::config_values;
    devlib_test::Hook hook;
    devlib_test::DialogScript dialogs;
    hook.script("mfc_extentions", &dialogs, &dialogs.log);
    EXPECT_FALSE(bv::design_text_prompt()) << "outside design mode";
    // The shared instance is dropped around each change of the mode, so that one set up under the
    // old mode is not used under the new one.
    bv::MfcExtentions::release_instance();
    orvex::popcap::app_config().set(cv::debug_design_mode.path(), true);
    cv::debug_design_mode.load();
    const bv::DesignTextPrompt prompt = bv::design_text_prompt();
    ASSERT_TRUE(prompt);
    // The first answer meets the door picture written below, so the dialog has to open twice.
    dialogs.texts = {{true, "door"}, {true, "lamp"}};
    write_png(picture("door"), 2, 2);
    run("Add empty object", objects, prompt);
    // Only the last two entries are compared, whatever the library logged before them.
    EXPECT_EQ(std::vector<std::string>(dialogs.log.end() - 2, dialogs.log.end()),
              (std::vector<std::string>{"enter_text empty", "enter_text door"}));
    EXPECT_TRUE(fs::exists(picture("lamp")));
    // Design mode and the instance are shared by the whole process, so both are put back for the
    // tests that follow.
    bv::MfcExtentions::release_instance();
    orvex::popcap::app_config().set(cv::debug_design_mode.path(), false);
    cv::debug_design_mode.load();
}

// Each condition is judged by itself and gets its own line, so the designer sees that false is the
// one holding play_sound_1 back. An action without conditions is active.
TEST_F(ContextMenu, TestActionSaysActiveOrWhichConditionsHoldAlone) {
    run("Test action", actions + "/show_object");
    run("Test action", actions + "/play_sound_1");
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"Test action: Active",
                                                     "Test action: Not Active:\n\ntrue: +\nfalse: -"}));
    EXPECT_EQ(boxes_.mCalls[0].buttons, win::windows_box_buttons(MB_OK | MB_ICONINFORMATION));
}

TEST_F(ContextMenu, TestActionShowsNothingWithoutAnActionNode) {
    write_file("xml/flat.xml", "<flat action_delay=\"0\"/>");
    selecter_->register_property_manager("flat", "xml/flat.xml");
    std::string id;
    // Makes sure the set is found, so that the silence below is not just a failed search.
    ASSERT_NE(bv::find_properties_in_managers("flat", id), nullptr);
    // In turn: a root set with no parent to list it, an object, a node missing from the actions
    // list, and a path that leads nowhere.
    for (const std::string& path : {std::string("flat"), objects + "/door", actions + "/stray", actions + "/gone"})
        bv::test_action_conditions(path, *scene_);
    EXPECT_TRUE(boxes_.mCalls.empty());
}

} // namespace
