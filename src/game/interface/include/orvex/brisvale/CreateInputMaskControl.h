// The design-mode editor of a scene object's click area, as the game screen
// holds it: over the whole window, finished by Esc.
#pragma once

#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/shared_ptr.hpp>

namespace orvex::brisvale {

class RenderableSceneObject;

// "create_input_mask": the object whose mask is drawn.
struct CreateInputMaskAction : popcap_game::logic::BaseAction {
    explicit CreateInputMaskAction(boost::shared_ptr<RenderableSceneObject> t);
    boost::shared_ptr<RenderableSceneObject> target;
};

class CreateInputMaskControl : public popcap::Control {
public:
    explicit CreateInputMaskControl(boost::shared_ptr<RenderableSceneObject> target);
    ~CreateInputMaskControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    // Every event is processed; Esc finishes.
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

    bool is_finished() const { return finished_; }
    const boost::shared_ptr<RenderableSceneObject>& target() const { return target_; }

private:
    boost::shared_ptr<RenderableSceneObject> target_;
    bool finished_ = false;
};

} // namespace orvex::brisvale
