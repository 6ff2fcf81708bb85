/*
 * Counts a hint's life down until it removes itself, and draws its image as a ring of evenly
 * spaced copies turning around the hint's position.
 */
#include "orvex/brisvale/HintRenderable.h"

#include <sexy/Image.h>

#include <cmath>

namespace orvex::brisvale {

void BaseHintRenderable::on_update(float seconds) {
    life_ -= seconds;
    if ((life_ <= 0 || finished_) && !is_removed())
        remove();
}

void HintRenderable::on_draw(Sexy::Graphics& g) {
    Sexy::Image* image = image_.get();
    if (!image)
        return;
    const float radius = float(image->GetWidth());
    // A turn every 4 s.
    const float turn = age() * 6.2831853f / 4.0f;
    for (int i = 0; i < copies; ++i) {
        const float a = turn + float(i) * 6.2831853f / float(copies);
        // Half the image's size is taken off so that the copy's centre, not its corner, lies on
        // the circle.
        const float x = float(position().x) + radius * std::cos(a) - float(image->GetWidth()) / 2;
        const float y = float(position().y) + radius * std::sin(a) - float(image->GetHeight()) / 2;
        popcap_game::draw_image_at(image, g, x, y, Sexy::Color(255, 255, 255, 255), 0);
    }
}

} // namespace orvex::brisvale
