// One logical picture object shown in several places: the owner draws
// nothing, and its phantoms, ordinary picture objects named after it, show
// its picture. When the owner leaves the scene its phantoms go with it.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace orvex::brisvale {

class PhantomOwnerSceneObject : public RenderableSceneObject {
public:
    using RenderableSceneObject::RenderableSceneObject;

    // u32 version 0, the picture record, then the phantoms as object
    // references (an expired one as an empty reference).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Queues every phantom still in a scene for removal.
    void on_removed() override;
    // A 1 x 1 picture at the owner that draws nothing and is never hit.
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;

    std::size_t phantoms_count() const { return phantoms_.size(); }
    // The owner's name, "_phantom_" and index + 1.
    static std::string phantom_name(const std::string& owner, std::size_t index);
    void add_phantom(const boost::shared_ptr<RenderableSceneObject>& phantom) { phantoms_.push_back(phantom); }
    const std::vector<boost::weak_ptr<RenderableSceneObject>>& phantoms() const { return phantoms_; }

private:
    std::vector<boost::weak_ptr<RenderableSceneObject>> phantoms_;
};

} // namespace orvex::brisvale
