// A picture of one colour for the renderables' tests.
#pragma once

#include <sexy/MemoryImage.h>

#include <cstdint>
#include <memory>

namespace renderables_test {

inline std::shared_ptr<Sexy::MemoryImage> solid(int width, int height, std::uint32_t argb = 0xFFFFFFFFu) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    image->Fill(argb);
    return image;
}

} // namespace renderables_test
