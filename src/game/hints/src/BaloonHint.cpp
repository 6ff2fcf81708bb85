/*
 * Renders a text balloon once into an image and shows that image for a limited time with a fade at
 * both ends. Two users share this picture and differ in what starts it: one waits for a request
 * flag, the other counts down an interval, spends one of a limited number of shows and waits for a
 * full hint battery. Both drive everything from update(), which first advances the countdown or
 * the shown picture and then the alpha controllers, so a fade added in a frame starts in that
 * frame.
 */
#include "orvex/brisvale/BaloonHint.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/text.h>
#include <orvex/popcap/StaticText.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr float fade_time = 0.5f;

} // namespace

// Each setting is read once here and kept current by its updater, which writes straight into the
// member. Without with_interval, interval_ is not bound to "time_to_hint" at all.
BaloonHintPicture::BaloonHintPicture(logic::BaseGameSession* session, const std::string& node, bool with_interval)
    : session_(session), settings_(node, popcap::common_property_manager_id) {
    using properties::make_value_updater;
    // Attached to settings that are baked into the rendered image, so a change makes the next
    // show_now() render again. A balloon already on the screen keeps its old image. The position
    // is applied at show time and needs no new image.
    const auto drop = [this] { picture_.reset(); };
    if (with_interval) interval_ = settings_.float_property("time_to_hint", 20.0f, make_value_updater(&interval_));
    display_time_ = settings_.float_property("time_to_hint_remove", 20.0f, make_value_updater(&display_time_));
    tooltip_base_ = settings_.property("tooltip_base", "", make_value_updater(&tooltip_base_, drop));
    font_ = settings_.property("font", "", make_value_updater(&font_));
    text_key_ = settings_.property("text_key", "", make_value_updater(&text_key_, drop));
    color_ = settings_.color_property("color", color_, make_value_updater(&color_, drop));
    width_ = settings_.int_property("width", 1024, make_value_updater(&width_, drop));
    position_ = settings_.point_property("position", {0, 0}, make_value_updater(&position_));
}

BaloonHintPicture::~BaloonHintPicture() { remove_shown(); }

// Returns null when no tooltip node is set or the laid out tooltip has no area; show_now() then
// shows nothing.
popcap_game::ImagePtr BaloonHintPicture::build_picture() {
    if (tooltip_base_.empty()) return {};
    popcap::PopCapPropertyHolder base(tooltip_base_, popcap::common_property_manager_id);
    auto tooltip = std::make_shared<popcap::Tooltip>(tooltip_base_, popcap::common_property_manager_id);
    if (Sexy::SexyAppBase* app = popcap::app_base(); app && app->mWidgetManager)
        popcap::set_widget_manager_recursive(tooltip->widget(), app->mWidgetManager);
    const auto& resources = session_ ? session_->resources() : nullptr;
    const std::string frame = base.property("frame_image", "");
    tooltip->set_frame_image(resources ? resources->get_image(frame) : nullptr);
    auto content = std::make_shared<popcap::StaticText>();
    content->text_spot().set_rect_alignment_hor(1);
    content->text_spot().set_rect_alignment_ver(1);
    // The width is fixed first and the height left at 0 for fit_to_text(), which has to run after
    // the font and the text are set.
    content->resize({width_, 0});
    content->set_font(resources ? resources->get_font(font_) : nullptr);
    content->set_color(color_);
    content->set_text(popcap_game::gui::spots::localised_text(text_key_, code_page_utf8));
    content->fit_to_text();
    tooltip->set_content(content);
    // The size is asked for after the content is in place, since the image is allocated to exactly
    // this size.
    const math::Dimensions2<int> size = tooltip->dimensions();
    if (size.width <= 0 || size.height <= 0) return {};
    auto image = std::make_shared<Sexy::MemoryImage>(size.width, size.height);
    image->Clear();
    Sexy::Graphics g(image.get());
    tooltip->draw_to(g, 0, 0);
    return image;
}

// The image is kept in picture_ between shows and built on first use or after a setting dropped
// it. A balloon still on the screen is removed before the new one takes its place.
void BaloonHintPicture::show_now() {
    if (!picture_) picture_ = build_picture();
    if (!picture_) return;
    remove_shown();
    shown_picture_ = boost::make_shared<popcap_game::ImageRenderable>(picture_, 0);
    shown_picture_->set_position(position_);
    if (session_) session_->action_dispatcher().dispatch(logic::AddRenderableAction(shown_picture_, 1, 0));
    controllers_.add(boost::make_shared<popcap_game::AlphaImageRenderableController>(shown_picture_, 0.0f, 1.0f, fade_time));
}

// May be called when nothing is shown. Clearing the pointer here marks the balloon as gone for
// later calls.
void BaloonHintPicture::remove_shown() {
    if (!shown_picture_) return;
    shown_picture_->remove();
    shown_picture_.reset();
}

// Call it while a balloon is shown, as the fade below reads shown_picture_. The expiry test comes
// first because it drops that pointer.
void BaloonHintPicture::update_shown(float seconds) {
    time_left_ -= seconds;
    if (time_left_ <= 0.0f) {
        remove_shown();
        return;
    }
    // The fade out starts once, from the current alpha, and lasts exactly the time left. With 20 s
    // of display it begins after about 19.5 s; if a frame leaves 0.48 s, the fade takes 0.48 s and
    // reaches 0 as the balloon expires.
    if (!fading_out_ && time_left_ <= fade_time) {
        fading_out_ = true;
        controllers_.add(boost::make_shared<popcap_game::AlphaImageRenderableController>(
            shown_picture_, shown_picture_->alpha(), 0.0f, time_left_));
    }
}

// ---- BaloonHint ---------------------------------------------------------------------------------

BaloonHint::BaloonHint(logic::BaseGameSession* session, const std::string& node)
    : BaloonHintPicture(session, node, false) {
    time_left_ = display_time_;
}

// A request flag that is set while a balloon is up stays set and is served by the first update
// after that balloon is gone.
void BaloonHint::update(float seconds) {
    if (is_shown()) {
        update_shown(seconds);
    } else if (show_requested_) {
        time_left_ = display_time_;
        show_requested_ = false;
        fading_out_ = false;
        show_now();
    }
    controllers_.update(seconds);
}

// ---- TutorialItemInTaskHint ---------------------------------------------------------------------

TutorialItemInTaskHint::TutorialItemInTaskHint(logic::BaseGameSession* session, const std::string& node)
    : BaloonHintPicture(session, node, true) {
    wait_left_ = interval_;
}

// Cuts a shown balloon down to its fade out, which the next update_shown() starts, and makes the
// player wait a full interval again. When nothing is shown, time_left_ is overwritten at the next
// show anyway.
void TutorialItemInTaskHint::reset() {
    time_left_ = fade_time;
    wait_left_ = interval_;
}

// Finding an item means the player needs no reminder yet. An item by type counts at once; an item
// by name counts when the scene's task list returns this very object for it.
void TutorialItemInTaskHint::on_clicked_object(const logic::BaseSceneObject* object) {
    if (!object) return;
    if (dynamic_cast<const ItemByTypeSceneObject*>(object)) {
        reset();
        return;
    }
    const auto* item = dynamic_cast<const ItemByNameSceneObject*>(object);
    const logic::BaseScene* scene = object->scene();
    if (!item || !scene) return;
    if (const auto task = find_scene_object<NecessaryObjectsByNameSceneObject>(*scene); task && task->find_task_item(item).get() == item)
        reset();
}

// The wait stands still while the balloon is shown, so the interval runs from the end of one
// balloon to the start of the next.
void TutorialItemInTaskHint::update(float seconds) {
    if (is_shown()) {
        update_shown(seconds);
    } else if (shows_left_ > 0) {
        wait_left_ -= seconds;
        if (wait_left_ <= 0.0f) {
            const logic::BaseGame* game = session_ ? session_->game().get() : nullptr;
            const auto hints = game ? find_game_object<HintGameObject>(*game) : nullptr;
            // The exact comparison works because HintGameObject clamps its charge to 1.0. Holding
            // the wait at 0 brings the balloon up in the first update that finds the battery full,
            // without spending a show. With no hint object in the game, the balloon does not wait
            // for a battery.
            if (hints && hints->charge() != 1.0f) {
                wait_left_ = 0.0f;
            } else {
                wait_left_ = interval_;
                --shows_left_;
                fading_out_ = false;
                time_left_ = display_time_;
                show_now();
            }
        }
    }
    controllers_.update(seconds);
}

} // namespace orvex::brisvale
