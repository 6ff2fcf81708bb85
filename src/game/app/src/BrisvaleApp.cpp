/*
 * Runs the application's start and close steps and decides which drawer shows a named cursor. Some
 * cursors must be drawn by the game even while custom cursors are switched off; asking for one
 * switches them on and marks that as forced. The forcing ends when a framework cursor is mapped or
 * when the framework's cursor is seen to have changed. Text cursors get their caption from the
 * current scene's resources, where it is cached, and are wrapped in a new drawer at each request.
 */
#include "orvex/brisvale/BrisvaleApp.h"

#include "orvex/brisvale/ActionsDebugger.h"
#include "orvex/brisvale/MfcExtentions.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TextCursorDrawers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueUpdater.h>
#include <resources/GroupResourceManager.h>

#include <m/clock.h>
#include <sexy/SexyAppBase.h>


namespace orvex::brisvale {

namespace {

constexpr const char* cursors_node = "root/gui/cursors/custom/";

// A screen system made without an application falls back to the global one; the result can still
// be null, so callers test it.
Sexy::SexyAppBase* framework_app(BrisvaleApp* app) { return app ? app : Sexy::gSexyAppBase; }

} // namespace

// The body runs before the base class is destroyed, so these instances go while the App part still
// exists.
BrisvaleApp::~BrisvaleApp() {
    popcap_game::gui::release_survey_screen();
    ActionsDebugger::release_instance();
    MfcExtentions::release_instance();
}

popcap_game::gui::GameScreenSystem* BrisvaleApp::create_screen_system() { return new BrisvaleScreenSystem(this); }

void BrisvaleApp::on_resource_loaders_ready() {
    // The prefetch only saves time later, so without a manager it is skipped.
    if (resources::GroupResourceManager* manager = resources::resource_manager())
        MainMenuScreen::prefetch_first_frame(*manager);
}

bool BrisvaleApp::can_close() { return may_close(brisvale_screen_system()); }

// Takes the screen system as a parameter and accepts null, which can_close passes when the current
// one is of another type; nothing is saved then.
bool BrisvaleApp::may_close(BrisvaleScreenSystem* screens) {
    if (!screens) return !popcap_game::gui::show_survey_screen();
    const auto& session = screens->session();
    // The save comes before the survey because the application may close as soon as this returns
    // true. A close held up by the survey has therefore saved already, and the next attempt saves
    // again.
    if (session && session->game() && session->user()) save_game(session->game(), session->user());
    return !popcap_game::gui::show_survey_screen(screens);
}

BrisvaleScreenSystem* BrisvaleApp::brisvale_screen_system() const {
    return dynamic_cast<BrisvaleScreenSystem*>(screen_system());
}

BrisvaleScreenSystem::BrisvaleScreenSystem(BrisvaleApp* app) : GameScreenSystem(app), app_(app) {}

BrisvaleScreenSystem::~BrisvaleScreenSystem() = default;

boost::shared_ptr<popcap_game::logic::BaseGameSession> BrisvaleScreenSystem::create_game_session() {
    return boost::shared_ptr<popcap_game::logic::BaseGameSession>(new BrisvaleGameSession());
}

std::shared_ptr<popcap_game::gui::BaseGameScreen> BrisvaleScreenSystem::create_game_screen() {
    return std::make_shared<BrisvaleGameScreen>(this);
}

// Ends a forcing. Call it only while custom_forced_ is set, otherwise it would also switch off
// custom cursors that were on without being forced.
void BrisvaleScreenSystem::switch_custom_off() {
    custom_forced_ = false;
    if (Sexy::SexyAppBase* base = framework_app(app_)) base->EnableCustomCursors(false);
}

void BrisvaleScreenSystem::after_calculate() {
    GameScreenSystem::after_calculate();
    Sexy::SexyAppBase* base = framework_app(app_);
    // While forced, last_cursor_ holds the number map_cursor last returned; a different number now
    // means that the framework has moved to another cursor, so the forced one is out of date.
    if (custom_forced_ && base && base->GetCursor() != last_cursor_) {
        last_cursor_ = base->GetCursor();
        switch_custom_off();
    }
}

int BrisvaleScreenSystem::map_cursor(int cursor) {
    if (custom_forced_) switch_custom_off();
    last_cursor_ = GameScreenSystem::map_cursor(cursor);
    return last_cursor_;
}

// Returns the settings cached under key, creating them on the first request. Later calls with the
// same key ignore text and node, so a key must always go with the same pair.
std::shared_ptr<BrisvaleScreenSystem::CursorParams>
BrisvaleScreenSystem::params_for(const std::string& key, bool text, const std::string& node) {
    std::shared_ptr<CursorParams>& slot = cursor_params_[key];
    if (slot) return slot;
    slot = std::make_shared<CursorParams>();
    // The updaters below capture this bare pointer. The holder they are registered with belongs to
    // the same CursorParams, and the map entry is not removed while the screen system lives.
    CursorParams* params = slot.get();
    // Text cursors are always forced, whatever their node says.
    if (text) params->force_custom = true;
    // Without a node the defaults remain: no offset, left and top.
    if (node.empty()) return slot;
    params->holder = std::make_shared<popcap::PopCapPropertyHolder>(node, popcap::common_property_manager_id);
    popcap::PopCapPropertyHolder& holder = *params->holder;
    // Ordinary cursors need only the force flag; its updater lets an edited property take effect
    // without a new read. Offset and alignment matter to text cursors alone.
    if (!text) {
        params->force_custom = holder.bool_property(
            "force_custom", false, properties::make_property_value_updater<bool>([params](bool v) { params->force_custom = v; }));
        return slot;
    }
    params->offset = holder.point_property(
        "offset", {0, 0},
        properties::make_property_value_updater<const math::Point2<int>&>(
            [params](const math::Point2<int>& p) { params->offset = p; }));
    params->h_align = holder.property("h_align", "left",
                                      properties::make_property_value_updater<const std::string&>(
                                          [params](const std::string& v) { params->h_align = v; }));
    params->v_align = holder.property("v_align", "top",
                                      properties::make_property_value_updater<const std::string&>(
                                          [params](const std::string& v) { params->v_align = v; }));
    if (popcap::debug_design_mode()) {
        register_value_selecter(node, "h_align", properties::make_strings_selecter("left; center; right", true, false, false));
        register_value_selecter(node, "v_align", properties::make_strings_selecter("top; center; bottom", true, false, false));
    }
    return slot;
}

// Chooses the drawer for a cursor name, and may switch custom cursors on as a side effect. An
// empty result leaves the cursor to the framework.
std::shared_ptr<Sexy::BaseCursorDrawer> BrisvaleScreenSystem::custom_cursor_drawer(const std::string& name) {
    ORVEX_PROFILE("BrisvaleScreenSystem::custom_cursor_drawer");
    // A prefix test: rfind from position 0 can match only at the start. Names starting with "text"
    // thus never reach the ordinary branch, and the two kinds do not share cache keys.
    const bool is_text = name.rfind("text", 0) == 0;
    const std::shared_ptr<CursorParams> params =
        is_text ? params_for("text", true, {}) : params_for(name, false, cursors_node + name);
    Sexy::SexyAppBase* base = framework_app(app_);
    // Forcing is recorded only when custom cursors were off. If they were already on,
    // custom_forced_ stays as it is and a later cursor change does not switch them off.
    if (base && !base->mCustomCursorsEnabled && params->force_custom) {
        custom_forced_ = true;
        base->EnableCustomCursors(true);
    }
    if (!base || !base->mCustomCursorsEnabled) return {};
    if (!is_text) return GameScreenSystem::custom_cursor_drawer(name);
    return text_cursor_drawer(name);
}

// Builds the drawer for a text cursor. With "text(default, take, hand)" the caption is "take" in
// style "default", the settings have the key "text_hand" and the pointer is the resource
// "cursors/hand".
std::shared_ptr<Sexy::BaseCursorDrawer> BrisvaleScreenSystem::text_cursor_drawer(const std::string& name) {
    std::string style = "default", caption_name = "none", pointer;
    // The result is not needed: when the name is no full spec, such as plain "text", the defaults
    // above stay in place.
    parse_text_cursor_spec(name, style, caption_name, pointer);
    const boost::shared_ptr<popcap_game::logic::BaseGameSession>& current = session();
    popcap_game::GameResources* resources = current ? current->resources().get() : nullptr;
    const boost::shared_ptr<SceneResourcesObject> scene_resources =
        current && current->game() ? get_current_scene_resources(*current->game()) : nullptr;
    // Captions live in the current scene's resources: none without a scene.
    if (!scene_resources || !resources) return {};
    std::shared_ptr<Sexy::Image> caption;
    // The cache is keyed by the full name and holds just the caption, so position settings read
    // later still apply to a cached picture.
    if (const auto cached = std::dynamic_pointer_cast<Sexy::CursorImageDrawer>(scene_resources->find_cursor(name)))
        caption = cached->image();
    if (!caption) {
        caption = create_text_cursor_image(style, caption_name, *resources);
        // A caption that could not be made is not stored, so the next request tries again. The
        // drawers below accept a null caption.
        if (caption) scene_resources->store_cursor(name, std::make_shared<Sexy::CursorImageDrawer>(caption));
    }
    if (pointer.empty()) return std::make_shared<TextCursorImageDrawer>(caption);
    const std::shared_ptr<CursorParams> params =
        params_for("text_" + pointer, true, std::string(cursors_node) + "text_" + pointer);
    const std::string resource = "cursors/" + pointer;
    // A still image is preferred; the animation is asked for only when there is none. Offset and
    // alignment are copied into the drawer, so an edit shows up with the next one created.
    if (popcap_game::ImagePtr image = resources->get_image(resource))
        return std::make_shared<TextPointerCursorImageDrawer>(caption, image, params->offset, params->h_align,
                                                              params->v_align);
    return std::make_shared<TextPointerCursorImageDrawer>(caption, resources->get_animation(resource), params->offset,
                                                          params->h_align, params->v_align);
}

} // namespace orvex::brisvale
