// Statics: controls that only show something. StaticImage shows a skin image
// through an image spot; StaticAnimation3D plays an a3d animation.
#pragma once

#include "orvex/popcap/BasicSpot.h"
#include "orvex/popcap/Control.h"

#include <memory>
#include <string>

namespace orvex::popcap {

class BasicStatic : public Control {
public:
    BasicStatic();
    BasicStatic(const std::string& name, const std::string& property_manager_id);
    BasicStatic(Control* parent, const std::string& name, const std::string& property_manager_id);
    ~BasicStatic() override;

    // true: the framework passes the widget over for mouse input.
    void set_mouse_transparent(bool transparent);
};

class StaticImage : public BasicStatic {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    // The name is the image id (a skin node with "path", or a resource id).
    StaticImage();
    StaticImage(const std::string& name, const std::string& property_manager_id);
    explicit StaticImage(Control* parent);
    StaticImage(Control* parent, const std::string& name, const std::string& property_manager_id);
    ~StaticImage() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;
    void on_dimensions_changed() override;

    // A new id reloads the image.
    void set_image_id(const std::string& id);
    const std::string& image_id() const;
    // Looks the id up as a skin node, then as a resource id.
    void reload();
    // A non-empty image also resizes the control to it.
    void set_image(ImagePtr image);
    const ImagePtr& image() const;
    void set_scale(float scale);
    float scale() const;
    void set_mirror(bool mirror);
    bool is_mirrored() const;
    math::Dimensions2<int> natural_size() const;
    ImageSpot& spot();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class StaticAnimation3D : public Control {
public:
    using RenderPtr = std::shared_ptr<a3d::AnimationRender>;

    StaticAnimation3D();
    explicit StaticAnimation3D(RenderPtr render);
    StaticAnimation3D(const std::string& name, const std::string& property_manager_id);
    ~StaticAnimation3D() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    void set_render(RenderPtr render) { render_ = std::move(render); }
    const RenderPtr& render() const { return render_; }

private:
    RenderPtr render_;
};

} // namespace orvex::popcap
