/*
 * Draws one named resource, as a still picture if there is one and otherwise as an animation.
 * load() and unload() both turn on unloaded_, so a repeated call of either changes nothing. The
 * resources are held weakly and locked for each use.
 */
#include "orvex/brisvale/MenuRenderable.h"

#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap_game/GameResources.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

MenuRenderable::MenuRenderable(std::string name, boost::weak_ptr<popcap_game::GameResources> resources)
    : name_(std::move(name)), resources_(std::move(resources)) {}

MenuRenderable::~MenuRenderable() = default;

void MenuRenderable::on_update(float seconds) {
    if (animation_) animation_->update(seconds);
}

void MenuRenderable::on_draw(Sexy::Graphics& g) {
    if (picture_) g.DrawImage(picture_.get(), 0, 0);
    else if (animation_) animation_->render(g);
}

bool MenuRenderable::load() {
    if (unloaded_) {
        // Cleared before the lookup, so a load that finds nothing is not tried again until
        // unload() sets the flag.
        unloaded_ = false;
        picture_.reset();
        animation_.reset();
        if (const boost::shared_ptr<popcap_game::GameResources> resources = resources_.lock()) {
            picture_ = resources->get_image(name_);
            if (!picture_)
                if (auto animation = resources->get_animation(name_)) {
                    animation_ = std::make_shared<popcap::a3d::AnimationRender>();
                    animation_->set_animation(std::move(animation));
                }
        }
    }
    return picture_ || animation_;
}

void MenuRenderable::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    // Our own references go first, then the resources are told to unload the image.
    picture_.reset();
    animation_.reset();
    if (const boost::shared_ptr<popcap_game::GameResources> resources = resources_.lock()) resources->unload_image(name_);
}

} // namespace orvex::brisvale
