// Pictures of takes: a taken item pulsing where it lay and whirling into
// its panel slot, and the sparks that trail a flying picture.
#pragma once

#include "orvex/brisvale/HintRenderables.h"

#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/Particles.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::brisvale {

// Three pulses of 0.15 s out and back, the corners pushed 10 px along the
// diagonals, then one turn in 0.5 s into the target rectangle; it removes
// itself at the end, which tells the taker (the removal callback).
class TakeObjectRenderable : public TakeItemByNameRenderable {
public:
    static constexpr float pulse_seconds = 0.15f;
    static constexpr float push = 10.0f;

    TakeObjectRenderable(popcap_game::ImagePtr image, math::Point2<int> start, math::Point2<int> target,
                         math::Dimensions2<int> target_size, std::int32_t depth);

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override { picture_->draw(g); }
    // The removal callback, then the animation's end.
    void on_removed() override;

    math::Point2<int> start() const { return start_; }
    math::Point2<int> target() const { return target_; }
    math::Dimensions2<int> target_size() const { return target_size_; }
    bool is_finished() const { return finished_; }
    const boost::shared_ptr<popcap_game::ImageRenderable>& picture() const { return picture_; }

private:
    void start_animation();

    math::Point2<int> start_;
    math::Point2<int> target_;
    math::Dimensions2<int> target_size_;
    bool started_ = false;
    bool finished_ = false;
    boost::shared_ptr<popcap_game::ImageRenderable> picture_;
    popcap_game::ControllerManager controllers_;
};

// Sparks ("/take_item.psi" with "particles/sick_star_2") spawned at the
// followed picture's centre once per update while it flies, just behind
// (depth mode 0) or in front of it (1); the last sparks die out after it
// landed, then the trail removes itself. Without the spark image it goes at
// once.
class TakeItemParticlesRenderable : public popcap_game::BaseRenderable {
public:
    TakeItemParticlesRenderable(const boost::shared_ptr<popcap_game::GameResources>& resources,
                                boost::weak_ptr<popcap_game::ImageRenderable> followed, int depth_mode);

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override { systems_.draw(g); }

    bool is_emitting() const { return emitting_; }
    const popcap_game::ParticleManager& systems() const { return systems_; }

private:
    boost::weak_ptr<popcap_game::ImageRenderable> followed_;
    int depth_mode_;
    popcap_game::ParticleManager systems_;
    popcap_game::ParticleEffect effect_;
    popcap_game::ImagePtr spark_;
    bool emitting_ = true;
};

} // namespace orvex::brisvale
