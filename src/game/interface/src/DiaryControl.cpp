/*
 * Shows the diary as spreads of two sides over a background picture, with two buttons that turn
 * the records two at a time. The owner supplies the records and remembers the current and the
 * furthest side, while the window keeps page_, the even index of the spread's first side, and
 * hands it to the side controls through show_page(). A side's content is built when it is first
 * drawn: SideControl::on_draw calls create_side, whose "spots" property leads to build_side_spots,
 * which makes the picture and text pieces. A select press that no control took sets
 * close_requested_ and nothing more.
 */
#include "orvex/brisvale/DiaryControl.h"

#include "orvex/brisvale/DiaryGameObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <m/clock.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>
#include <sexy/Widget.h>

namespace orvex::brisvale {

using popcap_game::gui::ButtonWithSpots;

namespace {

// Yields null for a missing owner or an owner without a game, so the window can still be built
// then, just without a background.
boost::shared_ptr<popcap_game::GameResources> resources_of(const DiaryGameObject* owner) {
    const popcap_game::logic::BaseGame* game = owner ? owner->game() : nullptr;
    return game ? get_game_resources(*game) : nullptr;
}

} // namespace

// ---- Sides --------------------------------------------------------------------------------------

DiaryControl::SideControl::SideControl(DiaryControl* diary, int number) : diary_(diary) {
    // A side's spots may reach past its rectangle.
    widget()->mClip = false;
    resize({400, 300});
    holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::common_property_manager_id,
                                                              std::string(node) + "/side_" + std::to_string(number));
}

// The holder was given a pointer to this control, so it goes first, while the control is still
// whole.
DiaryControl::SideControl::~SideControl() { holder_.reset(); }

// An index past the records draws nothing, which is normal on the last spread of an odd count:
// with 5 records that spread shows sides 4 and 5, and 5 is outside side_data_.
void DiaryControl::SideControl::on_draw(Sexy::Graphics* g) {
    if (!g || side_index < 0 || static_cast<std::size_t>(side_index) >= diary_->side_data_.size()) return;
    const auto index = static_cast<std::uint32_t>(side_index);
    // Building on first draw spares the work for records that are not opened. create_side may
    // leave the slot empty, hence the second null check below.
    if (!diary_->side_data_[index]) diary_->create_side(index);
    const SideDataPtr side = diary_->side_data_[index];
    if (!side || !side->spots) return;
    for (const SpotDataPtr& data : *side->spots) {
        const math::Point2<int> at = data->area.position();
        data->spot->draw(*g, at.x, at.y);
    }
}

// ---- The window ---------------------------------------------------------------------------------

DiaryControl::DiaryControl(DiaryGameObject* owner) : owner_(owner), holder_(node, popcap::common_property_manager_id) {
    const boost::shared_ptr<popcap_game::GameResources> resources = resources_of(owner_);
    if (resources) background_ = resources->get_image("diary/background");
    // Without an app, or with one that has no width yet, the content dimensions stand in for the
    // window size.
    if (const Sexy::SexyAppBase* app = Sexy::gSexyAppBase; app && app->mWidth > 0)
        resize({app->mWidth, app->mHeight});
    else
        resize({popcap::content_dimensions().first, popcap::content_dimensions().second});

    const std::uint32_t count = owner_ ? owner_->record_count() : 0;
    std::int32_t page = 0;
    if (owner_) {
        // A furthest side of -1 stands for a diary with no side reached yet, which opens at the
        // first spread.
        if (owner_->furthest_side() == -1) {
            page = 0;
            owner_->set_furthest_side(0);
            owner_->set_current_side(0);
        } else if (static_cast<std::int64_t>(owner_->furthest_side()) + 2 < count) {
            // Opening the diary moves on by one spread while records remain beyond the furthest
            // side. With 6 records and furthest side 2, 4 is below 6 and the diary opens at 4;
            // with furthest side 4, 6 is not below 6 and the saved current side is used instead.
            page = owner_->furthest_side() + 2;
            owner_->set_furthest_side(page);
            owner_->set_current_side(page);
        } else {
            page = owner_->current_side();
        }
        // A negative saved side would turn into a huge index once cast to unsigned, so both saved
        // sides restart at 0.
        if (page < 0) {
            page = 0;
            owner_->set_furthest_side(0);
            owner_->set_current_side(0);
        }
        // A damaged save (or fewer records than when it was written) may name
        // an odd side or one past the records: open the spread holding it, or
        // the last one.
        std::int32_t spread = page - page % 2;
        // With 5 records a saved page 9 gives spread 8, which is past the end, and (5 - 1) & ~1
        // brings it to 4. With no records the clamp is skipped, as count - 1 would wrap.
        if (count > 0 && static_cast<std::uint32_t>(spread) >= count) spread = static_cast<std::int32_t>((count - 1) & ~1u);
        // Just the current side is written back here; the furthest side keeps its value.
        if (spread != page) {
            page = spread;
            owner_->set_current_side(page);
        }
    }
    page_ = static_cast<std::uint32_t>(page);
    // One empty slot per record, filled later by create_side. The bounds checks elsewhere rely on
    // this size.
    side_data_.resize(count);
    // The position in sides_ matters: the first takes even records and the second odd ones, and
    // build_side_spots finds its side by index % 2. The property nodes count from 1 instead.
    for (int i = 0; i < 2; ++i) {
        sides_.push_back(std::make_unique<SideControl>(this, i + 1));
        add_child(sides_.back().get());
    }
    prev_button_ = make_button("/prev_button", [this] { prev_page(); });
    next_button_ = make_button("/next_button", [this] { next_page(); });
    show_page();
}

// The click handlers capture this window, so the buttons are let go first. The side data goes
// before the sides because its area holders were given raw pointers to the side controls.
DiaryControl::~DiaryControl() {
    prev_button_.reset();
    next_button_.reset();
    side_data_.clear();
    sides_.clear();
}

// The name is a suffix to the window's node and also leads to the button's picture under "/back".
// add_child gets a raw pointer, so the caller has to keep the returned one for as long as the
// button is in use.
std::shared_ptr<ButtonWithSpots> DiaryControl::make_button(const std::string& name, std::function<void()> click) {
    const popcap::ImageLoaderPtr images = popcap_game::gui::make_game_resources_image_loader(resources_of(owner_));
    auto button = std::make_shared<ButtonWithSpots>();
    auto holder = std::make_shared<popcap::PropertyControlHolder>(button.get(), popcap::common_property_manager_id,
                                                                  std::string(node) + name);
    button->set_property_holder(holder);
    button->add_spot(popcap_game::gui::make_image_button_spot(std::string(node) + name + "/back",
                                                              popcap::common_property_manager_id, images));
    // The spots may start away from zero, so the size is the difference: an origin of -10 and an
    // extent of 90 give 100.
    if (popcap::debug_design_mode()) {
        const math::Point2<int> origin = button->spots_origin();
        const math::Point2<int> extent = button->spots_extent();
        holder->set_dimensions({extent.x - origin.x, extent.y - origin.y});
    }
    button->set_on_click(std::move(click));
    add_child(button.get());
    return button;
}

// Must follow each change of page_, or the sides go on drawing the old records. Page 4 puts 4 and
// 5 on them.
void DiaryControl::show_page() {
    for (std::size_t i = 0; i < sides_.size(); ++i) sides_[i]->side_index = static_cast<std::int32_t>(page_ + i);
}

void DiaryControl::prev_page() {
    // page_ is unsigned, so taking 2 from 0 would wrap round instead of going negative.
    if (page_ < 2) return;
    page_ -= 2;
    if (owner_) owner_->set_current_side(static_cast<std::int32_t>(page_));
    show_page();
}

void DiaryControl::next_page() {
    // Turning needs at least one record on the next spread: from page 2, 4 records stop here,
    // while 5 allow page 4 with its second side blank.
    if (!owner_ || page_ + 2 >= owner_->record_count()) return;
    page_ += 2;
    // The furthest side only grows here, so leafing back and forward again does not lower it.
    if (owner_->furthest_side() < static_cast<std::int32_t>(page_)) owner_->set_furthest_side(static_cast<std::int32_t>(page_));
    owner_->set_current_side(static_cast<std::int32_t>(page_));
    show_page();
}

// Returns with the slot still empty when there is no owner or no such record; on_draw then skips
// the side and tries again at the next draw.
void DiaryControl::create_side(std::uint32_t index) {
    ProfileScope scope("DiaryControl::create_side");
    if (!owner_ || index >= side_data_.size() || index >= owner_->record_count()) return;
    auto side = std::make_shared<SideData>();
    side->record = owner_->record_at(index);
    side->spots = std::make_shared<std::list<SpotDataPtr>>();
    side->holder = std::make_shared<popcap::PopCapPropertyHolder>(std::string(node) + "/records/" + side->record,
                                                                  popcap::common_property_manager_id);
    // The slot has to be filled before the "spots" property is asked for below, since
    // build_side_spots returns at once on an empty slot.
    side_data_[index] = side;
    if (popcap::debug_design_mode())
        if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
            selecters->set(side->holder->properties_name(), "spots",
                           properties::make_strings_selecter("image; text", false, false, false));
    // The updater captures the index and looks the side up on each run.
    side->holder->property("spots", "", properties::make_property_value_updater<std::string>(
                                            [this, index](const std::string& spots) { build_side_spots(spots, index); }));
}

void DiaryControl::build_side_spots(const std::string& spots, std::uint32_t index) {
    if (index >= side_data_.size() || !side_data_[index]) return;
    const SideDataPtr& side = side_data_[index];
    SideControl* owner_side = sides_[index % 2].get();
    // The list is rebuilt from nothing, so a changed "spots" value replaces the old pieces instead
    // of adding to them.
    side->spots->clear();
    const boost::shared_ptr<popcap_game::GameResources> resources = resources_of(owner_);
    const std::string record_node = side->holder->properties_name();
    for (const std::string& name : properties::split_list(spots)) {
        // Other names are skipped without an error. Pieces are drawn in the order they are added,
        // so a text listed after an image lies on top of it.
        if (name != "image" && name != "text") continue;
        auto data = std::make_shared<SpotData>();
        const std::string spot_node = record_node + "/" + name;
        // Two holders read the same node through different managers: picture, maximum width and
        // text key come from the common one, while place, size, font, colour and line offset come
        // from the language one.
        data->holder = std::make_shared<popcap::PopCapPropertyHolder>(spot_node, popcap::common_property_manager_id);
        data->text_holder = std::make_shared<popcap::PopCapPropertyHolder>(spot_node, popcap::lang_property_manager_id);
        data->area_holder = std::make_shared<popcap::PropertySpotHolder>(&data->area, owner_side,
                                                                         popcap::lang_property_manager_id, false, spot_node);
        data->area.set_position(data->text_holder->point_property("position", data->area.position()));
        data->area.set_dimensions(data->text_holder->dimensions_property("dimensions", data->area.dimensions()));
        const std::weak_ptr<SpotData> weak = data;
        if (name == "image") {
            auto image = std::make_shared<ImageDiarySpot>();
            data->spot = image;
            // The updater holds the spot and the resources by shared pointer, so both outlive this
            // call. An empty name or missing resources clears the picture.
            data->holder->property("image", "", properties::make_property_value_updater<std::string>(
                                                    [image, resources](const std::string& picture) {
                                                        image->set_image(resources && !picture.empty()
                                                                             ? resources->get_image(picture)
                                                                             : nullptr);
                                                    }));
        } else {
            auto text = std::make_shared<TextDiarySpot>(popcap_game::gui::make_game_resources_font_loader(resources));
            data->spot = text;
            data->text_holder->property("font_id", "", properties::make_property_value_updater<std::string>(
                                                           [text](const std::string& font) { text->set_font(font); }));
            data->text_holder->color_property("color", Sexy::Color(255, 255, 255),
                                              properties::make_property_value_updater<Sexy::Color>(
                                                  [text](Sexy::Color colour) { text->set_color(colour); }));
            data->text_holder->int_property("lines_offset", 0, properties::make_property_value_updater<int>(
                                                                   [text](int offset) { text->set_line_spacing(offset); }));
            data->holder->int_property("max_width", 1024, properties::make_property_value_updater<int>(
                                                              [text](int width) { text->set_max_width(width); }));
            // The name is "text" in this branch, so a record called r falls back to the key
            // root/diary/r/@text.
            data->holder->property("text_key", "root/diary/" + side->record + "/@" + name,
                                   properties::make_property_value_updater<std::string>(
                                       [text](const std::string& key) { text->set_text(skin_text(key)); }));
        }
        // In design mode the spot's own size replaces the configured one, so this has to come
        // after the properties are read.
        if (popcap::debug_design_mode()) data->area.set_dimensions(data->spot->dimensions());
        side->spots->push_back(std::move(data));
    }
}

popcap::EventFilterResult DiaryControl::filter_event(const popcap::events::Event&) { return true; }

// Events that no control took are answered with true, including those that have no effect here.
popcap::EventProcessResult DiaryControl::process_event(const popcap::events::Event& event) {
    // A press a page button took turns the page; it does not close.
    if (event.processing_control()) return false;
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) close_requested_ = true;
    return true;
}

void DiaryControl::on_draw(Sexy::Graphics* g) {
    if (g && background_) popcap::draw_image(background_, g, 0, 0);
}

} // namespace orvex::brisvale
