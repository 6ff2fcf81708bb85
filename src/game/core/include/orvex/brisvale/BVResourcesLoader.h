// The game's resources loader: loads like its base, except that a picture
// whose name ends in "_input" becomes the click mask of its object.
#pragma once

#include <orvex/popcap_game/ResourcesLoader.h>

#include <string>

namespace orvex::brisvale {

class BVResourcesLoader : public popcap_game::ResourcesLoader {
public:
    BVResourcesLoader() = default;
    ~BVResourcesLoader() override;

protected:
    void load_image(ResourceData& record) override;
};

// Whether a resource name names an input mask: longer than "_input" and
// ending in it.
bool is_input_mask_name(const std::string& name);

} // namespace orvex::brisvale
