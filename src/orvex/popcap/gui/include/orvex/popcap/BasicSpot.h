// Spots: light drawables that are no widgets, a rectangle with a visible
// flag drawn and updated by the control that owns them, in its coordinates.
// ImageSpot draws one image; PropertySpotHolder publishes a spot's rectangle
// for the design-mode editor.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"

#include <m/geometry.h>
#include <sexy/Color.h>

#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap {

class Control;

class BasicSpot {
public:
    BasicSpot();
    BasicSpot(const BasicSpot&) = delete;
    BasicSpot& operator=(const BasicSpot&) = delete;
    virtual ~BasicSpot();

    virtual void on_draw(Sexy::Graphics* /*g*/) {}
    // The meaning of the result belongs to the derived spot.
    virtual bool on_update(float /*seconds*/) { return false; }
    virtual void on_position_changed() {}
    virtual void on_dimensions_changed() {}

    // on_draw while visible.
    void draw(Sexy::Graphics* g);
    // on_update, also while invisible.
    bool update(float seconds);
    const math::Rect2& rect() const;
    math::Dimensions2<int> dimensions() const;
    math::Point2<int> position() const;
    // Keeps the size; on_position_changed is called also when nothing moved.
    void set_position(math::Point2<int> position);
    void set_dimensions(math::Dimensions2<int> dimensions);
    void set_rect(const math::Rect2& rect);
    void set_visible(bool visible);
    void hide();
    bool is_visible() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ImageSpot : public BasicSpot {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    ImageSpot();
    ~ImageSpot() override;

    void on_draw(Sexy::Graphics* g) override;
    void on_dimensions_changed() override;

    // The spot's size is not changed.
    void set_image(ImagePtr image);
    const ImagePtr& image() const;
    math::Dimensions2<int> natural_size() const;
    void set_centered(bool centered);
    bool is_centered() const;
    void set_color(const Sexy::Color& color);
    const Sexy::Color& color() const;
    void set_scale(float scale);
    float scale() const;
    void set_mirror(bool mirror);
    bool is_mirrored() const;
    // Kept for callers; drawing does not read it.
    void set_source_rect(const math::Rect2& rect);
    void clear_source_rect();
    math::Rect2 source_rect() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A spot's rectangle as the properties "position" and (unless asked not to)
// "dimensions"; registering them does not move the spot, editing does.
class PropertySpotHolder : public RectanglePropertyHolder {
public:
    PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& property_set_id, bool no_dimensions,
                       bool common);
    PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& manager_id, bool no_dimensions,
                       const std::string& property_set_id);
    PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& manager_id,
                       math::Point2<int> position, bool no_dimensions, const std::string& property_set_id);

    // The owner's absolute position plus the spot's corner.
    math::Point2<int> absolute_position() const override;
    // Whether the owner lies on the top screen.
    bool is_shown() const override;
    BasicSpot* spot() const { return spot_; }
    Control* owner() const { return owner_; }

private:
    void register_spot_properties(bool no_dimensions);

    BasicSpot* spot_;
    Control* owner_;
    bool registering_ = false;
};

} // namespace orvex::popcap
