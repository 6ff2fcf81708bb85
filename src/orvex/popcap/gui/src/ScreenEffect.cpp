/*
 * Passes a control's update and draw calls on to its effect, when it has one, and answers true to
 * every event, in filtering and processing alike.
 */
#include "orvex/popcap/ScreenEffect.h"

namespace orvex::popcap {

ScreenEffectControl::ScreenEffectControl(ScreenEffect* effect) : effect_(effect) {}

EventFilterResult ScreenEffectControl::filter_event(const events::Event&) { return true; }
EventProcessResult ScreenEffectControl::process_event(const events::Event&) { return true; }

void ScreenEffectControl::on_update(float seconds) {
    if (effect_) effect_->update(seconds);
}

void ScreenEffectControl::on_draw(Sexy::Graphics* g) {
    if (effect_) effect_->draw(g);
}

} // namespace orvex::popcap
