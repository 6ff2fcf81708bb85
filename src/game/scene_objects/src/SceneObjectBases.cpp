/*
 * Holds back a scene object's set-up until the scene's resources are loaded. Updates poll the
 * loading state, and the first one that finds it finished calls on_resources_loaded.
 */
#include "orvex/brisvale/BVSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

bool scene_resources_loaded() {
    const resources::GroupResourceManager* manager = resources::resource_manager();
    // Without a manager there is nothing to wait for, so this counts as loaded.
    return !manager || manager->is_loaded();
}

// ---- BVSceneObject -----------------------------------------------------------------

void BVSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }

void BVSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    // Read just to move the stream past it; the value isn't used.
    io::read_value(is, version);
}

void BVSceneObject::on_update(float /*seconds*/) { check_resources(); }

void BVSceneObject::check_resources() {
    if (!resources_pending_ || !scene_resources_loaded()) return;
    // Cleared before the call, so the set-up can't be entered a second time from within.
    resources_pending_ = false;
    on_resources_loaded();
}

} // namespace orvex::brisvale
