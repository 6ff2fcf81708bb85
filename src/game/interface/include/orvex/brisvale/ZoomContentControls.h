// Contents of zoomed close-ups: a picture with a text, and the keypad of
// the quest code.
#pragma once

#include "orvex/brisvale/ImageWithTextControl.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PropertySpotHolder;
class TextSpot;
} // namespace orvex::popcap

namespace orvex::brisvale {

class SceneResourcesObject;

// The number pad of a close-up's quest code: a field of up to ten digits
// typed with its buttons, a backspace and a submit button. The right code
// shows the "print_done" picture and calls the success callback once; a
// wrong one shows the "incorrect_password" picture until a click on it.
class EnterQuestPasswordControl : public popcap::Control {
public:
    using ButtonPtr = std::shared_ptr<popcap::ImagePushButton>;
    using HolderPtr = std::shared_ptr<popcap::PropertyControlHolder>;
    struct Button {
        ButtonPtr button;
        HolderPtr holder;
    };

    // Takes every event and calls back on a left press inside it.
    class InputHandler : public popcap::Control {
    public:
        explicit InputHandler(std::function<void()> action) : action_(std::move(action)) {}
        ~InputHandler() override;
        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

    private:
        std::function<void()> action_;
    };

    // The path lies in the level data of the resources' scene.
    EnterQuestPasswordControl(const std::string& path, std::string code, boost::weak_ptr<SceneResourcesObject> resources);
    ~EnterQuestPasswordControl() override;

    void on_draw(Sexy::Graphics* g) override;

    // The button actions.
    void append_digit(int n);
    void erase_last();
    void submit();
    // The catcher's action: empties the field and drops the wrong-code picture.
    void dismiss_incorrect();

    void set_on_success(std::function<void()> callback) { on_success_ = std::move(callback); }
    const std::string& path() const { return path_; }
    const std::string& code() const { return code_; }
    // The field's digits.
    std::string typed() const;
    const Button& submit_button() const { return submit_; }
    const Button& backspace_button() const { return backspace_; }
    const std::vector<Button>& digit_buttons() const { return digits_; }
    popcap::TextSpot& field() { return *field_spot_; }
    popcap::TextSpot& title() { return *title_spot_; }
    const std::shared_ptr<ImageWithTextControl>& incorrect() const { return incorrect_; }
    const std::shared_ptr<InputHandler>& dismiss_catcher() const { return dismiss_catcher_; }
    const std::shared_ptr<ImageWithTextControl>& done() const { return done_; }
    const std::shared_ptr<Sexy::Image>& background() const { return background_; }

private:
    Button make_button(const std::string& name, const std::string& pictures, const std::string& sound,
                       std::function<void()> click);
    std::string manager_id() const;

    std::string path_;
    boost::weak_ptr<SceneResourcesObject> resources_;
    std::string code_;
    std::function<void()> on_success_;
    std::shared_ptr<Sexy::Image> background_;
    Button submit_;
    Button backspace_;
    std::vector<Button> digits_;
    std::shared_ptr<popcap::TextSpot> field_spot_;
    std::unique_ptr<popcap::PropertySpotHolder> field_rect_;
    std::unique_ptr<popcap::PopCapPropertyHolder> field_style_;
    std::shared_ptr<popcap::TextSpot> title_spot_;
    std::unique_ptr<popcap::PropertySpotHolder> title_rect_;
    std::unique_ptr<popcap::PopCapPropertyHolder> title_style_;
    std::unique_ptr<popcap::PopCapPropertyHolder> node_holder_;
    std::shared_ptr<ImageWithTextControl> incorrect_;
    std::shared_ptr<InputHandler> dismiss_catcher_;
    std::shared_ptr<ImageWithTextControl> done_;
    // Taken off while they may still be running; released at the next draw.
    std::vector<std::shared_ptr<popcap::Control>> retired_;
};

} // namespace orvex::brisvale
