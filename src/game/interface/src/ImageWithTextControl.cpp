/*
 * Draws a picture with a text over it, both configured by property nodes. The constructor reads
 * placement, style, image and text key; font, colour and key also have updaters that apply later
 * changes, while the image is read once. Resources are held weakly, so a control whose resources
 * are gone gets no picture.
 */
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

// Gives an empty name once the resources object is gone or has no scene.
std::string scene_name_of(const boost::weak_ptr<SceneResourcesObject>& resources) {
    const auto object = resources.lock();
    return object && object->scene() ? object->scene()->name() : std::string();
}

// The callbacks hold the spot and the resources weakly, so they neither prolong their lives nor
// touch a spot that is gone. An empty font name, or game resources that cannot be found, sets a
// null font.
std::unique_ptr<popcap::PopCapPropertyHolder> bind_text_style(const std::shared_ptr<popcap::TextSpot>& spot,
                                                              const std::string& node,
                                                              const boost::weak_ptr<SceneResourcesObject>& resources) {
    auto style = std::make_unique<popcap::PopCapPropertyHolder>(node, popcap::lang_property_manager_id);
    const std::weak_ptr<popcap::TextSpot> weak = spot;
    style->property("font", "", properties::make_property_value_updater<const std::string&>(
                                    [weak, resources](const std::string& name) {
                                        const auto target = weak.lock();
                                        if (!target) return;
                                        const auto game = get_scene_object_game_resources_via(resources.lock());
                                        target->set_font(game && !name.empty() ? game->get_font(name) : nullptr);
                                    }));
    style->color_property("color", Sexy::Color(0, 0, 0, 255),
                          properties::make_property_value_updater<Sexy::Color>([weak](Sexy::Color colour) {
                              if (const auto target = weak.lock()) target->set_color(colour);
                          }));
    return style;
}

ImageWithTextControl::ImageWithTextControl(const std::string& path, boost::weak_ptr<SceneResourcesObject> resources)
    : resources_(std::move(resources)), text_spot_(std::make_shared<popcap::TextSpot>()) {
    const std::string scene = scene_name_of(resources_);
    const std::string text_path = path + "/text";
    text_holder_ = std::make_unique<popcap::PropertySpotHolder>(text_spot_.get(), this, scene, false, text_path);
    text_spot_->set_position(text_holder_->position());
    text_spot_->set_dimensions(text_holder_->dimensions());
    style_holder_ = bind_text_style(text_spot_, text_path, resources_);

    popcap::PopCapPropertyHolder content(path, scene);
    const std::string image_name = content.property("image", "");
    if (const auto object = resources_.lock(); object && !image_name.empty()) image_ = object->get_image(image_name);
    // The control takes the picture's size; without a picture it keeps the size it had.
    if (image_) resize({image_->GetWidth(), image_->GetHeight()});

    // Used both for the starting key and as the updater, so the two cannot drift apart. With no
    // skin the text becomes empty.
    const auto set_key = [this](const std::string& key) {
        popcap::Skin* look = popcap::skin();
        text_spot_->set_text(look ? look->text(key) : std::wstring());
    };
    set_key(text_holder_->property("text_key", "", properties::make_property_value_updater<std::string>(set_key)));
    text_spot_->set_rect_alignment_hor(1);
    text_spot_->set_rect_alignment_ver(1);
}

// text_holder_ was given a raw pointer to the text spot and its updater captures this, so the
// holders go before the other members.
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
