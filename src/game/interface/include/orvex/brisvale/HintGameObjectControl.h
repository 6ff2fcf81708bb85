// The hint indicator of the interface: the hint charge as up to three bars,
// and a balloon explaining it when its area is clicked.
#pragma once

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <memory>

namespace orvex::brisvale {

class HintGameObject;

class HintGameObjectControl : public popcap::Control {
public:
    // The explaining balloon as the indicator drives it.
    class Balloon {
    public:
        virtual ~Balloon() = default;
        // Shown at its next update.
        virtual void request_show() = 0;
        virtual void hide() = 0;
        virtual bool is_shown() const = 0;
        virtual void update(float seconds) = 0;
    };

    static constexpr const char* indicator_node = "root/gui/interface/hint/indicator";

    explicit HintGameObjectControl(HintGameObject* hint);
    ~HintGameObjectControl() override;

    // Every select press, wherever it is; none is ever processed.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Updates the balloon.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    // The balloon of "on_indicator_click_hint"; none until the hint object sets it.
    void set_balloon(std::shared_ptr<Balloon> balloon) { balloon_ = std::move(balloon); }
    const std::shared_ptr<Balloon>& balloon() const { return balloon_; }
    popcap::RectanglePropertyHolder& balloon_area() { return balloon_area_; }
    // The bars a charge shows: 0 to 3.
    static int bars_of(float charge);

private:
    HintGameObject* hint_;
    popcap::PropertyControlHolder placement_;
    popcap::RectanglePropertyHolder balloon_area_;
    std::shared_ptr<Balloon> balloon_;
};

} // namespace orvex::brisvale
