#include "orvex/brisvale/CreateInputMaskControl.h"

#include "orvex/brisvale/RenderableSceneObject.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace {
constexpr int escape_key = 27;
}

CreateInputMaskAction::CreateInputMaskAction(boost::shared_ptr<RenderableSceneObject> t)
    : BaseAction(popcap_game::logic::events::create_input_mask), target(std::move(t)) {}

CreateInputMaskControl::CreateInputMaskControl(boost::shared_ptr<RenderableSceneObject> target)
    : target_(std::move(target)) {
    resize(popcap::application_dimensions());
}

CreateInputMaskControl::~CreateInputMaskControl() = default;

popcap::EventFilterResult CreateInputMaskControl::filter_event(const popcap::events::Event&) { return true; }

popcap::EventProcessResult CreateInputMaskControl::process_event(const popcap::events::Event& event) {
    if (const auto* key = dynamic_cast<const popcap::KeyPressEvent*>(&event); key && key->key_code() == escape_key)
        finished_ = true;
    return true;
}

} // namespace orvex::brisvale
