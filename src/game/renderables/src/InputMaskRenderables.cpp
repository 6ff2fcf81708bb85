#include "orvex/brisvale/InputMaskRenderables.h"

#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

MaterialObjectInputMaskRenderable::MaterialObjectInputMaskRenderable(boost::weak_ptr<MaterialSceneObject> object)
    : object_(std::move(object)) {}

MaterialObjectInputMaskRenderable::~MaterialObjectInputMaskRenderable() = default;

void MaterialObjectInputMaskRenderable::on_draw(Sexy::Graphics& g) {
    const auto object = object_.lock();
    const auto& mask = object ? object->input_mask() : nullptr;
    if (!mask) return;
    if (picture_of_ != mask.get()) {
        picture_ = mask->to_memory_image();
        picture_of_ = mask.get();
    }
    if (!picture_) return;
    const math::Point2<int> at = object->position();
    const math::Point2<int> offset = object->input_offset();
    g.DrawImage(picture_.get(), at.x + offset.x, at.y + offset.y);
}

} // namespace orvex::brisvale
