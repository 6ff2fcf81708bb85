#include "orvex/popcap/BasicSpot.h"

#include "orvex/popcap/Control.h"

#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>

namespace orvex::popcap {

struct BasicSpot::Impl {
    math::Rect2 rect;
    bool visible = true;
};

BasicSpot::BasicSpot() : impl_(std::make_unique<Impl>()) {}
BasicSpot::~BasicSpot() = default;

void BasicSpot::draw(Sexy::Graphics* g) {
    if (impl_->visible) on_draw(g);
}

bool BasicSpot::update(float seconds) { return on_update(seconds); }
const math::Rect2& BasicSpot::rect() const { return impl_->rect; }
math::Dimensions2<int> BasicSpot::dimensions() const { return impl_->rect.dimensions(); }
math::Point2<int> BasicSpot::position() const { return {impl_->rect.left, impl_->rect.top}; }

void BasicSpot::set_position(math::Point2<int> position) {
    math::Rect2& r = impl_->rect;
    if (position != this->position()) r = math::Rect2(position, r.dimensions());
    on_position_changed();
}

void BasicSpot::set_dimensions(math::Dimensions2<int> dimensions) {
    math::Rect2& r = impl_->rect;
    if (dimensions == r.dimensions()) return;
    r.right = r.left + dimensions.width;
    r.bottom = r.top + dimensions.height;
    on_dimensions_changed();
}

void BasicSpot::set_rect(const math::Rect2& rect) {
    const math::Rect2 old = impl_->rect;
    if (rect == old) return;
    impl_->rect = rect;
    if (rect.left != old.left || rect.top != old.top) on_position_changed();
    if (rect.dimensions() != old.dimensions()) on_dimensions_changed();
}

void BasicSpot::set_visible(bool visible) { impl_->visible = visible; }
void BasicSpot::hide() { impl_->visible = false; }
bool BasicSpot::is_visible() const { return impl_->visible; }

// ---- ImageSpot ---------------------------------------------------------------------

struct ImageSpot::Impl {
    ImagePtr image;
    math::Rect2 source;
    bool source_set = false;
    bool centered = false;
    Sexy::Color color = Sexy::Color::White;
    float scale = 1.0f;
    bool mirror = false;
};

ImageSpot::ImageSpot() : impl_(std::make_unique<Impl>()) {}
ImageSpot::~ImageSpot() = default;

void ImageSpot::on_draw(Sexy::Graphics* g) {
    Sexy::Image* image = impl_->image.get();
    if (!image || !g) return;
    const math::Rect2& r = rect();
    const int iw = image->GetWidth(), ih = image->GetHeight();
    const int sw = r.right - r.left, sh = r.bottom - r.top;
    int x = r.left, y = r.top;
    if (impl_->centered) {
        x += (sw - iw) / 2;
        y += (sh - ih) / 2;
    }
    const bool tinted = !(impl_->color == Sexy::Color::White);
    const Sexy::Color saved_color = g->GetColor();
    const bool saved_colorize = g->GetColorizeImages();
    if (tinted) {
        g->SetColor(impl_->color);
        g->SetColorizeImages(true);
    }
    const float s = impl_->scale;
    if (s == 1.0f) {
        const Sexy::Rect source(0, 0, std::min(sw, iw), std::min(sh, ih));
        if (impl_->mirror)
            g->DrawImageMirror(image, x, y, source, true);
        else
            g->DrawImage(image, x, y, source);
    } else {
        const float fw = static_cast<float>(iw), fh = static_cast<float>(ih);
        const Sexy::Rect dest(x + static_cast<int>((1.0f - s) * fw * 0.5f + 0.5f),
                              y + static_cast<int>((1.0f - s) * fh * 0.5f + 0.5f), static_cast<int>(fw * s + 0.5f),
                              static_cast<int>(fh * s + 0.5f));
        const Sexy::Rect source(0, 0, iw, ih);
        if (impl_->mirror)
            g->DrawImageMirror(image, dest, source, true);
        else
            g->DrawImage(image, dest, source);
    }
    if (tinted) {
        g->SetColor(saved_color);
        g->SetColorizeImages(saved_colorize);
    }
}

void ImageSpot::on_dimensions_changed() { BasicSpot::on_dimensions_changed(); }

void ImageSpot::set_image(ImagePtr image) { impl_->image = std::move(image); }
const ImageSpot::ImagePtr& ImageSpot::image() const { return impl_->image; }

math::Dimensions2<int> ImageSpot::natural_size() const {
    if (!impl_->image) return {0, 0};
    return {impl_->image->GetWidth(), impl_->image->GetHeight()};
}

void ImageSpot::set_centered(bool centered) { impl_->centered = centered; }
bool ImageSpot::is_centered() const { return impl_->centered; }
void ImageSpot::set_color(const Sexy::Color& color) { impl_->color = color; }
const Sexy::Color& ImageSpot::color() const { return impl_->color; }
void ImageSpot::set_scale(float scale) { impl_->scale = scale; }
float ImageSpot::scale() const { return impl_->scale; }
void ImageSpot::set_mirror(bool mirror) { impl_->mirror = mirror; }
bool ImageSpot::is_mirrored() const { return impl_->mirror; }

void ImageSpot::set_source_rect(const math::Rect2& rect) {
    impl_->source_set = true;
    if (!(rect == impl_->source)) impl_->source = rect;
}

void ImageSpot::clear_source_rect() { impl_->source_set = false; }

math::Rect2 ImageSpot::source_rect() const {
    if (impl_->source_set) return impl_->source;
    const math::Dimensions2<int> size = natural_size();
    return {0, 0, size.width, size.height};
}

// ---- PropertySpotHolder ------------------------------------------------------------

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& property_set_id,
                                       bool no_dimensions, bool common)
    : RectanglePropertyHolder(property_set_id, common), spot_(spot), owner_(owner) {
    register_spot_properties(no_dimensions);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& manager_id,
                                       bool no_dimensions, const std::string& property_set_id)
    : RectanglePropertyHolder(property_set_id, manager_id), spot_(spot), owner_(owner) {
    register_spot_properties(no_dimensions);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& manager_id,
                                       math::Point2<int> position, bool no_dimensions,
                                       const std::string& property_set_id)
    : RectanglePropertyHolder(property_set_id, position, spot->dimensions(), manager_id), spot_(spot),
      owner_(owner) {
    register_spot_properties(no_dimensions);
}

void PropertySpotHolder::register_spot_properties(bool no_dimensions) {
    // The updaters run at once while registering; only later edits reach the spot.
    registering_ = true;
    BasicSpot* spot = spot_;
    point_property("position", spot->position(),
                   properties::make_property_value_updater<const math::Point2<int>&>(
                       [this, spot](const math::Point2<int>& p) {
                           if (!registering_) spot->set_position(p);
                       }));
    if (!no_dimensions)
        dimensions_property("dimensions", spot->dimensions(),
                            properties::make_property_value_updater<const math::Dimensions2<int>&>(
                                [this, spot](const math::Dimensions2<int>& d) {
                                    if (!registering_) spot->set_dimensions(d);
                                }));
    registering_ = false;
}

math::Point2<int> PropertySpotHolder::absolute_position() const {
    const math::Point2<int> base = owner_ ? owner_->absolute_position() : math::Point2<int>();
    return {base.x + spot_->rect().left, base.y + spot_->rect().top};
}

bool PropertySpotHolder::is_shown() const { return owner_ && owner_->is_on_top_screen(); }

} // namespace orvex::popcap
