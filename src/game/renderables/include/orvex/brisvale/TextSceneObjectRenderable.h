// The picture of a text object: its markup rendered into an image, placed in
// the object's box by the object's alignments.
#pragma once

#include "orvex/brisvale/SceneObjectRenderables.h"

namespace orvex::brisvale {

class TextSceneObject;

class TextSceneObjectRenderable : public SceneObjectRenderable {
public:
    // No image until render_text; the object's deep level as depth.
    explicit TextSceneObjectRenderable(TextSceneObject& owner);

    // 0 left, 1 centre, 2 right; the picture is placed again.
    void set_horizontal_alignment(std::int32_t align);
    // 0 top, 1 centre, 2 bottom.
    void set_vertical_alignment(std::int32_t align);
    // The markup drawn into a new image of its laid-out size (none when empty).
    void render_text();

    // The text sits at the requested point plus its offset in the box.
    void set_position_f(popcap_game::FloatPoint position) override;
    // The requested point, without the offset.
    popcap_game::FloatPoint position_f() const override { return requested_; }
    // The text's pixels, moved by the offset.
    bool inside(math::Point2<int> point) override;
    // The object's box, not the text's size.
    math::Dimensions2<int> dimensions() override;

    std::int32_t horizontal_alignment() const { return h_align_; }
    std::int32_t vertical_alignment() const { return v_align_; }
    popcap_game::FloatPoint requested_position() const { return requested_; }
    // Where the text lies in the box, by the alignments.
    math::Point2<int> offset() const { return offset_; }

private:
    TextSceneObject* owner_;
    std::int32_t h_align_ = 0;
    std::int32_t v_align_ = 0;
    popcap_game::FloatPoint requested_{};
    math::Point2<int> offset_{};
};

} // namespace orvex::brisvale
