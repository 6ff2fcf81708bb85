/*
 * Connects a framework slider to a change handler and to the skin that styles it. Each slider
 * enters itself in a registry, which supplies its integer id and one listener shared by all
 * sliders. The framework reports an id and a value to that listener, which finds the slider and
 * passes the value to its handler as a percentage.
 */
#include "orvex/popcap/Slidebar.h"

#include "orvex/popcap/Skin.h"
#include "WidgetRegistry.h"

#include <m/exception.h>
#include <sexy/Image.h>
#include <sexy/SliderListener.h>
#include <sexy/WidgetContainer.h>

namespace orvex::popcap {

namespace impl {

// Forwards the framework's slider reports to the slider of the id.
class Listener : public Sexy::SliderListener {
public:
    void SliderVal(int id, double value) override {
        // An id with no slider is ignored, as happens for one whose destructor has already removed
        // it.
        if (Slidebar* slider = find_slidebar(id)) slider->report_value(value);
    }
};

} // namespace impl

namespace {

using Registry = impl::WidgetRegistry<Slidebar, impl::Listener>;

// The thumb is required, so a missing skin throws just as a missing picture does.
std::shared_ptr<Sexy::Image> skin_thumb(const std::string& name) {
    Skin* look = skin();
    if (!look) throw_runtime_error(ORVEX_HERE, ("Image resource not found: " + name + "/thumb").c_str());
    return look->image(name + "/thumb");
}

// The track is optional and may be null.
std::shared_ptr<Sexy::Image> skin_track(const std::string& name) {
    Skin* look = skin();
    return look ? look->find_image(name + "/track") : nullptr;
}

} // namespace

Slidebar* find_slidebar(int id) { return Registry::instance().find(id); }

struct Slidebar::Impl {
    std::string name;
    ChangeHandler on_change;
    Sexy::WidgetContainer* container = nullptr;
    // The framework slider draws these by plain pointer.
    ImagePtr track, thumb;
};

// The base is built before impl_, so the registry receives the address of an unfinished object and
// may only store it at this point.
Slidebar::Slidebar(Sexy::WidgetContainer* container, const std::string& name, ImagePtr track, ImagePtr thumb)
    : Sexy::Slider(track.get(), thumb.get(), Registry::instance().add(this), Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    impl_->container = container;
    // The base has already taken the plain pointers; moving the shared ones here keeps the same
    // pictures alive for it.
    impl_->track = std::move(track);
    impl_->thumb = std::move(thumb);
}

Slidebar::Slidebar(Sexy::WidgetContainer* container, ImagePtr track, ImagePtr thumb)
    : Slidebar(container, std::string(), std::move(track), std::move(thumb)) {
    if (container) container->AddWidget(this);
}

Slidebar::Slidebar(Sexy::WidgetContainer* container, const std::string& name)
    : Slidebar(container, name, skin_track(name), skin_thumb(name)) {
    // No null check is needed: skin_thumb has already thrown if there is no skin. Should a lookup
    // below throw, the destructor still runs, because the delegated constructor has finished, and
    // the id is removed.
    Skin* look = skin();
    const math::Point2<int> position = look->position(name);
    const math::Dimensions2<int> size = look->dimensions(name);
    Resize(position.x, position.y, size.width, size.height);
    if (container) container->AddWidget(this);
}

// The id goes first so that later reports find nothing. The container is not owned and must still
// exist here; it is asked first because it may have dropped the slider already.
Slidebar::~Slidebar() {
    Registry::instance().remove(mId);
    if (impl_->container && impl_->container->HasWidget(this)) impl_->container->RemoveWidget(this);
}

void Slidebar::Draw(Sexy::Graphics* g) { Sexy::Slider::Draw(g); }

const std::string& Slidebar::name() const { return impl_->name; }
void Slidebar::set_on_change(ChangeHandler handler) { impl_->on_change = std::move(handler); }
void Slidebar::set_value(float value) { SetValue(value); }
// Dividing by 100.0 keeps the fraction: 29 becomes 0.29, where whole-number division would give 0.
void Slidebar::set_value_percent(int percent) { SetValue(percent / 100.0); }
// Truncated; the small allowance keeps a value set in percent from reading
// back one lower (0.29 x 100 is 28.999...).
int Slidebar::value_percent() const { return static_cast<int>(GetValue() * 100.0 + 1e-9); }

// The handler gets a percentage, so a framework value of 0.5 arrives as 50.
void Slidebar::report_value(double value) {
    if (impl_->on_change) impl_->on_change(value * 100.0);
}

} // namespace orvex::popcap
