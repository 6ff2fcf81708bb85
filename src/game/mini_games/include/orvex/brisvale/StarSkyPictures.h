// Pictures of the star sky board: the line between two stars, a row of dot
// pictures that grows from the first star to the second and fades between
// colours, and a star's picture following its properties.
#pragma once

#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/StarSkyModel.h"

#include <orvex/popcap_game/Renderables.h>
#include <sexy/Color.h>

#include <functional>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

// Pictures of the scene's resources by name; null when missing.
using ScenePictureSource = std::function<popcap_game::ImagePtr(const std::string&)>;

class StarSkyStarConnectionRenderable : public popcap_game::BaseRenderable {
public:
    StarSkyStarConnectionRenderable(ScenePictureSource resources, std::string dot_image_name,
                                    std::weak_ptr<const StarSkyStar> from, std::weak_ptr<const StarSkyStar> to,
                                    float grow_time);

    // Fetches the dot picture once loading is done; then grows and fades.
    void on_update(float seconds) override;
    // One dot per pixel of the grown length, in the drawn colour.
    void on_draw(Sexy::Graphics& g) override;

    // The colour and the faded-to colour at once.
    void set_color(const Sexy::Color& colour);
    // Nothing for the colour already set; 0 s or less sets it at once.
    void fade_to(const Sexy::Color& colour, float seconds);
    bool is_fading() const { return fade_time_ > 0; }
    // The colour faded from during a fade.
    const Sexy::Color& color() const { return colour_; }
    // The colour drawn now.
    Sexy::Color drawn_color() const;
    // 0 to 1 of the way from the first star to the second.
    float growth() const;
    bool has_dot_image() const { return dot_image_ != nullptr; }

private:
    ScenePictureSource resources_;
    std::string dot_image_name_;
    popcap_game::ImagePtr dot_image_;
    std::weak_ptr<const StarSkyStar> from_, to_;
    float grow_time_, grow_left_;
    Sexy::Color colour_{255, 255, 255, 255};
    Sexy::Color target_colour_{255, 255, 255, 255};
    float fade_time_ = 0, fade_left_ = 0;
};

// A star's picture: "image_id" and "position" of the star's record, live.
class StarSkyStarImageRenderable : public DelayLoadImageRenderable {
public:
    StarSkyStarImageRenderable(const popcap::PopCapPropertyHolder& star_data,
                               boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth);
    ~StarSkyStarImageRenderable() override;

    std::string resource_id() const override { return image_name_; }
    // Drops the picture: the next update loads the one of the new name.
    void set_image_name(std::string name);

private:
    std::string image_name_;
    std::unique_ptr<popcap::PopCapPropertyHolder> properties_;
};

} // namespace orvex::brisvale
