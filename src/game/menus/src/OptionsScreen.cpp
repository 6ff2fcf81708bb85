/*
 * Shows the stored options as check boxes and sliders and lets the player change them. Volume and
 * cursor changes are heard and seen at once but are not stored until apply, so the live state can
 * run ahead of the options. Both ways out bring the two together: apply writes the controls to the
 * options and saves them, while cancel sets the live values back from the options. OK is enabled
 * only while a control differs from what is stored.
 */
#include "orvex/brisvale/OptionsScreen.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/MenuSupport.h"
#include "orvex/brisvale/ScenarioPaths.h"

#include <orvex/popcap/App.h>
#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/ImageCheckButton.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Slidebar.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

namespace props = orvex::properties;

namespace {

void switch_custom_cursors(bool on) {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->EnableCustomCursors(on);
}

} // namespace

OptionsScreen::OptionsScreen(popcap_game::gui::GameScreenSystem* system) : system_(system) {
    const std::string node(node_path);
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control& root = *control();
    const char* label_nodes[] = {"/title", "/sfx_text", "/music_text", "/full_screen_text", "/acceleration_3d_text",
                                 "/wide_screen_text", "/custom_cursor_text"};
    const char* label_keys[] = {"title", "sfx", "music", "full_screen", "acceleration_3d", "wide_screen",
                                "custom_cursor"};
    // Node and key are matched by index, and labels_ is later read through named indices, so both
    // arrays and those names must keep one order. The arrays need at least as many entries as
    // labels_.
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i] = make_menu_text(&root, node + label_nodes[i], std::string("root/screens/options/@") + label_keys[i], system);
    const auto resources = menu_resources(system);
    create_window_button(ok_, node + "/ok", "ok", resources, root);
    create_window_button(cancel_, node + "/cancel", "cancel", resources, root);
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);
    background_ = menu_image(system, "options/background");
    if (background_) root.resize({background_->GetWidth(), background_->GetHeight()});

    const auto normal = menu_image(system, "buttons/checkbox_normal");
    const auto active = menu_image(system, "buttons/checkbox_active");
    const auto checked_normal = menu_image(system, "buttons/checkbox_checked_normal");
    const auto checked_active = menu_image(system, "buttons/checkbox_checked_active");
    const char* box_nodes[] = {"/full_screen", "/acceleration_3d", "/wide_screen", "/custom_cursor"};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        auto button = std::make_shared<popcap::ImageCheckButton>(&root, std::string());
        button->set_normal_image(normal);
        button->set_active_image(active);
        // The selected pictures are crossed over: an unchecked box uses the checked picture and a
        // checked box the unchecked one.
        button->set_selected_image(checked_active);
        button->set_checked_normal_image(checked_normal);
        button->set_checked_active_image(checked_active);
        button->set_checked_selected_image(active);
        button->set_sound(common_sound_file("options_checkbox_%state%"));
        boxes_[i].holder = std::make_shared<popcap::PropertyControlHolder>(button.get(), popcap::common_property_manager_id,
                                                                          node + box_nodes[i]);
        if (normal) boxes_[i].holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
        // The move leaves the local pointer empty, so the holder above has to be made from it
        // first.
        boxes_[i].button = std::move(button);
    }
    // Takes effect on the tick, before apply; close_screen sets the cursor again from the stored
    // option.
    boxes_[custom_cursor_box].button->set_on_check([](bool on) { switch_custom_cursors(on); });

    // The stored options follow the window as it is.
    if (Sexy::gSexyAppBase) popcap::set_option_full_screen(!Sexy::gSexyAppBase->mIsWindowed);
    // Set before the boxes are filled, so the acceleration box starts checked and equal to its
    // option, and changed does not count it.
    popcap::set_option_acceleration_3d(true);
    boxes_[full_screen_box].button->set_checked(popcap::option_full_screen());
    boxes_[acceleration_3d_box].button->set_checked(popcap::option_acceleration_3d());
    // This box has no stored option behind it; unchecked is its unchanged state, and changed
    // treats a tick as a difference.
    boxes_[wide_screen_box].button->set_checked(false);
    boxes_[custom_cursor_box].button->set_checked(popcap::option_custom_cursor());

    const auto thumb = menu_image(system, "options/slider");
    const char* slider_nodes[] = {"/sfx_volume", "/music_volume"};
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        SliderSlot& slot = sliders_[i];
        slot.slider = std::make_shared<popcap::Slidebar>(root.widget(), nullptr, thumb);
        slot.spot = std::make_unique<popcap::BasicSpot>();
        slot.spot->set_dimensions({50, 50});
        slot.holder = std::make_shared<popcap::PropertySpotHolder>(slot.spot.get(), &root,
                                                                   popcap::common_property_manager_id, false,
                                                                   node + slider_nodes[i]);
        // The updaters and change handlers capture raw pointers, so they don't keep the slider
        // alive; it has to exist for as long as they can run.
        popcap::Slidebar* slider = slot.slider.get();
        const math::Point2<int> at = slot.holder->point_property(
            "position", slot.holder->position(),
            props::make_property_value_updater<math::Point2<int>>([slider](math::Point2<int> p) {
                slider->Resize(p.x, p.y, slider->mWidth, slider->mHeight);
            }));
        const math::Dimensions2<int> size = slot.holder->dimensions_property(
            "dimensions", slot.holder->dimensions(),
            props::make_property_value_updater<math::Dimensions2<int>>([slider](math::Dimensions2<int> d) {
                slider->Resize(slider->mX, slider->mY, d.width, d.height);
            }));
        // Applies the position and size read above in one call; the updaters each change one and
        // keep the other.
        slider->Resize(at.x, at.y, size.width, size.height);
    }
    // The values are set before the change handlers are attached, so filling the sliders does not
    // set the live volumes.
    sliders_[sfx_slider].slider->set_value_percent(static_cast<int>(popcap::option_sfx_volume()));
    sliders_[music_slider].slider->set_value_percent(static_cast<int>(popcap::option_music_volume()));
    popcap::Slidebar* sfx = sliders_[sfx_slider].slider.get();
    popcap::Slidebar* music = sliders_[music_slider].slider.get();
    // Dragging changes the volume that is heard and leaves the stored option alone, which is what
    // lets cancel go back. The percentage is read from the slider, not from the callback's
    // argument.
    sfx->set_on_change([sfx](double) { popcap::set_sfx_volume(sfx->value_percent()); });
    music->set_on_change([music](double) { popcap::set_music_volume(music->value_percent()); });

    ok_->set_on_click([this] { apply(); });
    cancel_->set_on_click([this] { cancel(); });
    // If the label has no font the box is hidden too, so no tick box stands without its text.
    if (!labels_[wide_screen_text]->spot()->font()) boxes_[wide_screen_box].button->hide();
    // Hidden but still in use: changed compares this box and apply stores its state.
    boxes_[acceleration_3d_box].button->hide();
    labels_[acceleration_3d_text]->spot()->hide();
}

OptionsScreen::~OptionsScreen() = default;

// Compares controls with options, not with a history of edits: with sfx stored at 70, a slider at
// 71 counts as a change, and moving it back to 70 clears it.
bool OptionsScreen::changed() const {
    return boxes_[full_screen_box].button->is_checked() != popcap::option_full_screen() ||
           boxes_[acceleration_3d_box].button->is_checked() != popcap::option_acceleration_3d() ||
           boxes_[wide_screen_box].button->is_checked() ||
           boxes_[custom_cursor_box].button->is_checked() != popcap::option_custom_cursor() ||
           sliders_[sfx_slider].slider->value_percent() != static_cast<int>(popcap::option_sfx_volume()) ||
           sliders_[music_slider].slider->value_percent() != static_cast<int>(popcap::option_music_volume());
}

void OptionsScreen::calculate() {
    BasicScreen::calculate();
    ok_->set_enabled(changed());
}

// With music stored at 40 and dragged to 80, the live volume is 80 until this sets it to 40 again.
void OptionsScreen::restore_live_values() {
    popcap::set_sfx_volume(static_cast<int>(popcap::option_sfx_volume()));
    popcap::set_music_volume(static_cast<int>(popcap::option_music_volume()));
}

void OptionsScreen::close_screen() {
    // Serves both ways out: after apply the option already holds the new choice, after cancel
    // still the old one, so apply must store before it closes.
    switch_custom_cursors(popcap::option_custom_cursor());
    if (screen_system()) screen_system()->pop_top();
}

void OptionsScreen::switch_screen_mode(bool windowed, bool acceleration_3d) {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SwitchScreenMode(windowed, acceleration_3d, true);
}

void OptionsScreen::keep_options() {
    if (popcap::App* application = popcap::app()) application->save_user_config();
}

// Enter gets here even when OK is disabled. With nothing to store, the screen then closes as
// cancel would.
void OptionsScreen::apply() {
    if (ok_->is_enabled()) {
        // The wide-screen box is read and not stored.
        popcap::set_option_acceleration_3d(boxes_[acceleration_3d_box].button->is_checked());
        popcap::set_option_full_screen(boxes_[full_screen_box].button->is_checked());
        popcap::set_option_custom_cursor(boxes_[custom_cursor_box].button->is_checked());
        popcap::set_option_sfx_volume(static_cast<unsigned>(sliders_[sfx_slider].slider->value_percent()));
        popcap::set_option_music_volume(static_cast<unsigned>(sliders_[music_slider].slider->value_percent()));
        const bool full = popcap::option_full_screen();
        const bool accelerated = popcap::option_acceleration_3d();
        // Without an application object this equals !full, so the mode comparison below finds no
        // difference.
        const bool windowed_now = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mIsWindowed : !full;
        // In a window with the full-screen box ticked, full is true and windowed_now is true, so
        // true != false calls for a switch to full screen. A wide screen or acceleration turned
        // off forces the switch even if the window mode already fits.
        if (is_wide_screen() || windowed_now != !full || !accelerated) switch_screen_mode(!full, accelerated);
        // Kept at once: a run that ends badly must not take the change with it.
        keep_options();
    } else {
        restore_live_values();
    }
    close_screen();
}

void OptionsScreen::cancel() {
    // Volumes go back here and the cursor in close_screen; the boxes need no reset because their
    // states were never stored.
    restore_live_values();
    close_screen();
}

void OptionsScreen::on_escape() { cancel(); }

void OptionsScreen::on_enter() { apply(); }

void OptionsScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    for (const auto& label : labels_) label->spot()->draw(g);
}

popcap::ScreenEffect* OptionsScreen::show_effect() { return effect_.get(); }

} // namespace orvex::brisvale
