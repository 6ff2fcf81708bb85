// The scene's hint, dialog, script and trigger actions: the hint policies
// against the dialog shown, random hints only while none shows, dialogs by
// folder, kept scripts put back before new ones are made, triggers by name.
#include "SceneTestSupport.h"

#include "orvex/brisvale/SceneActionBranches.h"
#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/InputMaskRenderables.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/ScriptSceneObject.h"

#include <sexy/Graphics.h>

using namespace scene_test;
using Params = std::map<std::string, std::string>;

namespace {

// The dialog, script and trigger tests send their actions in through run() and read the outcome
// back from the dialog queue or from the scene's object list with the helpers below.
class Branches : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
    }
    void run(const std::string& type, const Params& params = {}) { dispatch(action(type, params)); }
    orvex::popcap_game::gui::DialogManager& dialogs() { return scene_->dialog_manager(); }
    // Shows the dialog at that path, past its skip delay.
    void show(const std::string& path) {
        // Clearing first leaves the pushed dialog next in line. The short update turns it into the
        // current control, and the 0.6 one runs its skip delay down to 0, so that a policy that
        // skips can finish it. The helper must return void, as gtest's fatal assertions need.
        dialogs().clear();
        dialogs().push_dialog(path, "hall");
        game_->update(0.01f);
        ASSERT_TRUE(dialogs().current_control());
        game_->update(0.6f);
        ASSERT_EQ(dialogs().current_control()->skip_delay(), 0);
    }
    // Holds the waiting dialogs in queue order. The dialog on show is not among them, so an empty
    // result does not mean that nothing is shown.
    std::vector<std::string> queued() {
        std::vector<std::string> paths;
        for (const auto& d : dialogs().queue()) paths.push_back(d.name);
        return paths;
    }
    // Matches on type as well as name, and counts duplicates, which a lookup that returns one
    // object would hide.
    template <class T>
    int count(const std::string& name) {
        int n = 0;
        for (const auto& o : scene_->objects())
            if (auto typed = boost::dynamic_pointer_cast<T>(o); typed && typed->name() == name) ++n;
        return n;
    }
};

TEST_F(Branches, HintPoliciesFollowTheDialogShown) {
    const std::string hint = bv::scene_actions::hint_dialog_path();
    EXPECT_EQ(hint, "root/scenes/common_scene/dialogs/text_hint_dialog");
    const std::string other = "root/scenes/hall/dialogs/hello";
    struct Row {
        const char* policy;
        std::string shown; // empty: no dialog
        // queued says whether the hint waits after the action, skipped whether the dialog on show
        // was finished by it. skipped is not checked in rows without a dialog.
        bool queued, skipped;
    };
    // With a dialog on show, ignore drops the hint, push_back queues it behind, and skip_current
    // finishes the dialog and queues the hint. skip_current_if_same does both only over another
    // hint and otherwise drops the new one. An unknown policy such as banana acts like ignore.
    const std::vector<Row> rows{
        {"ignore", "", true, false},
        {"skip_current_if_same", hint, true, true},
        {"skip_current_if_same", other, false, false},
        {"skip_current", other, true, true},
        {"push_back", other, true, false},
        {"ignore", other, false, false},
        {"banana", other, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.policy) + " over " + row.shown);
        // Rows share one dialog manager, so a hint queued by the previous row must go before the
        // next is counted.
        dialogs().clear();
        if (!row.shown.empty()) show(row.shown);
        run("set_hint", {{"name", "hints/@door"}, {"other_dialog_policy", row.policy}});
        ASSERT_EQ(queued().size(), row.queued ? 1u : 0u);
        if (row.queued) {
            EXPECT_EQ(queued().front(), hint);
            // The action's name is a text key, not a dialog: it travels as the override of the
            // dialog's "text" field, while the dialog itself is the same for each hint.
            EXPECT_EQ(dialogs().queue().front().overrides.text_texts.at("text"), "hints/@door");
        }
        if (!row.shown.empty()) {
            EXPECT_EQ(dialogs().current_control()->is_finished(), row.skipped);
        }
    }
    dialogs().clear();
    // No dialog is in the way here, so the empty name alone keeps the hint out.
    run("set_hint", {{"name", ""}});
    EXPECT_TRUE(queued().empty());
}

TEST_F(Branches, ARandomHintWaitsForNoDialog) {
    show("root/scenes/hall/dialogs/hello");
    run("random_hint", {{"text_key_base", "root/hints"}});
    EXPECT_TRUE(queued().empty());
    dialogs().clear();
    run("random_hint", {{"text_key_base", "root/hints"}});
    ASSERT_EQ(queued().size(), 1u);
    // The key is the base followed by "/@hint_1". The exact comparison needs a pick that comes out
    // the same on each run.
    EXPECT_EQ(dialogs().queue().front().overrides.text_texts.at("text"), "root/hints/@hint_1");
}

TEST_F(Branches, DialogsComeFromTheirFolders) {
    run("show_dialog", {{"name", "hello"}});
    // show_dialog looks in the scene's own folder unless common is true. The inventory item dialog
    // has the opposite default: it is common unless common is false.
    run("show_dialog", {{"name", "bye"}, {"common", "true"}});
    run("show_inventory_item_dialog", {{"inventory_item", "key"}});
    run("show_inventory_item_dialog", {{"inventory_item", "key"}, {"common", "false"}});
    run("show_game_info_dialog", {{"text_key", "root/info/@one"}});
    // No update runs between the five actions, so none of the dialogs has left the queue and the
    // order of the calls can be compared.
    EXPECT_EQ(queued(), (std::vector<std::string>{"root/scenes/hall/dialogs/hello", "root/scenes/common_scene/dialogs/bye",
                                                  "root/scenes/common_scene/dialogs/inventory_item_dialog",
                                                  "root/scenes/hall/dialogs/inventory_item_dialog",
                                                  "root/scenes/common_scene/dialogs/game_info_dialog"}));
    std::vector<std::string> bases;
    for (const auto& d : dialogs().queue()) bases.push_back(d.property_manager_id);
    EXPECT_EQ(bases, (std::vector<std::string>{"hall", "common_scene", "common_scene", "hall", "common_scene"}));
    // The third entry, the first of the two item dialogs. The reference is good until show()
    // clears the queue further down.
    const auto& item = *std::next(dialogs().queue().begin(), 2);
    EXPECT_EQ(item.overrides.text_texts.at("text"), "root/inventory_item_dialog/@key");
    EXPECT_EQ(item.overrides.images.at("image"), "inventory/key");
    EXPECT_EQ(dialogs().queue().back().overrides.text_texts.at("text"), "root/info/@one");
    // Each over the scene's resources; page actions run on the scene, an item
    // dialog's hand its item over.
    std::vector<std::string> dispatchers;
    for (const auto& d : dialogs().queue()) {
        EXPECT_TRUE(boost::dynamic_pointer_cast<bv::DialogResources>(d.resources));
        const auto* page = d.action_dispatcher.get();
        // The item dispatcher is tested first: if it derives from the scene one, the reverse order
        // would report an item dialog as "scene".
        dispatchers.push_back(dynamic_cast<const bv::DialogPageInventoryItemActionDispatcher*>(page) ? "item"
                              : dynamic_cast<const bv::DialogPageSceneActionDispatcher*>(page) ? "scene"
                                                                                               : "none");
    }
    EXPECT_EQ(dispatchers, (std::vector<std::string>{"scene", "scene", "item", "item", "scene"}));

    // The dialog shown is not queued again; another one is.
    show("root/scenes/hall/dialogs/hello");
    run("show_dialog", {{"name", "hello"}});
    EXPECT_TRUE(queued().empty());
    run("show_dialog", {{"name", "bye"}});
    EXPECT_EQ(queued(), (std::vector<std::string>{"root/scenes/hall/dialogs/bye"}));
    run("current_dialog_next_page");
    EXPECT_TRUE(dialogs().current_control()->is_finished());
}

TEST_F(Branches, KeptScriptsComeBackBeforeNewOnesAreMade) {
    // param_2 is left out on purpose: param_3 must keep its number, and the gap reads as an empty
    // string.
    run("start_script", {{"name", "clock"}, {"param_1", "a"}, {"param_3", "c"}});
    ASSERT_EQ(count<bv::LuaScriptSceneObject>("clock"), 1);
    const auto clock = bv::find_scene_object<bv::LuaScriptSceneObject>(*scene_, "clock");
    EXPECT_EQ(clock->param(1), "a");
    EXPECT_EQ(clock->param(2), "");
    EXPECT_EQ(clock->param(3), "c");
    run("start_script", {{"name", "clock"}});
    EXPECT_EQ(count<bv::LuaScriptSceneObject>("clock"), 1);

    // Without a remove parameter the stop does nothing, and the script stays in the scene.
    run("stop_script", {{"name", "clock"}});
    EXPECT_EQ(count<bv::LuaScriptSceneObject>("clock"), 1);
    // With remove set to false the script leaves the scene but is held in kept_scripts under its
    // name. The pointer comparisons show that the same object is held and later put back, not a
    // copy.
    run("stop_script", {{"name", "clock"}, {"remove", "false"}});
    EXPECT_EQ(count<bv::LuaScriptSceneObject>("clock"), 0);
    EXPECT_EQ(scene_->kept_scripts().at("clock"), clock);
    run("attach_script", {{"name", "clock"}});
    EXPECT_EQ(bv::find_scene_object<bv::LuaScriptSceneObject>(*scene_, "clock"), clock);
    EXPECT_TRUE(scene_->kept_scripts().empty());

    // Kept and present: the kept one is put back, its parameters kept.
    run("stop_script", {{"name", "clock"}, {"remove", "false"}});
    // The kept script wins over the call's parameters, so "new" is dropped and param 1 still reads
    // "a".
    run("start_script", {{"name", "clock"}, {"param_1", "new"}});
    EXPECT_EQ(count<bv::LuaScriptSceneObject>("clock"), 1);
    EXPECT_EQ(bv::find_scene_object<bv::LuaScriptSceneObject>(*scene_, "clock")->param(1), "a");
    // Puts a second clock among the kept ones by hand while the first is in the scene. Kept
    // scripts are looked at before those present, so the start adds it and the count becomes 2
    // instead of staying at 1.
    scene_->kept_scripts()["clock"] = boost::make_shared<bv::LuaScriptSceneObject>("clock");
    run("start_script", {{"name", "clock"}});
    EXPECT_EQ(count<bv::LuaScriptSceneObject>("clock"), 2);
    EXPECT_TRUE(scene_->kept_scripts().empty());

    // With remove set to true the script is not held for a later start.
    run("stop_script", {{"name", "clock"}, {"remove", "true"}});
    EXPECT_TRUE(scene_->kept_scripts().empty());
}

TEST_F(Branches, TriggersAreStartedOnceAndStoppedByName) {
    run("start_trigger", {{"name", "bell"}});
    // A repeated start finds the bell already there, so the count stays at 1.
    run("start_trigger", {{"name", "bell"}});
    run("start_trigger", {{"name", ""}});
    EXPECT_EQ(count<bv::TriggerSceneObject>("bell"), 1);
    run("stop_trigger", {{"name", "nobody"}});
    EXPECT_EQ(count<bv::TriggerSceneObject>("bell"), 1);
    run("stop_trigger", {{"name", "bell"}});
    EXPECT_EQ(count<bv::TriggerSceneObject>("bell"), 0);
}

TEST_F(Branches, InputMasksAreDrawnOnAndOffAndNoPacketStaysEmpty) {
    const logic::BaseAction toggle(logic::events::draw_input_masks);
    auto plain = add("plain", 1);
    // No object has a mask yet, so no packet is made, and the next call turns drawing on rather
    // than off.
    bv::scene_actions::draw_input_masks(*scene_, toggle);
    EXPECT_FALSE(scene_->input_mask_packet());
    auto masked = add("masked", 2, {30, 40});
    auto mask = std::make_shared<bv::InputMaskImage>();
    mask->build(*solid_image(6, 4));
    // With the object at 30, 40 and the offset 2, 3, the 6 by 4 mask covers columns 32 to 37 and
    // rows 43 to 46.
    masked->set_input_mask(mask, {2, 3});
    // Drops what adding the objects recorded, so that what follows comes from the mask drawing
    // alone.
    recorder_->events.clear();
    recorder_->renderables.clear();
    bv::scene_actions::draw_input_masks(*scene_, toggle);
    ASSERT_TRUE(scene_->input_mask_packet());
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 0"}));
    ASSERT_EQ(recorder_->renderables.size(), 1u);
    const auto picture = boost::dynamic_pointer_cast<bv::MaterialObjectInputMaskRenderable>(recorder_->renderables[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->object().lock(), masked);
    // Drawn at the object's position plus the offset.
    auto canvas = solid_image(50, 50, 0);
    Sexy::Graphics g(canvas.get());
    picture->draw(g);
    // Row 43, column 32 is the mask's top left pixel, and the shift by 24 leaves its alpha. The
    // row above, 42, must stay untouched at 0.
    EXPECT_NEAR(int(canvas->GetBits()[43 * 50 + 32] >> 24), 128, 2);  // half opacity
    EXPECT_EQ(canvas->GetBits()[42 * 50 + 32] >> 24, 0u);
    // The second call with a packet present switches drawing off: the scene lets go of the packet,
    // and the renderable still held here is marked removed.
    bv::scene_actions::draw_input_masks(*scene_, toggle);
    EXPECT_FALSE(scene_->input_mask_packet());
    EXPECT_TRUE(picture->is_removed());
}

} // namespace
