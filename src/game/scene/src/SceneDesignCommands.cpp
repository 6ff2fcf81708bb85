// The design-mode commands of the scene that change its level data, its
// picture files or write exports, asking the designer first where they
// rewrite anything.
#include "orvex/brisvale/SceneActionBranches.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/JoinImageObjects.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneExports.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <sexy/SexyAppBase.h>
#include <win/user.h>

#include <boost/make_shared.hpp>

#include <cstdio>

namespace orvex::brisvale::scene_actions {

namespace logic = popcap_game::logic;

namespace {

// Sets the level-file property, creating it when the object's node lacks it.
void set_level_value(popcap::PopCapPropertyHolder& holder, const std::string& name, const std::string& text) {
    // The text goes in twice on purpose: it is the starting value for a property that has to be
    // created, and set_value() overwrites one that already existed.
    if (properties::Property* property = holder.find_or_create_property(name, text)) property->set_value(text);
}

// Parses and prints the point again, so the level file gets the library's own spelling whatever
// the source looked like.
std::string point_text(const std::string& text) {
    const math::Point2<int> p = properties::point_from_text(text);
    return properties::point_to_string(p.x, p.y);
}

std::string two_decimals(float value) {
    char text[32];
    // For example, 0.5 becomes "0.50" and 0.333 becomes "0.33".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Writes the placement keys the layer entry has; a key the entry lacks keeps
// the designer's value.
void apply_layer_entry(popcap::PopCapPropertyHolder& holder, const popcap_game::NamedProperties& entry) {
    std::string text;
    // The same buffer serves every key, so it is used only right after a successful get_param;
    // otherwise it could hold the previous key's text.
    if (entry.get_param("position", text)) set_level_value(holder, "position", point_text(text));
    if (entry.get_param("dimensions", text)) set_level_value(holder, "dimensions", point_text(text));
    if (entry.get_param("deep_level", text))
        set_level_value(holder, "deep_level", properties::int_to_string(properties::int_from_text(text)));
    if (entry.get_param("alpha", text)) set_level_value(holder, "alpha", two_decimals(properties::float_from_text(text)));
    if (entry.get_param("shadow_offset", text)) set_level_value(holder, "shadow_offset", point_text(text));
}

// Shows the system cursor while a box is up.
class SystemCursorScope {
public:
    SystemCursorScope() {
        if (Sexy::gSexyAppBase) {
            // The old setting is saved before switching off, so the destructor restores what was
            // there and doesn't turn custom cursors on for a game that runs without them.
            was_enabled_ = Sexy::gSexyAppBase->mCustomCursorsEnabled;
            Sexy::gSexyAppBase->EnableCustomCursors(false);
        }
    }
    ~SystemCursorScope() {
        if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->EnableCustomCursors(was_enabled_);
    }
    // A copy would restore the cursor setting a second time, and too early.
    SystemCursorScope(const SystemCursorScope&) = delete;
    SystemCursorScope& operator=(const SystemCursorScope&) = delete;

private:
    bool was_enabled_ = false;
};

} // namespace

// Overwrites placement values of the scene's renderable objects with those from the layer file,
// after a confirmation. Any answer but Yes, or a file that fails to load, leaves every object
// unchanged.
void reread_layer_positions(BrisvaleScene& scene, const logic::BaseAction&) {
    SystemCursorScope cursor;
    if (MessageBoxA(nullptr, "Перечитать параметры объектов из layer_positions.xml?",
                    "Confirm reread layer_positions.xml", MB_YESNO) != IDYES)
        return;
    const auto objects = collect_renderable_scene_objects(scene);
    popcap_game::LayerPositions layers;
    if (!layers.load(popcap_game::scene_data_folder(scene.name(), scene.current_sub_scene()), true)) return;
    for (const auto& object : objects) {
        popcap_game::NamedProperties entry;
        popcap::PopCapPropertyHolder* holder = object->property_holder();
        // Objects without a property holder or without an entry of their name are passed over.
        if (holder && layers.find(object->name(), entry)) apply_layer_entry(*holder, entry);
    }
}

void make_psd_from_scene(BrisvaleScene& scene, const logic::BaseAction&) { export_scene_to_psd(scene); }
// Crops the scene's object pictures or, without the alt flag, also joins them. When something
// changed, the scene gets a new resources object and is restarted.
void glue_scene_objects(BrisvaleScene& scene, const logic::BaseAction& action) {
    // The cast is unchecked, so this command must be bound to GlueSceneObjectsAction alone.
    const bool crop = static_cast<const GlueSceneObjectsAction&>(action).alt;
    if (MessageBoxA(nullptr, crop ? "Обрезать объекты сцены?" : "Склеить объекты сцены?", "Question",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Both steps below share this one backup object.
    PictureBackup backup(scene.name());
    // The qualifier picks the picture function rather than this command of the same name. It runs
    // in both modes, while joining is left out when only cropping was asked for.
    const bool cropped = brisvale::glue_scene_objects(scene, backup);
    const bool glued = !crop && join_image_objects(scene, backup);
    // Either step having an effect is enough. With crop set, glued is always false, so the first
    // result alone decides.
    if (!cropped && !glued) {
        MessageBoxA(nullptr, "Нет эффекта", "Warning", MB_OK | MB_ICONWARNING);
        return;
    }
    // The old resources object goes out before a new one takes index 0, ahead of the other
    // objects. This comes before the restart is dispatched.
    if (const auto resources = scene.scene_resources()) scene.remove_object(resources.get());
    scene.insert_object(boost::make_shared<SceneResourcesObject>(), 0);
    if (logic::ActionDispatcher* dispatcher = scene.action_dispatcher())
        dispatcher->dispatch(RestartCurrentSceneAction(false));
}
void make_scene_objects_name_html(BrisvaleScene&, const logic::BaseAction&) { export_object_names_html(); }

} // namespace orvex::brisvale::scene_actions
