// Fades a snapshot of a control in when it is shown and out when it is
// hidden.
#pragma once

#include "orvex/popcap/Control.h"

#include <functional>
#include <memory>

namespace Sexy {
class MemoryImage;
}

namespace orvex::popcap {

class AlphaFadeControlVisibilityChangeEffect : public ControlVisibilityChangeEffect {
public:
    AlphaFadeControlVisibilityChangeEffect(float show_time, float hide_time, std::function<void()> on_hidden = {});
    ~AlphaFadeControlVisibilityChangeEffect() override;

    void draw(Sexy::Graphics* g) override;
    void update(float seconds) override;
    bool is_finished() override;
    void prepare(bool showing) override;

    float alpha() const { return alpha_; }
    const std::shared_ptr<Sexy::MemoryImage>& image() const { return image_; }

private:
    float show_time_;
    float hide_time_;
    std::function<void()> on_hidden_;
    std::shared_ptr<Sexy::MemoryImage> image_;
    float alpha_ = 0;
};

} // namespace orvex::popcap
