// The parts of a spots panel: spots that each draw one piece of the panel
// relative to an origin.
#pragma once

#include <m/geometry.h>

#include <memory>

namespace Sexy {
class Graphics;
}

namespace orvex::popcap_game::gui {

class SpotsPanel {
public:
    class BaseSpot {
    public:
        virtual ~BaseSpot() = default;
        virtual void update(float seconds) = 0;
        // Draws the spot with its position taken relative to the origin.
        virtual void draw(Sexy::Graphics& g, math::Point2<int> origin) = 0;
        // Top-left relative to the origin.
        virtual math::Point2<int> position() = 0;
        virtual math::Dimensions2<int> dimensions() = 0;
    };
    using BaseSpotPtr = std::shared_ptr<BaseSpot>;
};

} // namespace orvex::popcap_game::gui
