// Element paths, ids and files of the scenario data.
#include "orvex/brisvale/ScenarioPaths.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace bv = orvex::brisvale;

namespace {

TEST(Paths, ElementPaths) {
    // An empty scene name is not refused and leaves an empty step, "root/scenes//params". An empty
    // sub scene is treated differently: its part of the path is left out, giving
    // "root/scenes/hall/objects".
    const std::pair<std::string, std::string> cases[] = {
        {bv::common_params_path(), "root/common/params"},
        {bv::menu_button_style_path(), "root/gui/button_styles/menu"},
        {bv::select_player_button_style_path(), "root/gui/button_styles/select_player"},
        {bv::logoff_button_style_path(), "root/gui/button_styles/logoff"},
        {bv::tasks_path("hall", "find"), "root/scenes/hall/tasks/find"},
        {bv::task_hint_path("hall", "find"), "root/scenes/hall/tasks/find/hint"},
        {bv::scene_sub_scenes_path("hall"), "root/scenes/hall/sub_scenes"},
        {bv::scene_sounds_path("hall"), "root/scenes/hall/sounds"},
        {bv::scene_dialogs_path("hall"), "root/scenes/hall/dialogs"},
        {bv::scene_stored_actions_path("hall"), "root/scenes/hall/stored_actions"},
        {bv::scene_triggers_path("hall"), "root/scenes/hall/triggers"},
        {bv::scene_params_path("hall"), "root/scenes/hall/params"},
        {bv::scene_params_path(""), "root/scenes//params"},
        {bv::scene_on_hint_path("hall"), "root/scenes/hall/stored_actions/on_hint"},
        {bv::scene_groups_by_name_path("hall"), "root/scenes/hall/collect_in_groups/by_name"},
        {bv::scene_groups_by_type_path("hall"), "root/scenes/hall/collect_in_groups/by_type"},
        {bv::scene_inventory_hint_path("hall"), "root/scenes/hall/inventory_hint"},
        {bv::scene_mini_games_path("hall"), "root/scenes/hall/mini_games"},
        {bv::scene_objects_path("hall", "cave"), "root/scenes/hall/sub_scenes/cave/objects"},
        {bv::scene_objects_path("hall", ""), "root/scenes/hall/objects"},
        {bv::scene_object_path("hall", "cave", "lamp"), "root/scenes/hall/sub_scenes/cave/objects/lamp"},
        {bv::custom_cursor_path("hand"), "root/gui/cursors/custom/hand"},
        {bv::text_cursor_path("big"), "root/gui/cursors/text/big"},
        {bv::object_name_key("hall", "", "lamp"), "root/object_names/hall/@lamp"},
        {bv::object_name_key("hall", "cave", "lamp"), "root/object_names/hall/cave/@lamp"},
    };
    // The loop compares whole strings, so a missing or doubled slash fails as well as a wrong
    // name.
    for (const auto& [path, expected] : cases) EXPECT_EQ(path, expected);
}

TEST(Paths, PictureIdsOfSubScenes) {
    // Without a sub scene the id is the bare name. With one, the folder goes in front, and for
    // shadows it goes before the "shadows" folder, not after it.
    EXPECT_EQ(bv::object_resource_id("", "lamp"), "lamp");
    EXPECT_EQ(bv::object_resource_id("cave", "lamp"), "sub_scenes/cave/lamp");
    EXPECT_EQ(bv::object_shadow_id("", "lamp"), "shadows/lamp_shadow");
    EXPECT_EQ(bv::object_shadow_id("cave", "lamp"), "sub_scenes/cave/shadows/lamp_shadow");

    struct Case {
        const char* path;
        const char* sub_scene;
        const char* rest;
    };
    // A sub scene is found only when the first folder is exactly "sub_scenes" and something
    // follows the sub scene's name. "sub_scenes/cave" has nothing after it and comes back whole,
    // and deeper folders stay in the rest, as in "deep/lamp".
    const Case cases[] = {
        {"sub_scenes/cave/lamp", "cave", "lamp"},
        {"sub_scenes/cave/deep/lamp", "cave", "deep/lamp"},
        {"sub_scenes/cave", "", "sub_scenes/cave"},
        {"lamp", "", "lamp"},
        {"sub_scenes_x/cave/lamp", "", "sub_scenes_x/cave/lamp"},
    };
    for (const Case& c : cases) {
        // The old text has to be overwritten in rows without a sub scene too, where the rest is
        // the whole path.
        std::string rest = "stale";
        EXPECT_EQ(bv::split_objects_folder_path(c.path, &rest), c.sub_scene) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
        // The split undoes object_resource_id.
        EXPECT_EQ(bv::object_resource_id(c.sub_scene, rest), c.path);
    }
    // The second argument is optional, for callers that want only the sub scene.
    EXPECT_EQ(bv::split_objects_folder_path("sub_scenes/cave/lamp"), "cave");
}

TEST(Paths, SoundsAndTheirFiles) {
    EXPECT_EQ(bv::scene_sound_id("knock"), "sounds/knock");
    EXPECT_EQ(bv::common_sound_file("click"), "data/sounds/click");
    EXPECT_EQ(bv::intro_sound_file("theme"), "data/intro_sound/theme");
    // The "%state%" part stays in the result as it is: the function returns a template, not the
    // name of a file.
    EXPECT_EQ(bv::button_sound_template("menu"), "data/sounds/menu_button_%state%");
    EXPECT_EQ(bv::default_button_sounds(), "data/sounds/default_button_%state%");
    EXPECT_EQ(bv::in_game_menu_button_sounds(), "data/sounds/in_game_menu_button_%state%");
    // A scene without a folder in the scenario lies below "data/objects".
    EXPECT_EQ(bv::scene_sound_file("knock", "hall"), "data/objects/hall/sounds/knock");
}

TEST(Paths, NamesLeavingTheirFolderBuildNoFile) {
    // Covers climbing at the start and in the middle, absolute paths, a drive letter and an empty
    // name. The last entry gives its length because a string built from the literal alone would
    // end at the zero byte and become a plain "a".
    const std::string unsafe[] = {"../../etc/passwd", "/etc/passwd", "a/../../b", "c:\\x", "", std::string("a\0b", 3)};
    // Refusal is an empty string and not an exception, so a caller has to check for it before
    // opening a file.
    for (const std::string& name : unsafe) {
        EXPECT_EQ(bv::common_sound_file(name), "") << name;
        EXPECT_EQ(bv::scene_sound_file(name, "hall"), "") << name;
        EXPECT_EQ(bv::intro_sound_file(name), "") << name;
    }
    // The name is checked although the template puts text after it and is not itself a file.
    EXPECT_EQ(bv::button_sound_template("../x"), "");
    // Names in folders below stay usable.
    EXPECT_EQ(bv::common_sound_file("doors/creak"), "data/sounds/doors/creak");
}

TEST(Paths, PictureAndShadowFilesOfObjects) {
    bv::BrisvaleScene hall("hall");
    auto lamp = boost::make_shared<bv::RenderableSceneObject>("lamp", 0);
    // The picture id differs from the object's name to tell the two sources apart: the picture
    // file follows the id, "lamp_on", while the shadow file follows the name, "lamp".
    lamp->set_image_id("lamp_on");
    hall.add_object(lamp);
    EXPECT_EQ(bv::object_picture_file(*lamp), "data/objects/hall/lamp_on.png");
    EXPECT_EQ(bv::object_shadow_file(*lamp), "data/objects/hall/shadows/lamp_shadow.png");
    lamp->set_objects_folder("cave");
    EXPECT_EQ(bv::object_picture_file(*lamp), "data/objects/hall/sub_scenes/cave/sub_scenes/cave/lamp_on.png");
    EXPECT_EQ(bv::object_shadow_file(*lamp), "data/objects/hall/sub_scenes/cave/shadows/lamp_shadow.png");
    // A picture id from the level file may not leave the data folder.
    lamp->set_objects_folder("");
    lamp->set_image_id("../../../etc/passwd");
    EXPECT_EQ(bv::object_picture_file(*lamp), "");
    // The scene and the lamp are both locals of this test, and the lamp is taken out while both
    // still exist.
    hall.remove_object(lamp.get());
}

} // namespace
