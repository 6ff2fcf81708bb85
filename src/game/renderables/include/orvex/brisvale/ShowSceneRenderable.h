// Scene-change effects: pictures drawn over the scenes while the game
// switches from one to the next.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <memory>

namespace orvex::brisvale {

class BrisvaleGame;

class BaseChangeSceneRenderable : public popcap_game::BaseRenderable {
public:
    virtual bool is_finished() const = 0;
};

// The captured last frame of the old scene: fully shown while the game
// loads the new scene in the background (sleeping 15 ms after each draw to
// leave the loading thread time), then faded out over the fade time.
class ShowSceneRenderable : public BaseChangeSceneRenderable {
public:
    ShowSceneRenderable(std::shared_ptr<Sexy::Image> image, const BrisvaleGame* game, float start_value,
                        float fade_time);

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;
    bool is_finished() const override;

    void set_position(math::Point2<int> position) { picture_.set_position(position); }
    float alpha() const { return picture_.alpha(); }
    float fade_left() const { return fade_left_; }
    const std::shared_ptr<Sexy::Image>& image() const { return picture_.image(); }

private:
    popcap_game::ImageRenderable picture_;
    const BrisvaleGame* game_;
    float start_value_;
    float fade_time_;
    float fade_left_;
};

} // namespace orvex::brisvale
