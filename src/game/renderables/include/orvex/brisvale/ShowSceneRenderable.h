// Scene-change effects: pictures drawn over the scenes while the game
// switches from one to the next.
#pragma once

#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap_game/Renderables.h>

#include <memory>

namespace orvex::brisvale {

class BrisvaleGame;

class BaseChangeSceneRenderable : public popcap_game::BaseRenderable {
public:
    virtual bool is_finished() const = 0;
};

// The curtain: the captured old screen fades to black over the fade time;
// the black stays opaque while the game loads the next scene in its thread,
// then fades away over the black time.
class ShowSceneRenderable : public BaseChangeSceneRenderable {
public:
    // A black time of 0 or less: no black after the loading.
    ShowSceneRenderable(std::shared_ptr<Sexy::Image> image, const BrisvaleGame* game, float fade_seconds,
                        float black_seconds);

    void on_update(float seconds) override;
    // Black under the picture's rectangle, then the picture.
    void on_draw(Sexy::Graphics& g) override;
    // The picture has gone and so has the black.
    bool is_finished() const override;

    void set_position(math::Point2<int> position) { picture_.set_position(position); }
    float alpha() const { return picture_.alpha(); }
    float black_left() const { return black_left_; }
    // The black's opacity now, 0..255.
    int black_alpha() const;
    const std::shared_ptr<Sexy::Image>& image() const { return picture_.image(); }

private:
    bool loading() const;

    const BrisvaleGame* game_;
    AlphaFaderImageRenderable picture_;
    float black_time_;
    float black_left_;
};

} // namespace orvex::brisvale
