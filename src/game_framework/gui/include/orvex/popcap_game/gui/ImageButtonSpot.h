// The picture spot of a button made of spots: one image per button state,
// placed, scaled and tinted per state, hit only on opaque pixels of the
// unscaled picture.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/ResourceLoaders.h"
#include "orvex/popcap_game/gui/ButtonWithSpots.h"

#include <sexy/Color.h>

#include <array>
#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game::gui {

class ImageButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    // With images_given the four images are kept and no image key is read;
    // otherwise the images come from "normal_image" ... through the loader.
    ImageButtonSpot(ImagePtr normal, ImagePtr active, ImagePtr selected, ImagePtr disabled,
                    const std::string& node_path, const std::string& manager_id,
                    popcap::ImageLoaderPtr image_loader, bool images_given);
    ~ImageButtonSpot() override;

    void draw(Sexy::Graphics& g, int state) override;
    math::Point2<int> position(int state) override;
    math::Dimensions2<int> dimensions(int state) override;
    bool inside(math::Point2<int> point, int state) override;

    const ImagePtr& image(int state) const { return images_.at(state); }
    float scale(int state) const { return scales_.at(state); }
    const Sexy::Color& color(int state) const { return colors_.at(state); }
    math::Point2<int> anchor(int state) const { return positions_.at(state); }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    bool input_enabled() const { return input_enabled_; }
    popcap::PopCapPropertyHolder& holder() { return holder_; }

private:
    void load_image(int state, const std::string& name);

    std::string h_align_ = "left";
    std::string v_align_ = "top";
    popcap::PopCapPropertyHolder holder_;
    popcap::ImageLoaderPtr image_loader_;
    bool input_enabled_ = true;
    std::array<ImagePtr, ButtonWithSpots::state_count> images_;
    std::array<math::Point2<int>, ButtonWithSpots::state_count> positions_{};
    std::array<float, ButtonWithSpots::state_count> scales_{1, 1, 1, 1};
    std::array<Sexy::Color, ButtonWithSpots::state_count> colors_;
};

using ImageButtonSpotPtr = std::shared_ptr<ImageButtonSpot>;

// Images from the node's image keys.
ImageButtonSpotPtr make_image_button_spot(const std::string& node_path, const std::string& manager_id,
                                          popcap::ImageLoaderPtr image_loader);
// The given images.
ImageButtonSpotPtr make_image_button_spot(ImageButtonSpot::ImagePtr normal, ImageButtonSpot::ImagePtr active,
                                          ImageButtonSpot::ImagePtr selected, ImageButtonSpot::ImagePtr disabled,
                                          const std::string& node_path, const std::string& manager_id,
                                          popcap::ImageLoaderPtr image_loader);

} // namespace orvex::popcap_game::gui
