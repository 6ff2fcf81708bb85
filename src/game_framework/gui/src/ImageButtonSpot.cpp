/*
 * Draws and hit-tests one image of a button, with a separate image, position, scale and colour for
 * each button state. The constructor binds these to keys of a property node, and the callbacks
 * store new values in arrays indexed by state. draw() and inside() both get their place from
 * position(), which aligns the scaled size afresh on each call, so a changed property needs no
 * further refresh.
 */
#include "orvex/popcap_game/gui/ImageButtonSpot.h"

#include "orvex/popcap_game/gui/PropertyBinding.h"

#include "orvex/popcap/utils.h"
#include "orvex/popcap_game/Renderables.h"

#include <m/clock.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::popcap_game::gui {

namespace {
// This is both the default colour and the value draw() compares with to see that no tint is
// needed.
const Sexy::Color white(255, 255, 255, 255);
} // namespace

ImageButtonSpot::ImageButtonSpot(ImagePtr normal, ImagePtr active, ImagePtr selected, ImagePtr disabled,
                                 const std::string& node_path, const std::string& manager_id,
                                 popcap::ImageLoaderPtr image_loader, bool images_given)
    : holder_(node_path, manager_id), image_loader_(std::move(image_loader)) {
    ORVEX_PROFILE("ImageButtonSpot::ctor");
    // Until a colour arrives through a binding, each state draws untinted.
    colors_.fill(white);
    constexpr int n = ButtonWithSpots::state_count;
    // With images given, the "_image" keys are not bound, so the property node cannot replace
    // them. The order normal, active, selected, disabled matches the state indexes 0 to 3.
    if (images_given) {
        images_ = {std::move(normal), std::move(active), std::move(selected), std::move(disabled)};
    } else {
        // The state index is captured by value, so each callback keeps its own slot after the loop
        // has ended; a captured reference would dangle.
        for (int s = 0; s < n; ++s)
            detail::bind<std::string>(holder_, spots::state_key(s, "_image"), "",
                                      [this, s](const std::string& name) { load_image(s, name); });
    }
    for (int s = 0; s < n; ++s)
        detail::bind<math::Point2<int>>(holder_, spots::state_key(s, "_position"), {0, 0},
                                        [this, s](const math::Point2<int>& p) { positions_[s] = p; });
    for (int s = 0; s < n; ++s)
        detail::bind<float>(holder_, spots::state_key(s, "_scale"), 1.0f,
                            [this, s](const float& scale) { scales_[s] = scale; });
    for (int s = 0; s < n; ++s)
        detail::bind<Sexy::Color>(holder_, spots::state_key(s, "_color"), white,
                                  [this, s](const Sexy::Color& c) { colors_[s] = c; });
    detail::bind<std::string>(holder_, "h_align", "left", [this](const std::string& a) { h_align_ = a; });
    detail::bind<std::string>(holder_, "v_align", "top", [this](const std::string& a) { v_align_ = a; });
    detail::bind<bool>(holder_, "input_enabled", true, [this](const bool& on) { input_enabled_ = on; });
    detail::bind<int>(holder_, "deep_level", 0, [this](const int& level) { set_level(level); });
    spots::register_alignment_choices(holder_, false);
}

ImageButtonSpot::~ImageButtonSpot() = default;

// An empty name or a missing loader clears the image. The state then measures 0 by 0, draws
// nothing and takes no hits.
void ImageButtonSpot::load_image(int state, const std::string& name) {
    images_[state] = name.empty() || !image_loader_ ? nullptr : image_loader_->load(name);
}

math::Dimensions2<int> ImageButtonSpot::dimensions(int state) {
    ORVEX_PROFILE("ImageButtonSpot::dimensions");
    // The checked at() comes first, so a state out of range throws before the unchecked scales_
    // lookup below.
    const ImagePtr& image = images_.at(state);
    if (!image) return {0, 0};
    return spots::scaled(scales_[state], {image->GetWidth(), image->GetHeight()});
}

// Alignment works on the scaled size, so changing the scale can move the top left corner when the
// spot is not aligned left and top.
math::Point2<int> ImageButtonSpot::position(int state) {
    ORVEX_PROFILE("ImageButtonSpot::position");
    return spots::align(positions_.at(state), dimensions(state), h_align_, v_align_);
}

void ImageButtonSpot::draw(Sexy::Graphics& g, int state) {
    ORVEX_PROFILE("ImageButtonSpot::draw");
    Sexy::Image* image = images_.at(state).get();
    const float scale = scales_[state];
    // A scale of 0 or below hides the state, and so does a missing image.
    if (!image || scale <= 0) return;
    const math::Point2<int> at = position(state);
    const Sexy::Color& colour = colors_[state];
    // The scale is tested first because the scaled call takes the colour too: a red image at scale
    // 0.5 is handled here, and the two branches below see only scale 1.
    if (scale != 1.0f)
        popcap::draw_image_scaled(image, &g, at.x, at.y, colour, scale, 0);
    else if (colour == white)
        popcap::draw_image(image, &g, at.x, at.y);
    else
        popcap::draw_image_colored(image, &g, at.x, at.y, colour, 0);
}

// The hit test follows the picture's shape, not its rectangle, so a click on a transparent pixel
// misses. With input_enabled off, the spot still draws but no point is inside.
bool ImageButtonSpot::inside(math::Point2<int> point, int state) {
    ORVEX_PROFILE("ImageButtonSpot::inside");
    Sexy::Image* image = images_.at(state).get();
    if (!input_enabled_ || !image) return false;
    const math::Point2<int> at = position(state);
    // The point is made relative to the spot's corner: with the spot at (100, 50), the point (110,
    // 60) tests pixel (10, 10).
    return is_image_pixel_opaque(image, {point.x - at.x, point.y - at.y});
}

ImageButtonSpotPtr make_image_button_spot(const std::string& node_path, const std::string& manager_id,
                                          popcap::ImageLoaderPtr image_loader) {
    // The final false makes the constructor bind the "_image" keys, so the null images here are
    // only placeholders.
    return std::make_shared<ImageButtonSpot>(nullptr, nullptr, nullptr, nullptr, node_path, manager_id,
                                             std::move(image_loader), false);
}

ImageButtonSpotPtr make_image_button_spot(ImageButtonSpot::ImagePtr normal, ImageButtonSpot::ImagePtr active,
                                          ImageButtonSpot::ImagePtr selected, ImageButtonSpot::ImagePtr disabled,
                                          const std::string& node_path, const std::string& manager_id,
                                          popcap::ImageLoaderPtr image_loader) {
    // The final true keeps the given images, even null ones, and leaves the "_image" keys unbound.
    return std::make_shared<ImageButtonSpot>(std::move(normal), std::move(active), std::move(selected),
                                             std::move(disabled), node_path, manager_id, std::move(image_loader),
                                             true);
}

} // namespace orvex::popcap_game::gui
