/*
 * Places cursor captions so that they stay in the window, and draws them alone or beside a
 * pointer. The arithmetic works on one axis at a time in small helpers; the static functions
 * combine both axes and take the window size as an argument, so they can be used without a running
 * application. The draw methods supply the real sizes and do the drawing.
 */
#include "orvex/brisvale/TextCursorDrawers.h"

#include <orvex/popcap/a3d/AnimationRender.h>

#include <m/clock.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

namespace {

math::Dimensions2<int> window_size() {
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    // Without an application a size of 1024 x 768 is assumed.
    return app ? math::Dimensions2<int>{app->mWidth, app->mHeight} : math::Dimensions2<int>{1024, 768};
}

// The centre of a length inside [0, limit]: the low side wins.
int centred(int at, int length, int limit) {
    // With length 100 and limit 800, a cursor at 10 gives 50, one at 790 gives 750, and 400 stays.
    // With length 1000 the first test wins and gives 500, so the start of the text remains
    // visible.
    if (at - length / 2 < 0) return length / 2;
    if (at + length / 2 > limit) return limit - length / 2;
    return at;
}

// Turns an anchor into the low edge of the caption. At 300 with length 80, the far side gives 220
// and "center" 260; other words, "left" and "top" among them, give 300.
int aligned(int at, int length, const std::string& align, const char* far_side) {
    if (align == far_side) return at - length;
    if (align == "center") return at - length / 2;
    return at;
}

// Moves a low edge so that the length fits, provided it is no longer than limit: 760 with length
// 80 and limit 800 becomes 720.
int clamped(int at, int length, int limit) {
    if (at < 0) return 0;
    if (at + length > limit) return limit - length;
    return at;
}

} // namespace

math::Point2<int> TextCursorImageDrawer::caption_centre(math::Point2<int> cursor, math::Dimensions2<int> caption,
                                                        math::Dimensions2<int> window) {
    return {centred(cursor.x, caption.width, window.width), centred(cursor.y, caption.height, window.height)};
}

void TextCursorImageDrawer::draw(Sexy::Graphics* g, int x, int y) {
    if (!g || !image()) return;
    const math::Point2<int> centre =
        caption_centre({x, y}, {image()->GetWidth(), image()->GetHeight()}, window_size());
    // The base class receives the corrected centre, not a corner.
    CursorImageDrawer::draw(g, centre.x, centre.y);
}

TextPointerCursorImageDrawer::TextPointerCursorImageDrawer(std::shared_ptr<Sexy::Image> caption,
                                                           std::shared_ptr<Sexy::Image> pointer,
                                                           math::Point2<int> offset, std::string h_align,
                                                           std::string v_align)
    : CursorImageDrawer(std::move(caption)), pointer_image_(std::move(pointer)), offset_x_(offset.x),
      offset_y_(offset.y), h_align_(std::move(h_align)), v_align_(std::move(v_align)) {}

TextPointerCursorImageDrawer::TextPointerCursorImageDrawer(std::shared_ptr<Sexy::Image> caption,
                                                           std::shared_ptr<popcap::a3d::Animation> pointer,
                                                           math::Point2<int> offset, std::string h_align,
                                                           std::string v_align)
    : CursorImageDrawer(std::move(caption)), offset_x_(offset.x), offset_y_(offset.y), h_align_(std::move(h_align)),
      v_align_(std::move(v_align)) {
    // A null animation leaves both pointer members empty, and draw then shows the caption alone.
    if (pointer) {
        pointer_animation_ = std::make_shared<popcap::a3d::AnimationRender>();
        pointer_animation_->set_animation(std::move(pointer));
    }
}

TextPointerCursorImageDrawer::~TextPointerCursorImageDrawer() = default;

void TextPointerCursorImageDrawer::update(float seconds) {
    // Only an animation depends on time; a still pointer needs no update.
    if (pointer_animation_) pointer_animation_->update(seconds);
}

// Aligns first, then clamps, so the window edge overrides the alignment. Cursor (780, 20), offset
// (16, 16), caption 60 x 20, "left" and "top" in 800 x 600: x starts at 796 and is pulled back to
// 740, y stays 36.
math::Point2<int> TextPointerCursorImageDrawer::caption_corner(math::Point2<int> cursor, math::Dimensions2<int> caption,
                                                               math::Point2<int> offset, const std::string& h_align,
                                                               const std::string& v_align,
                                                               math::Dimensions2<int> window) {
    const int tx = aligned(cursor.x + offset.x, caption.width, h_align, "right");
    const int ty = aligned(cursor.y + offset.y, caption.height, v_align, "bottom");
    return {clamped(tx, caption.width, window.width), clamped(ty, caption.height, window.height)};
}

void TextPointerCursorImageDrawer::draw(Sexy::Graphics* g, int x, int y) {
    ORVEX_PROFILE("TextPointerCursorImageDrawer::draw");
    if (!g) return;
    if (pointer_image_) {
        // Half the size is taken off so that the picture's middle lies on the cursor. The pointer
        // itself is not clamped and may be cut off at the edge.
        g->DrawImage(pointer_image_.get(), x - pointer_image_->GetWidth() / 2, y - pointer_image_->GetHeight() / 2);
    } else if (pointer_animation_) {
        pointer_animation_->set_position({float(x), float(y)});
        pointer_animation_->render(*g);
    }
    // The caption is drawn last and so lies over the pointer where they overlap. A missing caption
    // still leaves the pointer visible.
    const std::shared_ptr<Sexy::Image>& caption = image();
    if (!caption) return;
    const math::Point2<int> corner = caption_corner({x, y}, {caption->GetWidth(), caption->GetHeight()},
                                                    {offset_x_, offset_y_}, h_align_, v_align_, window_size());
    g->DrawImage(caption.get(), corner.x, corner.y);
}

} // namespace orvex::brisvale
