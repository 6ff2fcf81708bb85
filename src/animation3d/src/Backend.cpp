// The a3d side of the "a3d::animation" resources.
#include "orvex/popcap/a3d/Animation.h"

#include <orvex/popcap/resources/A3dResources.h>

namespace orvex::popcap::a3d {

namespace {

class ResourceBackend : public A3dAnimationBackend {
public:
    std::shared_ptr<Animation> load_animation(const std::string& path, int flags) override {
        return a3d::load_animation(path, flags);
    }
    bool load_with_default_loader(Animation& animation, const std::string& path, int flags) override {
        return animation.load_with_default_loader(path, flags);
    }
    std::uint32_t memory_size(const Animation& animation) override { return animation.memory_size(); }
};

} // namespace

void install_a3d_resource_backend() { set_a3d_animation_backend(std::make_shared<ResourceBackend>()); }

} // namespace orvex::popcap::a3d
