#include "orvex/brisvale/TakeRenderables.h"

#include <sexy/Image.h>

namespace orvex::brisvale {

void FinishingFlightRenderable::on_update(float seconds) {
    if (is_finished()) {
        remove();
        return;
    }
    set_target(current_target());
    const bool arrived = advance(seconds);
    on_advanced();
    if (!arrived) return;
    // The callback may release this flight's owner: take it out first.
    FinishCallback finish = std::move(finish_);
    finish_ = nullptr;
    if (finish) finish();
    remove();
}

TakeObjectRenderable::TakeObjectRenderable(popcap_game::ImagePtr picture, math::Point2<int> start,
                                           math::Point2<int> target, math::Dimensions2<int> size, int /*flag*/)
    : FinishingFlightRenderable(picture, start), target_(target), size_(size) {
    if (picture && picture->GetWidth() > 0) end_scale_ = float(size.width) / float(picture->GetWidth());
    set_target(target);
}

void TakeObjectRenderable::on_advanced() { set_scale(1.0f + (end_scale_ - 1.0f) * progress()); }

TakeItemParticlesRenderable::TakeItemParticlesRenderable(boost::shared_ptr<popcap_game::GameResources> resources,
                                                         boost::weak_ptr<popcap_game::BaseRenderable> flight, int kind)
    : resources_(std::move(resources)), flight_(std::move(flight)), kind_(kind) {}

void TakeItemParticlesRenderable::on_update(float /*seconds*/) {
    const auto flight = flight_.lock();
    if (!flight || flight->is_removed()) remove();
}

void TakeItemParticlesRenderable::on_draw(Sexy::Graphics& /*g*/) {}

} // namespace orvex::brisvale
