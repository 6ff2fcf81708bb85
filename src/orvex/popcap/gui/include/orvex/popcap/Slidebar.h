// The framework's slider with pictures from the skin and a value handler
// that receives the value in percent. A widget in a container, not a
// control; the framework's reports reach it through a process-wide registry
// by widget id.
#pragma once

#include <sexy/Slider.h>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Image;
class WidgetContainer;
} // namespace Sexy

namespace orvex::popcap {

class Slidebar : public Sexy::Slider {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;
    using ChangeHandler = std::function<void(double)>;

    // Adds itself to the container.
    Slidebar(Sexy::WidgetContainer* container, ImagePtr track, ImagePtr thumb);
    // The skin's "/thumb" (required) and "/track" of the name; placed and
    // sized by the name's node.
    Slidebar(Sexy::WidgetContainer* container, const std::string& name);
    ~Slidebar() override;

    void Draw(Sexy::Graphics* g) override;

    const std::string& name() const;
    void set_on_change(ChangeHandler handler);
    // 0 to 1.
    void set_value(float value);
    void set_value_percent(int percent);
    // Truncated.
    int value_percent() const;
    // Called by the registry's listener with the framework's value.
    void report_value(double value);

private:
    Slidebar(Sexy::WidgetContainer* container, const std::string& name, ImagePtr track, ImagePtr thumb);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The slider of a framework id, null when none is registered.
Slidebar* find_slidebar(int id);

} // namespace orvex::popcap
