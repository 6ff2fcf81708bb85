/*
 * Fetches an object's picture and a key's display text, each with a fallback.
 */
#include "orvex/brisvale/TaskHelpers.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/text.h>
#include <orvex/popcap/Skin.h>

namespace orvex::brisvale {

// Null without a renderable; a plain one gives its image directly, others go through
// renderable_image.
popcap_game::ImagePtr object_picture(const RenderableSceneObject& object) {
    const SceneObjectRenderablePtr& picture = object.renderable();
    if (!picture) return {};
    if (const auto* plain = dynamic_cast<const SceneObjectRenderable*>(picture.get())) return plain->image();
    return renderable_image(picture);
}

// Without a skin the key itself is returned, widened as UTF-8.
std::wstring skin_text(const std::string& key) {
    popcap::Skin* skin = popcap::skin();
    return skin ? skin->text(key) : widen(key, code_page_utf8);
}

} // namespace orvex::brisvale
