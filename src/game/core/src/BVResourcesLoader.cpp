/*
 * Loads images through the base loader, then replaces any whose name ends in _input with an
 * InputMaskImage built from the loaded picture.
 */
#include "orvex/brisvale/BVResourcesLoader.h"

#include "orvex/brisvale/InputMaskImage.h"

namespace orvex::brisvale {

namespace {
constexpr char mask_suffix[] = "_input";
constexpr std::size_t mask_suffix_size = sizeof(mask_suffix) - 1;
} // namespace

bool is_input_mask_name(const std::string& name) {
    // Strictly longer, so door_input is a mask but the bare name _input is not.
    return name.size() > mask_suffix_size &&
           name.compare(name.size() - mask_suffix_size, mask_suffix_size, mask_suffix) == 0;
}

BVResourcesLoader::~BVResourcesLoader() = default;

void BVResourcesLoader::load_image(ResourceData& record) {
    ResourcesLoader::load_image(record);
    if (!record.image || !is_input_mask_name(record.name)) return;
    auto mask = std::make_shared<InputMaskImage>();
    mask->build(*record.image);
    record.image = std::move(mask);
}

} // namespace orvex::brisvale
