/*
 * Runs a keypad on which the player types a numeric code, compares it with the expected one and
 * shows either a success picture or an error picture that a press dismisses. The digits live only
 * in the text of field_spot_: the digit and backspace buttons edit it, and submit reads it back. A
 * wrong code puts up incorrect_ with dismiss_catcher_, whose press leads to dismiss_incorrect,
 * while the right code sets done_, which blocks further submits. Controls removed from inside
 * their own click are parked in retired_ until the next on_draw, so they are not destroyed while
 * their handler still runs.
 */
#include "orvex/brisvale/ZoomContentControls.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/text.h>
#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Image.h>

namespace orvex::brisvale {

namespace {

// Longest entry the field takes; append_digit ignores an eleventh digit.
constexpr std::size_t max_digits = 10;

// A spot centred in its rectangle, which the holder binds to the node.
std::unique_ptr<popcap::PropertySpotHolder> bind_spot(popcap::TextSpot& spot, popcap::Control* owner,
                                                      const std::string& manager, const std::string& node) {
    spot.set_h_align(1);
    spot.set_rect_alignment_ver(1);
    auto holder = std::make_unique<popcap::PropertySpotHolder>(&spot, owner, manager, false, node);
    // Registering leaves the spot where it is: take the stored rectangle.
    spot.set_position(holder->position());
    spot.set_dimensions(holder->dimensions());
    return holder;
}

} // namespace

// ---- The click catcher ---------------------------------------------------------------------------

EnterQuestPasswordControl::InputHandler::~InputHandler() = default;

// Lets every event through, since process_event does the choosing.
popcap::EventFilterResult EnterQuestPasswordControl::InputHandler::filter_event(const popcap::events::Event&) {
    return true;
}

popcap::EventProcessResult EnterQuestPasswordControl::InputHandler::process_event(const popcap::events::Event& event) {
    const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event);
    // Anything but a press inside the catcher's own area is left unconsumed.
    if (!press || !inside(press->position())) return false;
    // The action may take this very handler off the keypad. The keypad then keeps it in retired_,
    // so action_ is not destroyed during its own call.
    if (action_) action_();
    return true;
}

// ---- The keypad ----------------------------------------------------------------------------------

EnterQuestPasswordControl::EnterQuestPasswordControl(const std::string& path, std::string code,
                                                     boost::weak_ptr<SceneResourcesObject> resources)
    : path_(path), resources_(std::move(resources)), code_(std::move(code)),
      field_spot_(std::make_shared<popcap::TextSpot>()), title_spot_(std::make_shared<popcap::TextSpot>()) {
    // Every node of the keypad is looked up under the scene's name, so resources_ has to be set
    // before this point.
    const std::string manager = manager_id();
    field_rect_ = bind_spot(*field_spot_, this, manager, path_ + "/password_field");
    // The rectangle and the text style of the field come from the same node, each through its own
    // binding.
    field_style_ = bind_text_style(field_spot_, path_ + "/password_field", resources_);
    title_rect_ = bind_spot(*title_spot_, this, manager, path_ + "/title");
    title_style_ = bind_text_style(title_spot_, path_ + "/title", resources_);
    // The updater holds the title weakly, so it neither keeps the spot alive nor touches one that
    // is gone. An empty key or an absent skin blanks the title.
    const std::weak_ptr<popcap::TextSpot> title = title_spot_;
    title_rect_->property("text_key", "", properties::make_property_value_updater<const std::string&>(
                                              [title](const std::string& key) {
                                                  const auto target = title.lock();
                                                  popcap::Skin* skin = popcap::skin();
                                                  if (target)
                                                      target->set_text(key.empty() || !skin ? std::wstring()
                                                                                            : skin->text(key));
                                              }));
    node_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path_, manager);
    // Read once and without an updater, so a later change of the property does not reach the
    // picture.
    const std::string image = node_holder_->property("image", "");
    if (const auto scene_resources = resources_.lock(); scene_resources && !image.empty()) {
        // The scene's resources hand the picture over: the keypad keeps it.
        background_ = scene_resources->get_image(image);
        // The keypad takes the size of its picture; without one, its size is not set here.
        if (background_) resize({background_->GetWidth(), background_->GetHeight()});
    }

    submit_ = make_button("submit", "buttons/submit", "password_buttons/submit_%state%", [this] { submit(); });
    backspace_ = make_button("backspace", "buttons/backspace", "password_buttons/erase_%state%",
                             [this] { erase_last(); });
    for (int n = 0; n < 10; ++n) {
        const std::string number = std::to_string(n);
        // For 7 this gives the node "/buttons/button_7" below path_ and pictures starting with
        // "buttons/number_button_7". The lambda copies n, so each button keeps its own digit after
        // the loop moves on.
        digits_.push_back(make_button("button_" + number, "buttons/number_button_" + number,
                                      "password_buttons/number_" + number + "_%state%", [this, n] { append_digit(n); }));
    }
}

EnterQuestPasswordControl::~EnterQuestPasswordControl() {
    // The buttons have clicks that capture this, and the overlays were added as children by raw
    // pointer. All are released here, while the keypad's other members still exist.
    digits_.clear();
    submit_ = {};
    backspace_ = {};
    dismiss_catcher_.reset();
    incorrect_.reset();
    done_.reset();
    retired_.clear();
}

std::string EnterQuestPasswordControl::manager_id() const { return scene_name_of(resources_); }

// Builds a child button with four pictures, a sound, a click and a node of its own. For
// "buttons/submit" the pictures are "buttons/submit_normal", "_active", "_selected" and
// "_disabled". The caller must store the result, because add_child gets only a raw pointer and the
// returned Button holds the shared one.
EnterQuestPasswordControl::Button EnterQuestPasswordControl::make_button(const std::string& name,
                                                                         const std::string& pictures,
                                                                         const std::string& sound,
                                                                         std::function<void()> click) {
    Button made;
    made.button = std::make_shared<popcap::ImagePushButton>();
    add_child(made.button.get());
    // Without the game's resources the button still works but is given no pictures, and so no size
    // from them below.
    if (const auto game = get_scene_object_game_resources_via(resources_.lock())) {
        made.button->set_normal_image(game->get_image(pictures + "_normal"));
        made.button->set_active_image(game->get_image(pictures + "_active"));
        made.button->set_selected_image(game->get_image(pictures + "_selected"));
        made.button->set_disabled_image(game->get_image(pictures + "_disabled"));
    }
    made.button->enable_hand_cursor();
    made.button->set_sound(sound);
    const auto scene_resources = resources_.lock();
    // The scene is reached through a weak pointer and may be absent; the button then gets its
    // sound name but no player from here.
    if (const popcap_game::logic::BaseScene* scene = scene_resources ? scene_resources->scene() : nullptr)
        made.button->set_sound_player(scene_sound_player(*scene));
    made.button->set_on_click(std::move(click));
    made.holder = std::make_shared<popcap::PropertyControlHolder>(made.button.get(), manager_id(),
                                                                  path_ + "/buttons/" + name);
    // The normal picture decides the button's size, so this comes after both the pictures and the
    // holder are in place.
    if (const auto& normal = made.button->normal_image())
        made.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    return made;
}

std::string EnterQuestPasswordControl::typed() const { return narrow(field_spot_->text()); }

// Digits outside 0 to 9 and digits beyond the limit are dropped silently. With "12" in the field,
// 7 becomes L'0' + 7, which is L'7', and the field reads "127".
void EnterQuestPasswordControl::append_digit(int n) {
    if (n < 0 || n > 9) return;
    std::wstring text = field_spot_->text();
    if (text.size() >= max_digits) return;
    text += static_cast<wchar_t>(L'0' + n);
    field_spot_->set_text(text);
}

void EnterQuestPasswordControl::erase_last() {
    std::wstring text = field_spot_->text();
    // Calling pop_back on an empty string is undefined, so backspace on an empty field must stop
    // here.
    if (text.empty()) return;
    text.pop_back();
    field_spot_->set_text(text);
}

// Compares the field with code_ as text, so leading zeros count: "07" does not match "7". An empty
// field takes the same path as a wrong code.
void EnterQuestPasswordControl::submit() {
    // Once the success picture exists the code has been accepted, and on_success_ must not run a
    // second time.
    if (done_) return;
    const std::string entered = typed();
    // An empty field is never the code, not even an empty one.
    if (!entered.empty() && entered == code_) {
        // The digit buttons can be destroyed at once, unlike the submit button, because none of
        // their clicks is running here.
        for (Button& digit : digits_) digit.button->remove_from_parent();
        digits_.clear();
        if (submit_.button) {
            submit_.button->remove_from_parent();
            // The submit click runs this: the button goes at the next draw.
            retired_.push_back(submit_.button);
            submit_ = {};
        }
        done_ = std::make_shared<ImageWithTextControl>(path_ + "/print_done", resources_);
        add_child(done_.get());
        // Called last, when done_ is already set and the keypad is in its final state, so a
        // callback that submits again returns at once.
        if (on_success_) on_success_();
        return;
    }
    // A second wrong code replaces the overlay of the first, so there is at most one error picture
    // and one catcher.
    if (incorrect_) incorrect_->remove_from_parent();
    if (dismiss_catcher_) {
        dismiss_catcher_->remove_from_parent();
        retired_.push_back(dismiss_catcher_);
    }
    incorrect_ = std::make_shared<ImageWithTextControl>(path_ + "/incorrect_password", resources_);
    dismiss_catcher_ = std::make_shared<InputHandler>([this] { dismiss_incorrect(); });
    // The catcher has no picture of its own and takes the error picture's size, which sets the
    // area where a press counts.
    dismiss_catcher_->resize(incorrect_->dimensions());
    add_child(incorrect_.get());
    add_child(dismiss_catcher_.get());
}

void EnterQuestPasswordControl::dismiss_incorrect() {
    // The wrong digits stay in the field until the error is dismissed, and the next attempt starts
    // from an empty one.
    field_spot_->set_text(std::wstring());
    if (dismiss_catcher_) {
        dismiss_catcher_->remove_from_parent();
        // Called from the catcher's own press: it goes at the next draw.
        retired_.push_back(std::move(dismiss_catcher_));
        dismiss_catcher_.reset();
    }
    if (incorrect_) {
        incorrect_->remove_from_parent();
        // The picture can be released right away, since the running click belongs to the catcher.
        incorrect_.reset();
    }
}

void EnterQuestPasswordControl::on_draw(Sexy::Graphics* g) {
    // The clicks that parked these controls have returned by now, so their last references can go.
    // This comes before the null check, so they are let go even when there is nothing to draw on.
    retired_.clear();
    if (!g) return;
    // The background goes first, so that the field and the title are painted over it.
    if (background_) popcap::draw_image(background_, g, 0, 0);
    field_spot_->draw(g);
    title_spot_->draw(g);
}

} // namespace orvex::brisvale
