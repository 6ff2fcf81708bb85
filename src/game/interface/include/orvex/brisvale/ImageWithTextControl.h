// A picture of the scene's resources with a text laid over it, both
// described in the scene's level data: the content path's "image" and its
// "/text" node (rectangle and "text_key" in the level data, "font" and
// "color" in the language data). The control takes the picture's size.
#pragma once

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class PropertySpotHolder;
class TextSpot;
} // namespace orvex::popcap

namespace orvex::brisvale {

class SceneResourcesObject;

// The name of the resources' scene, which is also the id of its level data
// manager; empty without a scene.
std::string scene_name_of(const boost::weak_ptr<SceneResourcesObject>& resources);

// Binds the spot's "font" (a font of the game resources of the resources'
// scene) and "color" to the node of the language data; the spot is held weakly.
std::unique_ptr<popcap::PopCapPropertyHolder> bind_text_style(const std::shared_ptr<popcap::TextSpot>& spot,
                                                              const std::string& node,
                                                              const boost::weak_ptr<SceneResourcesObject>& resources);

class ImageWithTextControl : public popcap::Control {
public:
    // The path lies in the level data of the resources' scene.
    ImageWithTextControl(const std::string& path, boost::weak_ptr<SceneResourcesObject> resources);
    ~ImageWithTextControl() override;

    void on_draw(Sexy::Graphics* g) override;

    const std::shared_ptr<Sexy::Image>& image() const { return image_; }
    popcap::TextSpot& text_spot() { return *text_spot_; }
    const std::wstring& text() const;

private:
    boost::weak_ptr<SceneResourcesObject> resources_;
    std::shared_ptr<Sexy::Image> image_;
    std::shared_ptr<popcap::TextSpot> text_spot_;
    std::unique_ptr<popcap::PropertySpotHolder> text_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> style_holder_;
};

} // namespace orvex::brisvale
