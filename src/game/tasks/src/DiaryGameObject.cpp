/*
 * Keeps the names of the diary records gained so far and drives the diary's button, its new-record
 * effect and the diary window. An add_diary_record custom action appends a name and plays the
 * effect in place of the button; on_update brings the button back when the effect ends. A click on
 * the button opens a DiaryControl, which on_update drops once it reports itself closed. The spots
 * are drawable pieces with a size, either a picture or marked-up text.
 */
#include "orvex/brisvale/DiaryGameObject.h"

#include "orvex/brisvale/DiaryControl.h"
#include "orvex/brisvale/GameLookups.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The markup's font tags, by name through the game resources' loader.
class TMFontLoader : public popcap::TextMarkup::FontLoader {
public:
    // Adapts a font loader to the interface the markup expects. A null loader is accepted and
    // yields no font.
    explicit TMFontLoader(popcap::FontLoaderPtr fonts) : fonts_(std::move(fonts)) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override { return fonts_ ? fonts_->load(name) : nullptr; }

private:
    popcap::FontLoaderPtr fonts_;
};

} // namespace

// ---- Spots --------------------------------------------------------------------------------------

void ImageDiarySpot::draw(Sexy::Graphics& g, int x, int y) {
    // A spot without an image draws nothing and measures 0 by 0.
    if (image_) popcap::draw_image(image_, &g, x, y);
}

math::Dimensions2<int> ImageDiarySpot::dimensions() {
    return image_ ? math::Dimensions2<int>{image_->GetWidth(), image_->GetHeight()} : math::Dimensions2<int>{0, 0};
}

TextDiarySpot::TextDiarySpot(popcap::FontLoaderPtr fonts) {
    markup_.set_font_loader(std::make_shared<TMFontLoader>(std::move(fonts)));
}

void TextDiarySpot::draw(Sexy::Graphics& g, int x, int y) {
    // The markup keeps its own position, so it is set before each draw.
    markup_.set_position({x, y});
    markup_.draw(&g);
}

math::Dimensions2<int> TextDiarySpot::dimensions() { return markup_.dimensions(); }

void TextDiarySpot::set_font(const std::string& name) {
    // The name is resolved through the loader given at construction; without a loader the font
    // becomes null.
    const auto& loader = markup_.font_loader();
    markup_.set_font(loader ? loader->load(name) : nullptr);
}

// ---- The game object ----------------------------------------------------------------------------

DiaryGameObject::DiaryGameObject() = default;

DiaryGameObject::~DiaryGameObject() = default;

void DiaryGameObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    io::write_string_vector(os, records_);
    io::write_value(os, furthest_side_);
    io::write_value(os, current_side_);
}

void DiaryGameObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "DiaryGameObject");
    records_.clear();
    io::read_string_vector(is, records_);
    io::read_value(is, furthest_side_);
    // Version 0 records hold no current side, so it falls back to the furthest one: a furthest
    // side of 4 gives a current side of 4. From version 1 the stored value replaces it.
    current_side_ = furthest_side_;
    if (version >= 1) io::read_value(is, current_side_);
}

std::uint32_t DiaryGameObject::record_count() const { return static_cast<std::uint32_t>(shown_records().size()); }

// Indexes the same list that record_count measures. The reference is good only until that list
// changes.
const std::string& DiaryGameObject::record_at(std::uint32_t index) const {
    const std::vector<std::string>& shown = shown_records();
    if (index >= shown.size()) throw std::out_of_range("invalid vector<T> subscript");
    return shown[index];
}

// The one place that picks between the gained records and the full list. New names go on
// collecting in records_ either way.
const std::vector<std::string>& DiaryGameObject::shown_records() const { return show_all_ ? all_records_ : records_; }

void DiaryGameObject::on_game_attached() {
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::make_app_window, handler);
    registrator_->register_action(events::custom_action, handler);
    build_button();
    show_all_ = popcap::config_values::debug_show_all_diary_records.value();
    all_records_.clear();
    if (show_all_) {
        // The names pass through a set, so the full list comes out sorted and without duplicates,
        // not in the order records were gained.
        std::set<std::string> names;
        if (const properties::PropertyManager* common = popcap::common_property_manager())
            common->child_names(records_node, names);
        all_records_.assign(names.begin(), names.end());
    }
}

void DiaryGameObject::on_game_detached() {
    // The diary control was made with a pointer to this object, and the button and action
    // callbacks capture it, so all three go here.
    diary_.reset();
    button_.reset();
    registrator_.reset();
}

// Runs on attach and again on make_app_window, because the property node depends on the screen: a
// wide one uses the button node's name with "_wide" added.
void DiaryGameObject::build_button() {
    const logic::BaseGame* owner = game();
    const boost::shared_ptr<popcap_game::GameResources> resources = owner ? get_game_resources(*owner) : nullptr;
    const std::string node = std::string(button_node) + (is_wide_screen() ? "_wide" : "");
    // The old button is destroyed before its successor is made, so the two do not exist side by
    // side.
    button_.reset();
    button_ = std::make_shared<popcap::Animation3dButtonProp>(
        popcap::common_property_manager_id, popcap_game::gui::make_game_resources_a3d_loader(resources), node);
    button_->enable_hand_cursor();
    button_->set_reset_time_on_state_change(true);
    button_->set_on_click([this] { open_diary(); });
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(button_.get(), 1, 2));
    const std::string effect = button_->property_holder().property("effect_anim", "");
    // Without an effect_anim property there is no animation, and start_effect then leaves the
    // button visible.
    effect_animation_ = effect.empty() ? nullptr : find_animation(effect);
}

std::shared_ptr<popcap::a3d::Animation> DiaryGameObject::find_animation(const std::string& name) {
    const logic::BaseGame* owner = game();
    const boost::shared_ptr<popcap_game::GameResources> resources = owner ? get_game_resources(*owner) : nullptr;
    return resources ? resources->get_animation(name) : nullptr;
}

namespace {

// What a player driving the game from outside waits on.
LogChannel& diary_info() {
    static LogChannel channel("diary", log_info);
    return channel;
}

} // namespace

void DiaryGameObject::open_diary() {
    // A diary still open is dropped first, so there is at most one.
    diary_.reset();
    diary_ = std::make_shared<DiaryControl>(this);
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(diary_.get(), 1, -1));
    ORVEX_LOG(diary_info()) << "Diary open" << std::endl;
}

void DiaryGameObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::make_app_window) {
        // With no button there is nothing to rebuild; the first one is made on attach.
        if (button_) build_button();
        return;
    }
    if (action.id != events::custom_action) return;
    const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
    if (custom.name() != "add_diary_record") return;
    std::string name;
    if (!custom.get_param("name", name) || name.empty()) return;
    // Each name is recorded once. A repeated action neither moves it nor plays the effect again.
    if (std::find(records_.begin(), records_.end(), name) != records_.end()) return;
    records_.push_back(name);
    start_effect();
}

void DiaryGameObject::start_effect() {
    // One effect at a time: a record gained while it plays is stored but does not restart it.
    if (effect_ || !effect_animation_ || !button_) return;
    auto render = std::make_shared<popcap::a3d::AnimationRender>();
    render->set_animation(effect_animation_);
    effect_ = std::make_shared<popcap::StaticAnimation3D>(render);
    // The effect takes the button's size and place, and the button stays hidden until on_update
    // finds the effect over.
    effect_->resize(button_->dimensions());
    effect_->move(button_->position());
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(effect_.get(), 1, 2));
    button_->hide();
}

void DiaryGameObject::on_update(float /*seconds*/) {
    if (effect_) {
        const auto& render = effect_->render();
        // A missing render or animation counts as finished, so the button does not stay hidden for
        // want of one. Otherwise the effect ends when its time reaches the play time: a play time
        // of 2 ends at 2 or later.
        if (!render || !render->animation() || render->animation()->play_time() <= render->time()) {
            effect_.reset();
            if (button_) button_->set_visible(true);
        }
    }
    // Closing is polled, so the control is destroyed here in the update and not from inside its
    // own code.
    if (diary_ && diary_->closed()) {
        diary_.reset();
        ORVEX_LOG(diary_info()) << "Diary closed" << std::endl;
    }
}

} // namespace orvex::brisvale
