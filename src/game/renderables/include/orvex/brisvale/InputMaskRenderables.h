// The design-mode picture of a clickable object's input mask, drawn over
// the object where its mask lies.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/weak_ptr.hpp>

#include <memory>

namespace Sexy {
class MemoryImage;
}

namespace orvex::brisvale {

class MaterialSceneObject;

class MaterialObjectInputMaskRenderable : public popcap_game::BaseRenderable {
public:
    explicit MaterialObjectInputMaskRenderable(boost::weak_ptr<MaterialSceneObject> object);
    ~MaterialObjectInputMaskRenderable() override;

    // Gone with its object; else just above the object's picture.
    void on_update(float seconds) override;
    // The mask at half opacity at the object's position plus its input
    // offset, turned with the object; nothing while the object is hidden or
    // once it or its mask is gone.
    void on_draw(Sexy::Graphics& g) override;
    const boost::weak_ptr<MaterialSceneObject>& object() const { return object_; }

private:
    boost::weak_ptr<MaterialSceneObject> object_;
    std::shared_ptr<Sexy::MemoryImage> picture_;
    const void* picture_of_ = nullptr;
};

} // namespace orvex::brisvale
