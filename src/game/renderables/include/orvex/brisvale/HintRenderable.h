// The hint marker: a ring of copies of a picture turning about a point for
// a fixed life, after which (or once marked finished) it leaves its layer.
#pragma once

#include <orvex/popcap_game/Renderables.h>

namespace orvex::brisvale {

class BaseHintRenderable : public popcap_game::BaseRenderable {
public:
    static constexpr float life_time = 20.0f;

    // Counts the life down; removes itself when it ends or is marked finished.
    void on_update(float seconds) override;

    void set_position(math::Point2<int> centre) { centre_ = centre; }
    math::Point2<int> position() const { return centre_; }
    float remaining_life() const { return life_ > 0 ? life_ : 0.0f; }
    void set_finished() { finished_ = true; }
    bool is_finished() const { return finished_; }

protected:
    float age() const { return life_time - life_; }

private:
    math::Point2<int> centre_{0, 0};
    float life_ = life_time;
    bool finished_ = false;
};

class HintRenderable : public BaseHintRenderable {
public:
    static constexpr int copies = 6;

    void set_image(popcap_game::ImagePtr image) { image_ = std::move(image); }
    const popcap_game::ImagePtr& image() const { return image_; }
    // The copies centred on a circle of the picture's width about the point.
    void on_draw(Sexy::Graphics& g) override;

private:
    popcap_game::ImagePtr image_;
};

} // namespace orvex::brisvale
