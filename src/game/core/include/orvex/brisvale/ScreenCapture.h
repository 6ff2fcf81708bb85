// What the game core asks of the display while it switches scenes: a
// capture of the drawn screen, the offset of the content in the window and
// releasing the texture data of every image. By default the GUI toolkit's
// capture and content offset; the display's texture release is installed by
// whoever owns the display (nothing is released without it). Tests replace
// any of them.
#pragma once

#include <m/geometry.h>

#include <functional>
#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

struct DisplayServices {
    std::function<std::shared_ptr<Sexy::Image>()> capture_screen;
    std::function<math::Point2<int>()> content_offset;
    std::function<void()> release_all_textures;
};

// Replaces the services; returns the previous ones.
DisplayServices set_display_services(DisplayServices services);

std::shared_ptr<Sexy::Image> capture_screen();
math::Point2<int> screen_content_offset();
void release_all_textures();

} // namespace orvex::brisvale
