// The game's base of objects placed in a scene: a one-time set-up step,
// on_resources_loaded, that runs once per attachment as soon as the
// resource manager reports nothing left to load.
//
// Virtual operations of the family, in order: write, read, the destructor,
// on_start, on_update, on_added, on_removed, on_game_attached,
// on_game_detached (all of BaseSceneObject), on_resources_loaded (here),
// create_renderable, create_prop_holder (RenderableSceneObject), on_over,
// on_leave, on_lb_down, on_lb_up, cursor, inside, default_cursor
// (MaterialSceneObject). Overrides call their base first. Every class writes
// its own u32 version first, then its base's record, then its own fields.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

namespace orvex::brisvale {

// Whether the application's resource manager reports every requested
// resource loaded; true without a manager.
bool scene_resources_loaded();

class BVSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // u32 version 0.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The resources check.
    void on_update(float seconds) override;
    void on_game_attached() override { resources_pending_ = true; }
    void on_game_detached() override { resources_pending_ = false; }
    virtual void on_resources_loaded() {}

    // While the flag is set and everything is loaded: clears the flag, then
    // runs on_resources_loaded.
    void check_resources();
    bool resources_pending() const { return resources_pending_; }

private:
    bool resources_pending_ = false;
};

} // namespace orvex::brisvale
