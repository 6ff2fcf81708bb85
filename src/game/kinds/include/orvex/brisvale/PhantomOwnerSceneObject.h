// A renderable object that owns phantom copies of itself.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace orvex::brisvale {

class PhantomOwnerSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    std::size_t phantom_count() const { return phantoms_.size(); }
    // The owner's name, "_phantom_" and index + 1.
    static std::string phantom_name(const std::string& owner, std::size_t index);
    void add_phantom(const boost::shared_ptr<RenderableSceneObject>& phantom) { phantoms_.push_back(phantom); }

private:
    std::vector<boost::weak_ptr<RenderableSceneObject>> phantoms_;
};

} // namespace orvex::brisvale
