// Aids for scene designers: the HTML report of a scene's named objects, the
// cropping of scene pictures to the window, which keeps a copy of every
// picture file it rewrites, and the entries the main menu screen adds to the
// property window's context menu in design mode.
#pragma once

#include <m/geometry.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::properties {
class Properties;
}

namespace orvex::brisvale {

class BrisvaleScene;

struct SceneObjectsHtmlEntry {
    // Relative to the report file.
    std::string image;
    std::string object_name;
    std::string key;
    std::wstring text;
};
// Sections by title, in title order.
using SceneObjectsHtmlReport = std::map<std::string, std::vector<SceneObjectsHtmlEntry>>;

// Writes the report as UTF-8 with every text escaped; nothing when the file
// cannot be opened.
void write_scene_objects_html(const std::string& file, const SceneObjectsHtmlReport& report);

// Copies each picture file into "glue_backup/<scene>/<run>/" (its own path
// below that folder) before it is rewritten or deleted; the run number is
// one above the highest run already there, chosen at the first copy.
class PictureBackup {
public:
    explicit PictureBackup(std::string scene) : scene_(std::move(scene)) {}
    // True when the file is saved there (or was already); false when it is
    // missing or cannot be copied.
    bool keep(const std::string& file);
    // Empty until the first copy.
    const std::string& folder() const { return folder_; }

private:
    std::string scene_;
    std::string folder_;
    std::vector<std::string> kept_;
};

// Cuts the picture at the position down to the clip rectangle (left, top,
// right and bottom excluded). False, leaving both, when the picture lies
// wholly inside; otherwise the picture becomes a new one of the
// intersection's size (possibly 0 x 0) and the position its top-left corner.
// A picture whose pixels cannot be read, or whose far edge lies beyond an
// int, is left as it is (false).
bool clip_picture_to_rect(math::Point2<int>& position, std::shared_ptr<Sexy::Image>& picture,
                          const math::Rect2& clip);

// The application's size; 1024 x 768 without an application.
math::Dimensions2<int> design_screen_size();

// Crops the scene's pictures and shadows to the window, rewriting their
// files (after a copy into the backup) and the objects' placements; true
// when a picture or shadow changed.
bool glue_scene_objects(BrisvaleScene& scene, PictureBackup& backup);

// The main menu screen's context-menu entries of the property window.
extern const std::string add_to_inventory_entry;  // "Add to inventory"
extern const std::string add_empty_object_entry;  // "Add empty object"
extern const std::string create_input_mask_entry; // "Create input mask"
extern const std::string test_action_entry;       // "Test action"

// True, with the name, when the path is the prefix, "/" and a name that
// holds no further "/".
bool direct_child_name(const std::string& path, const std::string& prefix, std::string& name);
// The path's set in the first registered property manager that has one, in
// the order of the managers' ids, with that id; null when none has it or
// there is no registry.
properties::Properties* find_properties_in_managers(const std::string& path, std::string& manager_id);

// Fills the entries for the set at the path: "Add to inventory" directly
// below the common scene's objects; with a scene, "Add empty object" on its
// objects path, "Create input mask" on a visible object directly below it,
// and "Test action" on a set with "action_delay". The first form asks for
// the running game's current scene.
void fill_property_context_menu(const std::string& path, std::vector<std::string>& entries);
void fill_property_context_menu(const std::string& path, std::vector<std::string>& entries, BrisvaleScene* scene);

// The designer's text prompt: edits the text in place; true when confirmed.
using DesignTextPrompt = std::function<bool(std::string& text)>;
// The dialog library's text prompt; empty without the library.
DesignTextPrompt design_text_prompt();

// Runs an entry of the menu for the set at the path. The first form acts on
// the current scene with the dialog library's prompt.
void run_property_context_menu_command(const std::string& entry, const std::string& path);
void run_property_context_menu_command(const std::string& entry, const std::string& path, BrisvaleScene* scene,
                                       const DesignTextPrompt& prompt);

// A name that is one plain file name component: not empty, at most 255
// bytes, without "/", "\", ":", ".." and control characters.
bool is_plain_object_name(const std::string& name);
// Asks for a name (starting as "empty") until the designer cancels or gives
// a new one: then writes a transparent 1 x 1 picture "<name>.png" in the
// scene's data folder, replaces the scene's resources object and restarts
// the scene. A name already taken or not plain is said in a box and asked
// again. True when the picture was written.
bool add_empty_object(BrisvaleScene& scene, const DesignTextPrompt& prompt);

// Shows in a box whether the action at the path (a node named in its
// parent's "actions" list) is active for the scene, and if not, which of its
// conditions hold alone. Nothing without the sets, the list or the node. The
// first form uses the current scene.
void test_action_conditions(const std::string& path);
void test_action_conditions(const std::string& path, const BrisvaleScene& scene);

} // namespace orvex::brisvale
