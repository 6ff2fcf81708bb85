#include "orvex/popcap/BasicStatic.h"

#include "orvex/popcap/Skin.h"

#include <sexy/Flags.h>
#include <sexy/Image.h>
#include <sexy/Widget.h>

namespace orvex::popcap {

BasicStatic::BasicStatic() = default;

BasicStatic::BasicStatic(const std::string& name, const std::string& property_manager_id)
    : Control(name, property_manager_id) {}

BasicStatic::BasicStatic(Control* parent, const std::string& name, const std::string& property_manager_id)
    : Control(parent, name, property_manager_id) {}

BasicStatic::~BasicStatic() = default;

void BasicStatic::set_mouse_transparent(bool transparent) {
    Sexy::FlagsMod& mod = widget()->mWidgetFlagsMod;
    if (transparent) {
        mod.mRemoveFlags |= Sexy::WIDGETFLAGS_ALLOW_MOUSE;
        mod.mAddFlags &= ~Sexy::WIDGETFLAGS_ALLOW_MOUSE;
    } else {
        mod.mAddFlags |= Sexy::WIDGETFLAGS_ALLOW_MOUSE;
        mod.mRemoveFlags &= ~Sexy::WIDGETFLAGS_ALLOW_MOUSE;
    }
}

// ---- StaticImage -------------------------------------------------------------------

struct StaticImage::Impl {
    std::string image_id;
    ImageSpot spot;
};

StaticImage::StaticImage() : impl_(std::make_unique<Impl>()) {}

StaticImage::StaticImage(const std::string& name, const std::string& property_manager_id)
    : BasicStatic(name, property_manager_id), impl_(std::make_unique<Impl>()) {
    impl_->image_id = name;
    reload();
}

StaticImage::StaticImage(Control* parent)
    : BasicStatic(parent, std::string(), lang_property_manager_id), impl_(std::make_unique<Impl>()) {}

StaticImage::StaticImage(Control* parent, const std::string& name, const std::string& property_manager_id)
    : BasicStatic(parent, name, property_manager_id), impl_(std::make_unique<Impl>()) {
    impl_->image_id = name;
    reload();
}

StaticImage::~StaticImage() = default;

bool StaticImage::content_flag() { return true; }

void StaticImage::on_draw(Sexy::Graphics* g) {
    BasicStatic::on_draw(g);
    impl_->spot.draw(g);
}

void StaticImage::on_dimensions_changed() {
    BasicStatic::on_dimensions_changed();
    impl_->spot.set_dimensions(dimensions());
}

void StaticImage::set_image_id(const std::string& id) {
    if (id == impl_->image_id) return;
    impl_->image_id = id;
    reload();
}

const std::string& StaticImage::image_id() const { return impl_->image_id; }

void StaticImage::reload() {
    const std::string& id = impl_->image_id;
    if (id.empty()) return;
    ImagePtr image;
    if (Skin* look = skin()) {
        image = look->node_image(id, false);
        if (!image) image = look->find_image(id);
    }
    impl_->spot.set_image(std::move(image));
    impl_->spot.set_dimensions(dimensions());
}

void StaticImage::set_image(ImagePtr image) {
    impl_->spot.set_image(image);
    if (image) resize({image->GetWidth(), image->GetHeight()});
}

const StaticImage::ImagePtr& StaticImage::image() const { return impl_->spot.image(); }
void StaticImage::set_scale(float scale) { impl_->spot.set_scale(scale); }
float StaticImage::scale() const { return impl_->spot.scale(); }
void StaticImage::set_mirror(bool mirror) { impl_->spot.set_mirror(mirror); }
bool StaticImage::is_mirrored() const { return impl_->spot.is_mirrored(); }
math::Dimensions2<int> StaticImage::natural_size() const { return impl_->spot.natural_size(); }
ImageSpot& StaticImage::spot() { return impl_->spot; }

// ---- StaticAnimation3D -------------------------------------------------------------

StaticAnimation3D::StaticAnimation3D() = default;
StaticAnimation3D::StaticAnimation3D(RenderPtr render) : render_(std::move(render)) {}

StaticAnimation3D::StaticAnimation3D(const std::string& name, const std::string& property_manager_id)
    : Control(name, property_manager_id) {}

StaticAnimation3D::~StaticAnimation3D() = default;

void StaticAnimation3D::on_update(float seconds) {
    if (render_) render_->update(seconds);
}

void StaticAnimation3D::on_draw(Sexy::Graphics* g) {
    if (render_ && g) render_->render(*g);
}

} // namespace orvex::popcap
