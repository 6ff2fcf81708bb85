/*
 * Shows an image in the property window: a context reports the image's size and draws it, and a
 * register function ties such a context to a property.
 */
#include "orvex/popcap/PropertyWndImageInfoContext.h"

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::popcap {

PropertyWndImageInfoContext::PropertyWndImageInfoContext(std::shared_ptr<Sexy::Image> image, math::Point2<int> point)
    : image_(std::move(image)), point_(point) {}

math::Dimensions2<int> PropertyWndImageInfoContext::size() {
    if (!image_) return {0, 0};
    return {image_->GetWidth(), image_->GetHeight()};
}

void PropertyWndImageInfoContext::draw(Sexy::Graphics* g) {
    if (image_ && g) g->DrawImage(image_.get(), 0, 0);
}

// Registering again replaces the earlier entry, as that is removed first; a null image just
// removes it. Without an info holder nothing happens.
void register_property_image_info(const std::string& holder, const std::string& property,
                                  const std::string& manager_id, std::shared_ptr<Sexy::Image> image) {
    PropertyWndInfoHolder* info = property_wnd_info();
    if (!info) return;
    info->remove_info(holder, property, manager_id);
    if (image) info->add_info(holder, property, manager_id, std::make_shared<PropertyWndImageInfoContext>(std::move(image)), 3);
}

} // namespace orvex::popcap
