#include "orvex/brisvale/ZoomContentControls.h"

#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>

namespace orvex::brisvale {

namespace {

void show_scene_image(popcap::StaticImage& control, const std::string& name,
                      const boost::weak_ptr<SceneResourcesObject>& resources) {
    const auto scene_resources = resources.lock();
    if (!scene_resources || name.empty()) return;
    control.set_image(scene_resources->get_image(name));
}

} // namespace

EnterQuestPasswordControl::EnterQuestPasswordControl(const std::string& path, std::string code,
                                                     boost::weak_ptr<SceneResourcesObject> resources,
                                                     const std::string& manager_id)
    : StaticImage("", popcap::lang_property_manager_id), path_(path), code_(std::move(code)) {
    popcap::PopCapPropertyHolder holder(path, manager_id);
    show_scene_image(*this, holder.property("image", ""), resources);
}

EnterQuestPasswordControl::~EnterQuestPasswordControl() = default;

popcap::EventFilterResult EnterQuestPasswordControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::CharEvent*>(&event) != nullptr;
}

popcap::EventProcessResult EnterQuestPasswordControl::process_event(const popcap::events::Event& event) {
    const auto* typed = dynamic_cast<const popcap::CharEvent*>(&event);
    if (!typed || event.processing_control()) return false;
    type(typed->character());
    return true;
}

void EnterQuestPasswordControl::type(char character) {
    if (character < '0' || character > '9' || code_.empty()) return;
    typed_ += character;
    if (typed_.size() < code_.size()) return;
    const bool right = typed_ == code_;
    typed_.clear();
    if (right && on_success_) on_success_();
}

} // namespace orvex::brisvale
