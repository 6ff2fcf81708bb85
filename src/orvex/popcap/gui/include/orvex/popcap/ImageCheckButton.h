// A two-state check box of eight pictures, four per check state; the check
// flips on a release over the button.
#pragma once

#include "orvex/popcap/BasicButton.h"

#include <functional>
#include <memory>
#include <string>

namespace orvex::popcap {

class ImageCheckButton : public BasicButton {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;
    using CheckHandler = std::function<void(bool)>;

    // The pictures of the name + "/normal", "/active", "/selected",
    // "/disabled" and the same with "checked-" before the state.
    ImageCheckButton(Control* parent, const std::string& name);
    ~ImageCheckButton() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // Becomes the current picture while there is none.
    void set_normal_image(ImagePtr image);
    void set_active_image(ImagePtr image);
    void set_selected_image(ImagePtr image);
    void set_disabled_image(ImagePtr image);
    void set_checked_normal_image(ImagePtr image);
    void set_checked_active_image(ImagePtr image);
    void set_checked_selected_image(ImagePtr image);
    void set_checked_disabled_image(ImagePtr image);
    const ImagePtr& current_image() const;

    bool is_checked() const;
    // A new value picks the picture and calls the check handler.
    void set_checked(bool checked);
    void set_on_check(CheckHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
