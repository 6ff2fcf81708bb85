#include "orvex/brisvale/ImageWithTextControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

std::string scene_name_of(const boost::weak_ptr<SceneResourcesObject>& resources) {
    const auto object = resources.lock();
    return object && object->scene() ? object->scene()->name() : std::string();
}

namespace {

template <class T>
properties::PropertyValueUpdaterPtr updater(std::function<void(T)> setter) {
    return properties::make_property_value_updater<T>(std::move(setter));
}

} // namespace

ImageWithTextControl::ImageWithTextControl(const std::string& path, boost::weak_ptr<SceneResourcesObject> resources)
    : resources_(std::move(resources)), text_spot_(std::make_shared<popcap::TextSpot>()) {
    const std::string scene = scene_name_of(resources_);
    const std::string text_path = path + "/text";
    text_holder_ = std::make_unique<popcap::PropertySpotHolder>(text_spot_.get(), this, scene, false, text_path);
    text_spot_->set_position(text_holder_->position());
    text_spot_->set_dimensions(text_holder_->dimensions());
    style_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(text_path, popcap::lang_property_manager_id);

    popcap::PopCapPropertyHolder content(path, scene);
    const std::string image_name = content.property("image", "");
    if (const auto object = resources_.lock(); object && !image_name.empty()) image_ = object->get_image(image_name);
    if (image_) resize({image_->GetWidth(), image_->GetHeight()});

    const auto set_key = [this](const std::string& key) {
        popcap::Skin* look = popcap::skin();
        text_spot_->set_text(look ? look->text(key) : std::wstring());
    };
    set_key(text_holder_->property("text_key", "", updater<std::string>(set_key)));
    const auto set_font = [this](const std::string& name) {
        const auto object = resources_.lock();
        const auto game = object && object->scene() ? object->scene()->game() : nullptr;
        const auto fonts = game ? get_game_resources(*game) : nullptr;
        text_spot_->set_font(fonts && !name.empty() ? fonts->get_font(name) : nullptr);
    };
    set_font(style_holder_->property("font", "", updater<std::string>(set_font)));
    const auto set_color = [this](Sexy::Color color) { text_spot_->set_color(color); };
    set_color(style_holder_->color_property("color", Sexy::Color(0, 0, 0, 255), updater<Sexy::Color>(set_color)));
    text_spot_->set_rect_alignment_hor(1);
    text_spot_->set_rect_alignment_ver(1);
}

ImageWithTextControl::~ImageWithTextControl() {
    text_holder_.reset();
    style_holder_.reset();
}

const std::wstring& ImageWithTextControl::text() const { return text_spot_->text(); }

void ImageWithTextControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (image_) g->DrawImage(image_.get(), 0, 0);
    text_spot_->draw(g);
}

} // namespace orvex::brisvale
