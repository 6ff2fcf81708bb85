/*
 * Draws the owner's text markup into an image of the text's size and places it within the owner's
 * box. The position asked for is kept apart from the aligned one, so a change of alignment or text
 * can recompute the offset without adding it twice.
 */
#include "orvex/brisvale/TextSceneObjectRenderable.h"

#include "orvex/brisvale/TextSceneObject.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

TextSceneObjectRenderable::TextSceneObjectRenderable(TextSceneObject& owner)
    : SceneObjectRenderable(nullptr, nullptr, std::weak_ptr<properties::PropertyHolder>(), owner.deep_level()),
      owner_(&owner) {}

void TextSceneObjectRenderable::set_horizontal_alignment(std::int32_t align) {
    h_align_ = align;
    set_position_f(requested_);
}

void TextSceneObjectRenderable::set_vertical_alignment(std::int32_t align) {
    v_align_ = align;
    set_position_f(requested_);
}

void TextSceneObjectRenderable::set_position_f(popcap_game::FloatPoint position) {
    requested_ = position;
    const math::Dimensions2<int> box = dimensions();
    const math::Dimensions2<int> text = owner_->markup().dimensions();
    // For a box 200 wide and text 120 wide, 1 centres with 40, 2 aligns to the far edge with 80,
    // and other values give 0. Text larger than the box gives a negative offset.
    const auto offset = [](std::int32_t align, int room, int size) {
        return align == 1 ? (room - size) / 2 : align == 2 ? room - size : 0;
    };
    offset_ = {offset(h_align_, box.width, text.width), offset(v_align_, box.height, text.height)};
    SceneObjectRenderable::set_position_f({position.x + float(offset_.x), position.y + float(offset_.y)});
}

bool TextSceneObjectRenderable::inside(math::Point2<int> point) {
    return SceneObjectRenderable::inside({point.x - offset_.x, point.y - offset_.y});
}

math::Dimensions2<int> TextSceneObjectRenderable::dimensions() { return owner_->dimensions(); }

void TextSceneObjectRenderable::render_text() {
    popcap::TextMarkup& markup = owner_->markup();
    const math::Dimensions2<int> size = markup.dimensions();
    if (size.width <= 0 || size.height <= 0) {
        set_image(nullptr);
    } else {
        auto image = std::make_shared<Sexy::MemoryImage>(size.width, size.height);
        image->Clear();
        // The image covers just the text, so the markup is drawn at the origin and then gets its
        // own position back.
        const math::Point2<int> kept = markup.position();
        markup.set_position({0, 0});
        {
            Sexy::Graphics g(image.get());
            markup.draw(&g);
        }
        markup.set_position(kept);
        set_image(std::move(image));
    }
    // The new text may differ in size, which changes the alignment offset.
    set_position_f(requested_);
}

} // namespace orvex::brisvale
