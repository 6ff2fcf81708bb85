// The mover of a block picture: an arc controller from one point of the
// field to another, its positions rounded half away from zero. Shared by
// the swap-blocks and move-blocks boards.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap_game/Controllers.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::popcap::mini_games::detail {

class BlocksRenderable : public popcap_game::BaseController {
public:
    BlocksRenderable(math::Point2<int> from, math::Point2<int> to, float seconds, std::shared_ptr<Sexy::Image> picture)
        : controller(boost::make_shared<popcap_game::ArcController>(
              popcap_game::FloatPoint{float(from.x), float(from.y)}, popcap_game::FloatPoint{float(to.x), float(to.y)},
              seconds)),
          picture(std::move(picture)), position(from) {
        controller->set_on_position([this](const popcap_game::FloatPoint& p) {
            position = {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
        });
    }

    void on_update(float seconds) override {
        controller->update(seconds);
        if (controller->is_finished()) finish();
    }

    boost::shared_ptr<popcap_game::ArcController> controller;
    std::shared_ptr<Sexy::Image> picture;
    math::Point2<int> position;
};

} // namespace orvex::popcap::mini_games::detail
