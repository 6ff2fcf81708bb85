/*
 * Draws a material object's input mask as a half-transparent picture over the object. on_update
 * keeps the depth one above the object's own picture, and on_draw turns the mask into an image
 * placed by the object's position, input offset and angle. The object is held weakly: once it is
 * gone, the next update removes the renderable.
 */
#include "orvex/brisvale/InputMaskRenderables.h"

#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/utils.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

MaterialObjectInputMaskRenderable::MaterialObjectInputMaskRenderable(boost::weak_ptr<MaterialSceneObject> object)
    : object_(std::move(object)) {}

MaterialObjectInputMaskRenderable::~MaterialObjectInputMaskRenderable() = default;

void MaterialObjectInputMaskRenderable::on_update(float) {
    const auto object = object_.lock();
    if (!object) {
        remove();
        return;
    }
    if (const SceneObjectRenderablePtr& picture = object->renderable()) set_depth(picture->depth() + 1);
}

void MaterialObjectInputMaskRenderable::on_draw(Sexy::Graphics& g) {
    const auto object = object_.lock();
    const auto& mask = object ? object->input_mask() : nullptr;
    if (!mask || !object->is_visible()) return;
    // The converted image is cached, and picture_of_ remembers which mask it came from, so the
    // conversion runs again when the object has another mask.
    if (picture_of_ != mask.get()) {
        picture_ = mask->to_memory_image();
        picture_of_ = mask.get();
    }
    if (!picture_) return;
    const math::Point2<int> at = object->position();
    const math::Point2<int> offset = object->input_offset();
    const int x = at.x + offset.x, y = at.y + offset.y;
    if (object->angle() == 0.0f) {
        popcap::draw_image_alpha(picture_.get(), &g, x, y, 0.5f, 0);
        return;
    }
    // The object's rotation centre, taken from the mask's corner.
    const popcap_game::FloatPoint centre = object->rotation_center();
    // With a rotation centre of (50, 40) and an offset of (10, 5) the mask turns about (40, 35),
    // the same point on screen.
    popcap::draw_image_rotated_alpha(picture_.get(), &g, float(x), float(y), 0.5f, object->angle(),
                                     centre.x - float(offset.x), centre.y - float(offset.y), 0);
}

} // namespace orvex::brisvale
