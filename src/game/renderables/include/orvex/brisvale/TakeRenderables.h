// Pictures of takes: a taken item flying into its task panel slot. A flight
// calls its finish callback once, when it arrives, and then leaves its layer.
#pragma once

#include "orvex/brisvale/FlyBackRenderables.h"

#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::brisvale {

// A flight that calls its finish callback once, at its arrival, and then
// removes itself.
class FinishingFlightRenderable : public FlightRenderable {
public:
    using FinishCallback = std::function<void()>;

    void set_finish_callback(FinishCallback callback) { finish_ = std::move(callback); }
    void on_update(float seconds) override;

protected:
    using FlightRenderable::FlightRenderable;
    // Where the flight is heading now (a panel may move meanwhile).
    virtual math::Point2<int> current_target() const = 0;
    // Called after each step of the flight.
    virtual void on_advanced() {}

private:
    FinishCallback finish_;
};

// A taken item by name flying from its place in the scene into its panel
// slot, its picture scaled to the slot's fitted size on the way.
class TakeObjectRenderable : public FinishingFlightRenderable {
public:
    TakeObjectRenderable(popcap_game::ImagePtr picture, math::Point2<int> start, math::Point2<int> target,
                         math::Dimensions2<int> size, int flag);

    math::Point2<int> target() const { return target_; }
    math::Dimensions2<int> target_size() const { return size_; }
    float end_scale() const { return end_scale_; }

protected:
    math::Point2<int> current_target() const override { return target_; }
    void on_advanced() override;

private:
    math::Point2<int> target_;
    math::Dimensions2<int> size_;
    float end_scale_ = 1.0f;
};

// The sparkle that follows a taken item's flight; it leaves its layer when
// the flight has ended.
class TakeItemParticlesRenderable : public popcap_game::BaseRenderable {
public:
    TakeItemParticlesRenderable(boost::shared_ptr<popcap_game::GameResources> resources,
                                boost::weak_ptr<popcap_game::BaseRenderable> flight, int kind);
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

private:
    boost::shared_ptr<popcap_game::GameResources> resources_;
    boost::weak_ptr<popcap_game::BaseRenderable> flight_;
    int kind_;
};

} // namespace orvex::brisvale
