/*
 * Draws a small charge indicator of up to three bars and toggles a balloon hint when its area is
 * pressed. Presses arrive through filter_event(), and process_event() always reports them as
 * unhandled, even when it has used them.
 */
#include "orvex/brisvale/HintGameObjectControl.h"

#include "orvex/brisvale/HintGameObject.h"

#include <orvex/popcap/Events.h>

#include <sexy/Graphics.h>

#include <algorithm>

namespace orvex::brisvale {

HintGameObjectControl::HintGameObjectControl(HintGameObject* hint)
    : hint_(hint), placement_(this, popcap::common_property_manager_id, indicator_node),
      balloon_area_(std::string(indicator_node) + "/baloon_hint", {0, 0}, {50, 50},
                    std::string(popcap::common_property_manager_id)) {}

HintGameObjectControl::~HintGameObjectControl() = default;

// Cuts the charge down to whole thirds: 0.5 gives 1.5 and so 1 bar, 0.99 gives 2, and 1.0 gives 3.
int HintGameObjectControl::bars_of(float charge) {
    // A charge outside 0 .. 1 (or not a number) never draws more than three.
    if (!(charge > 0.0f)) return 0;
    return static_cast<int>(std::min(charge, 1.0f) * 3.0f);
}

popcap::EventFilterResult HintGameObjectControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::SelectPressEvent*>(&event) != nullptr;
}

popcap::EventProcessResult HintGameObjectControl::process_event(const popcap::events::Event& event) {
    const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event);
    if (!press || !balloon_) return false;
    // A press that another control has taken still hides the balloon.
    if (event.processing_control()) {
        balloon_->hide();
        return false;
    }
    const math::Point2<int> at = press->position();
    const math::Rect2 area(balloon_area_.absolute_position(), balloon_area_.dimensions());
    if (area.inside(at) && !balloon_->is_shown()) balloon_->request_show();
    else balloon_->hide();
    return false;
}

void HintGameObjectControl::on_update(float seconds) {
    if (balloon_) balloon_->update(seconds);
}

void HintGameObjectControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    const Sexy::Color saved = g->GetColor();
    const math::Dimensions2<int> size = dimensions();
    g->SetColor(Sexy::Color(135, 136, 121, 255));
    g->FillRect(0, 0, size.width, size.height);
    const int bars = bars_of(hint_ ? hint_->charge() : 0.0f);
    g->SetColor(Sexy::Color(45, 46, 37, 255));
    // Bars run from the right edge at a pitch of 10 with a gap of 1 pixel; in a width of 32 they
    // start at 22, 12 and 2.
    for (int i = 1; i <= bars; ++i) g->FillRect(size.width - 10 * i, 1, 9, 10);
    g->SetColor(saved);
}

} // namespace orvex::brisvale
