#include "orvex/brisvale/ZoomContentControls.h"

#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/LanguageText.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>

namespace orvex::brisvale {

namespace {

void show_scene_image(popcap::StaticImage& control, const std::string& name,
                      const boost::weak_ptr<SceneResourcesObject>& resources) {
    const auto scene_resources = resources.lock();
    if (!scene_resources || name.empty()) return;
    control.set_image(scene_resources->get_image(name));
}

} // namespace

ImageWithTextControl::ImageWithTextControl(const std::string& path, boost::weak_ptr<SceneResourcesObject> resources,
                                           const std::string& manager_id)
    : StaticImage("", popcap::lang_property_manager_id) {
    popcap::PopCapPropertyHolder holder(path, manager_id);
    show_scene_image(*this, holder.property("image", ""), resources);
    popcap::PopCapPropertyHolder text(path + "/text", manager_id);
    const std::string key = text.property("text_key", "");
    if (const auto language = popcap::language_text(); language && !key.empty()) text_ = language->get(key);
    font_name_ = text.property("font", "");
    color_ = static_cast<std::uint32_t>(text.int_property("color", static_cast<int>(color_)));
    if (popcap::Skin* look = popcap::skin(); look && !font_name_.empty()) font_ = look->find_font(font_name_);
}

ImageWithTextControl::~ImageWithTextControl() = default;

void ImageWithTextControl::on_draw(Sexy::Graphics* g) {
    StaticImage::on_draw(g);
    if (!font_ || text_.empty()) return;
    font_->DrawString(g, 0, font_->GetAscent(), text_, Sexy::Color(color_), Sexy::Rect(0, 0, 0, 0));
}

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
