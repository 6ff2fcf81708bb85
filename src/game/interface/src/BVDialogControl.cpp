/*
 * Shows a skip cursor while the dialog can be skipped. Each update works out whether it is due,
 * and set_skip_cursor acts only when that differs from skip_cursor_shown_. The drawer is installed
 * through the application, while the normal cursor comes back through the scene's action
 * dispatcher.
 */
#include "orvex/brisvale/BVDialogControl.h"

#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

// A control that goes while its skip cursor shows hands the normal cursor back.
BVDialogControl::~BVDialogControl() { set_skip_cursor(false); }

namespace {

bool custom_cursors_on() {
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    return app && app->mCustomCursorsEnabled;
}

} // namespace

void BVDialogControl::update(float seconds) {
    DialogControl::update(seconds);
    // The cursor waits for the skip delay to run out and goes again once the dialog is finished or
    // custom cursors are switched off.
    set_skip_cursor(skip_delay() <= 0 && !is_finished() && custom_cursors_on());
}

void BVDialogControl::set_skip_cursor(bool show) {
    if (show == skip_cursor_shown_) return;
    auto* game_resources = dynamic_cast<DialogResources*>(resources().get());
    if (!game_resources) return;
    const boost::shared_ptr<SceneResourcesObject> scene_resources = game_resources->scene_resources().lock();
    // Returning here leaves the flag as it was, so a later update tries again.
    if (!scene_resources || !scene_resources->scene() || !scene_resources->scene()->game()) return;
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (show) {
        if (app && app->mCustomCursorsEnabled) {
            app->SetCursorDrawer(Sexy::CURSOR_CUSTOM, std::make_shared<DialogCursorDrawer>(*game_resources));
            app->SetCursor(Sexy::CURSOR_CUSTOM);
        }
        skip_cursor_shown_ = true;
        return;
    }
    if (app) app->SetCursorDrawer(Sexy::CURSOR_CUSTOM, nullptr);
    if (popcap_game::logic::ActionDispatcher* dispatcher = scene_resources->action_dispatcher())
        dispatcher->dispatch(popcap_game::logic::SetCursorAction("normal"));
    skip_cursor_shown_ = false;
}

} // namespace orvex::brisvale
