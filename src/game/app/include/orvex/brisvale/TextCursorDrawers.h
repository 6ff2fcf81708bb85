// The drawers of text cursors: a caption kept inside the window, or a
// caption placed beside a pointer picture or animation.
#pragma once

#include <d3d/framework/CursorImageDrawer.h>
#include <m/geometry.h>

#include <memory>
#include <string>

namespace orvex::popcap::a3d {
class Animation;
class AnimationRender;
} // namespace orvex::popcap::a3d

namespace orvex::brisvale {

// The caption centred on the cursor, moved so that it never leaves the window.
class TextCursorImageDrawer : public Sexy::CursorImageDrawer {
public:
    using CursorImageDrawer::CursorImageDrawer;
    void draw(Sexy::Graphics* g, int x, int y) override;
    // The caption's centre for a cursor at (x, y) in a window of w x h.
    static math::Point2<int> caption_centre(math::Point2<int> cursor, math::Dimensions2<int> caption,
                                            math::Dimensions2<int> window);
};

// The pointer centred on the cursor, the caption at the cursor plus the
// offset, aligned by its size and kept inside the window.
class TextPointerCursorImageDrawer : public Sexy::CursorImageDrawer {
public:
    TextPointerCursorImageDrawer(std::shared_ptr<Sexy::Image> caption, std::shared_ptr<Sexy::Image> pointer,
                                 math::Point2<int> offset, std::string h_align, std::string v_align);
    // An AnimationRender over the animation, when there is one.
    TextPointerCursorImageDrawer(std::shared_ptr<Sexy::Image> caption,
                                 std::shared_ptr<popcap::a3d::Animation> pointer, math::Point2<int> offset,
                                 std::string h_align, std::string v_align);
    ~TextPointerCursorImageDrawer() override;

    void update(float seconds) override;
    void draw(Sexy::Graphics* g, int x, int y) override;

    // The caption's top-left corner.
    static math::Point2<int> caption_corner(math::Point2<int> cursor, math::Dimensions2<int> caption,
                                            math::Point2<int> offset, const std::string& h_align,
                                            const std::string& v_align, math::Dimensions2<int> window);

    const std::shared_ptr<Sexy::Image>& pointer_image() const { return pointer_image_; }
    const std::shared_ptr<popcap::a3d::AnimationRender>& pointer_animation() const { return pointer_animation_; }
    math::Point2<int> offset() const { return {offset_x_, offset_y_}; }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }

private:
    std::shared_ptr<Sexy::Image> pointer_image_;
    std::shared_ptr<popcap::a3d::AnimationRender> pointer_animation_;
    int offset_x_ = 0;
    int offset_y_ = 0;
    std::string h_align_;
    std::string v_align_;
};

} // namespace orvex::brisvale
