// The property window's preview of a property that names an image: the
// image's size and the image itself drawn at (0, 0).
#pragma once

#include <orvex/popcap/DesignMode.h>

#include <m/geometry.h>

#include <memory>

namespace Sexy {
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap {

class PropertyWndImageInfoContext : public PropertyWndInfoContext {
public:
    explicit PropertyWndImageInfoContext(std::shared_ptr<Sexy::Image> image, math::Point2<int> point = {0, 0});

    math::Point2<int> point() override { return point_; }
    // (0, 0) without an image.
    math::Dimensions2<int> size() override;
    // Nothing without an image.
    void draw(Sexy::Graphics* g) override;
    const std::shared_ptr<Sexy::Image>& image() const { return image_; }

private:
    std::shared_ptr<Sexy::Image> image_;
    math::Point2<int> point_;
};

// Registers the image's preview for a property in the design-mode registry
// (kind 3), first removing the old one; no image removes it only. Nothing
// outside design mode.
void register_property_image_info(const std::string& holder, const std::string& property,
                                  const std::string& manager_id, std::shared_ptr<Sexy::Image> image);

} // namespace orvex::popcap
