// The opening and closing effect of a container that zooms from a point:
// its contents, composed into one picture at the first update, grow out of
// the container's point to their real place in half a second (closing runs
// backwards), with the screen behind darkening when the container asks.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <m/geometry.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Sexy {
class MemoryImage;
}

namespace orvex::brisvale {

class ContainerSceneObject;

class ZoomFromPointContainerRenderable : public popcap_game::BaseRenderable {
public:
    static constexpr float darken_factor = 0.5882353f; // 150 / 255
    static constexpr int start_box = 100;

    // The content is the container's items, and its fader when it needs one.
    ZoomFromPointContainerRenderable(ContainerSceneObject* container, bool need_fader);
    ~ZoomFromPointContainerRenderable() override;

    void set_closing() { closing_ = true; }
    void set_on_finished(std::function<void()> callback) { on_finished_ = std::move(callback); }

    // Composes the picture at the first update; when the time is up, the
    // callback runs and the renderable leaves its layers.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    // 0 to 1 while opening, 1 to 0 while closing.
    float progress() const;
    // The picture's box at the progress: top-left and size.
    popcap_game::FloatPoint current_position() const;
    math::Dimensions2<int> current_size() const;
    // The darkening's alpha at the progress; 0 without darkening.
    int darken_alpha() const;

    const std::shared_ptr<Sexy::MemoryImage>& picture() const { return picture_; }
    math::Point2<int> start_centre() const { return start_centre_; }
    math::Dimensions2<int> start_size() const { return start_size_; }
    math::Point2<int> target_position() const { return target_position_; }

private:
    void prepare();
    void compose(const std::set<std::string>& names);

    ContainerSceneObject* container_;
    bool darken_;
    std::shared_ptr<Sexy::MemoryImage> picture_;
    math::Point2<int> start_centre_{};
    math::Dimensions2<int> start_size_{};
    math::Point2<int> target_position_{};
    std::function<void()> on_finished_;
    bool closing_ = false;
    float duration_ = 0.5f;
    float remaining_ = 0.5f;
    float darken_from_ = 0.5f;
};

} // namespace orvex::brisvale
