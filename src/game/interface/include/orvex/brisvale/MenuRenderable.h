// A named picture of the game resources shown on demand (the main menu's
// background and foreground): the image of that name, else an a3d animation
// of that name played in place. Nothing is loaded before load.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap::a3d {
class AnimationRender;
}

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::brisvale {

class MenuRenderable : public popcap_game::BaseRenderable {
public:
    MenuRenderable(std::string name, boost::weak_ptr<popcap_game::GameResources> resources);
    ~MenuRenderable() override;

    void on_update(float seconds) override;
    // The picture at (0, 0), else the animation at its own place.
    void on_draw(Sexy::Graphics& g) override;

    // The first call after construction or unload fetches the content; true
    // while there is a picture or an animation.
    bool load();
    // Drops the content and releases the picture in the game resources.
    void unload();

    const std::string& name() const { return name_; }
    const std::shared_ptr<Sexy::Image>& picture() const { return picture_; }
    const std::shared_ptr<popcap::a3d::AnimationRender>& animation() const { return animation_; }
    bool is_unloaded() const { return unloaded_; }

private:
    std::string name_;
    boost::weak_ptr<popcap_game::GameResources> resources_;
    std::shared_ptr<Sexy::Image> picture_;
    std::shared_ptr<popcap::a3d::AnimationRender> animation_;
    bool unloaded_ = true;
};

} // namespace orvex::brisvale
