// The design-mode editor of a scene object's click area: over the whole
// window, the designer clicks the corners of a polygon; Enter writes it as
// the object's "<name>_input.png" under the scene's "inputs" folder, sets
// the object's "input_offset" and restarts the scene; Esc gives up.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/shared_ptr.hpp>

#include <vector>

namespace orvex::brisvale {

class RenderableSceneObject;
class SceneResourcesObject;

// "create_input_mask": the object whose mask is drawn, with its scene's
// resources object when the sender has one.
struct CreateInputMaskAction : popcap_game::logic::BaseAction {
    explicit CreateInputMaskAction(boost::shared_ptr<RenderableSceneObject> t,
                                   boost::shared_ptr<SceneResourcesObject> r = {});
    boost::shared_ptr<RenderableSceneObject> target;
    boost::shared_ptr<SceneResourcesObject> resources;
};

class CreateInputMaskControl : public popcap::Control {
public:
    // Sized to the window; arrow cursor, custom cursors off until finished.
    explicit CreateInputMaskControl(boost::shared_ptr<RenderableSceneObject> target);
    ~CreateInputMaskControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    // Every event is processed: a select press adds a corner, Enter writes
    // the mask, Enter and Esc finish.
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    bool is_finished() const { return finished_; }
    const boost::shared_ptr<RenderableSceneObject>& target() const { return target_; }
    const std::vector<math::Point2<int>>& points() const { return points_; }

private:
    void write_mask();
    void finish();

    boost::shared_ptr<RenderableSceneObject> target_;
    bool saved_custom_cursors_ = false;
    std::vector<math::Point2<int>> points_;
    bool finished_ = false;
};

} // namespace orvex::brisvale
