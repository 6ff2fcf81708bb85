/*
 * Shows a full-screen guide of scene pictures laid out in a scrolling grid, and the button that
 * opens it. GuideGameObject owns both: a click on the button builds a BVGuideControl and hands it
 * to the dispatcher, and on_update() drops it once its fade has marked it closed. The guide finds
 * its pictures by resource name, and a picture moves between the grid and a zoom layer as it opens
 * and closes. Two callbacks let a picture scroll the grid and change the description. Settings are
 * read before the pictures are built, since each gets its times at construction.
 */
#include "orvex/brisvale/GuideGameObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <m/log.h>
#include <orvex/popcap/AlphaFadeControlVisibilityChangeEffect.h>
#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/SpotsPanelTextSpot.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr const char* screen_node = "root/gui/interface/guide/screen";

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int round_away(float v) { return static_cast<int>(std::lround(v)); }

math::Dimensions2<int> screen_size() {
    if (const Sexy::SexyAppBase* app = Sexy::gSexyAppBase; app && app->mWidth > 0) return {app->mWidth, app->mHeight};
    return {popcap::content_dimensions().first, popcap::content_dimensions().second};
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

BaseGuideControl::~BaseGuideControl() = default;

// ---- Scene pictures ------------------------------------------------------------------------------

BVGuideControl::SmallSceneItem::SmallSceneItem(std::string name, const std::string& picture, bool locked,
                                               const popcap::ImageLoaderPtr& images, popcap::Control* content,
                                               popcap::Control* zoom_layer, float open_time, float close_time,
                                               math::Point2<int> opened_pos, math::Dimensions2<int> opened_dim,
                                               Callback on_open, Callback on_close,
                                               GuideScrollCallback* scroll_callback)
    : name_(std::move(name)), locked_(locked), content_(content), zoom_layer_(zoom_layer), open_time_(open_time),
      close_time_(close_time), on_open_(std::move(on_open)), on_close_(std::move(on_close)),
      scroll_callback_(scroll_callback), opened_pos_(opened_pos), opened_dim_(opened_dim) {
    if (images) picture_ = images->load(locked_ ? std::string("guide/common/locked") : picture);
    if (content_) content_->add_child(this);
}

BVGuideControl::SmallSceneItem::~SmallSceneItem() = default;

popcap::EventFilterResult BVGuideControl::SmallSceneItem::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::PositionEvent*>(&event) || dynamic_cast<const popcap::SelectPressEvent*>(&event);
}

// An opening, opened or closing picture takes a press anywhere and turns to closing, wherever the
// zoom had got to. In the grid a press counts only inside the picture, and a locked one, or one
// with no image, claims it without opening.
popcap::EventProcessResult BVGuideControl::SmallSceneItem::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) return true;
    const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event);
    if (!press) return false;
    if (state_ != in_grid) {
        state_ = closing;
        if (on_close_) on_close_(this);
        return true;
    }
    if (!inside(press->position())) return false;
    if (!locked_ && picture_) open(false);
    return true;
}

void BVGuideControl::SmallSceneItem::on_draw(Sexy::Graphics* g) {
    const math::Dimensions2<int> size = dimensions();
    if (g && picture_) popcap::draw_image_stretched(picture_.get(), g, 0, 0, size.width, size.height);
}

// Moves the picture from the grid to the zoom layer while keeping its place on screen, then leaves
// animate() to grow it. Call it only in the in_grid state: every call raises the scroll lock
// count, and animate() lowers it once, when the picture is back in the grid.
void BVGuideControl::SmallSceneItem::open(bool instantly) {
    // Has to come first: the guide's callback reads the position relative to content_ and may
    // scroll the list, and both must happen before the start position is taken and the parent
    // changes.
    if (on_open_) on_open_(this);
    if (scroll_callback_) ++scroll_callback_->lock_count;
    state_ = opening;
    const math::Point2<int> offset = popcap::content_offset();
    const math::Point2<int> at = absolute_position();
    // start_pos_ includes the content offset, and animate() treats opened_pos_ the same way, which
    // is why each move() takes the offset off again.
    start_pos_ = {at.x + offset.x, at.y + offset.y};
    start_dim_ = dimensions();
    if (zoom_layer_) {
        zoom_layer_->add_child(this);
        const math::Point2<int> layer = zoom_layer_->absolute_position();
        move({start_pos_.x - layer.x - offset.x, start_pos_.y - layer.y - offset.y});
    }
    // One step as long as the whole opening takes progress_ from 0 to 1, so the picture is fully
    // open at once.
    if (instantly) animate(open_time_);
}

// Steps progress_ between 0 (grid) and 1 (opened) and derives place and size from it. With
// open_time_ at 0.5, a step of 0.1 adds 0.2. A press in mid-opening turns back from the progress
// reached, and a time of zero or less finishes in one step. Resting pictures return early and keep
// their place.
void BVGuideControl::SmallSceneItem::animate(float seconds) {
    if (state_ == opening) {
        progress_ = open_time_ > 0.0f ? std::min(1.0f, progress_ + seconds / open_time_) : 1.0f;
        if (progress_ == 1.0f) state_ = opened;
    } else if (state_ == closing) {
        progress_ = close_time_ > 0.0f ? std::max(0.0f, progress_ - seconds / close_time_) : 0.0f;
        if (progress_ == 0.0f) {
            state_ = in_grid;
            // Pairs with the increment in open(), so the count stays raised for the whole trip out
            // and back.
            if (scroll_callback_) --scroll_callback_->lock_count;
        }
    } else {
        return;
    }
    const math::Point2<int> offset = popcap::content_offset();
    if (state_ == in_grid) {
        resize(start_dim_);
        const math::Point2<int> home = content_ ? content_->absolute_position() : math::Point2<int>{0, 0};
        move({start_pos_.x - home.x - offset.x, start_pos_.y - home.y - offset.y});
        if (content_) content_->add_child(this);
        return;
    }
    // Centres and sizes are interpolated separately, and the corner follows from them. Halfway
    // from an 80 by 60 picture at (100, 100) to 800 by 600 at (0, 0), the centre is (270, 215) and
    // the size 440 by 330, which puts the corner at (50, 50) before the layer position and offset
    // are subtracted.
    const float start_cx = float(start_pos_.x) + float(start_dim_.width) * 0.5f;
    const float start_cy = float(start_pos_.y) + float(start_dim_.height) * 0.5f;
    const float open_cx = float(opened_pos_.x) + float(opened_dim_.width) * 0.5f;
    const float open_cy = float(opened_pos_.y) + float(opened_dim_.height) * 0.5f;
    const float cx = start_cx + progress_ * (open_cx - start_cx);
    const float cy = start_cy + progress_ * (open_cy - start_cy);
    const float w = float(start_dim_.width) + progress_ * float(opened_dim_.width - start_dim_.width);
    const float h = float(start_dim_.height) + progress_ * float(opened_dim_.height - start_dim_.height);
    const math::Point2<int> layer = zoom_layer_ ? zoom_layer_->absolute_position() : math::Point2<int>{0, 0};
    move({round_away(cx - w * 0.5f) - layer.x - offset.x, round_away(cy - h * 0.5f) - layer.y - offset.y});
    resize({round_away(w), round_away(h)});
}

// ---- The guide -----------------------------------------------------------------------------------

BVGuideControl::BVGuideControl(logic::BaseGameSession* session)
    : session_(session), opened_dim_(screen_size()), settings_(screen_node, popcap::common_property_manager_id),
      scroll_bar_(popcap::ScrollBarControl::vertical) {
    const std::string node = screen_node;
    // The holders take the controls' sizes as their defaults.
    panel_.resize({500, 500});
    scroll_bar_.resize({50, 500});
    panel_rect_ = std::make_unique<popcap::PropertyControlHolder>(&panel_, popcap::common_property_manager_id,
                                                                  node + "/panel");
    scroll_rect_ = std::make_unique<popcap::PropertyControlHolder>(&scroll_bar_, popcap::common_property_manager_id,
                                                                   node + "/scroll");
    // Hidden before the fade is installed, so the starting state needs no animation.
    // on_parent_set() shows the guide later.
    hide();
    // The fade's callback only marks the guide as closed; GuideGameObject::on_update() polls that
    // mark and destroys the guide from outside, not within its own callback.
    set_visibility_change_effect(
        std::make_shared<popcap::AlphaFadeControlVisibilityChangeEffect>(0.5f, 0.5f, [this] { set_closed(); }));
    resize(screen_size());
    const boost::shared_ptr<popcap_game::GameResources> resources = session_ ? session_->resources() : nullptr;
    if (resources) background_ = resources->get_image("guide/common/background");
    add_child(&panel_);
    panel_.add_child(&content_);
    add_child(&scroll_bar_);
    zoom_layer_.resize(dimensions());
    add_child(&zoom_layer_);
    if (resources) init_scroll_bar(scroll_bar_, *resources);
    scroll_callback_ = std::make_unique<GuideScrollCallback>(&content_, &panel_);
    scroll_bar_.set_callback(scroll_callback_.get());
    const popcap::FontLoaderPtr fonts = popcap_game::gui::make_game_resources_font_loader(resources);
    title_ = std::make_shared<popcap_game::gui::SpotsPanelTextSpot>(node + "/title", popcap::common_property_manager_id,
                                                                    fonts);
    title_->set_text(skin_text("root/screens/guide/@title"));
    title_->load();
    description_ = std::make_shared<popcap_game::gui::SpotsPanelTextSpot>(node + "/description",
                                                                          popcap::common_property_manager_id, fonts);
    description_->set_text(std::wstring());
    description_->load();

    namespace props = properties;
    panel_rect_->dimensions_property("dimensions", panel_.dimensions(),
                                     props::make_property_value_updater<const math::Dimensions2<int>&>(
                                         [this](const math::Dimensions2<int>& d) {
                                             panel_.resize(d);
                                             relayout_needed_ = true;
                                         }));
    // Updaters only raise the flag, so several changed settings lead to one relayout in the next
    // on_update().
    const auto relayout_later = [this] { relayout_needed_ = true; };
    item_padding_ = settings_.vector_property("item_padding", item_padding_,
                                              props::make_value_updater(&item_padding_, relayout_later));
    // Clamped to 1 both here and in the updater, since the cast would turn a negative count into a
    // huge unsigned number.
    columns_ = static_cast<std::uint32_t>(std::max(
        1, settings_.int_property("columns", static_cast<int>(columns_),
                                  props::make_property_value_updater<int>([this](int n) {
                                      columns_ = static_cast<std::uint32_t>(std::max(n, 1));
                                      relayout_needed_ = true;
                                  }))));
    center_last_line_ = settings_.bool_property("center_last_line", center_last_line_,
                                                props::make_value_updater(&center_last_line_, relayout_later));
    opened_pos_ = settings_.point_property("opened_pos", opened_pos_, props::make_value_updater(&opened_pos_));
    opened_dim_ = settings_.dimensions_property("opened_dim", opened_dim_, props::make_value_updater(&opened_dim_));
    closed_dim_ = settings_.dimensions_property("closed_dim", closed_dim_,
                                                props::make_value_updater(&closed_dim_, relayout_later));
    open_time_ = settings_.float_property("open_time", open_time_, props::make_value_updater(&open_time_, relayout_later));
    close_time_ =
        settings_.float_property("close_time", close_time_, props::make_value_updater(&close_time_, relayout_later));

    // Needs the settings, the scroll callback and zoom_layer_ in place, as the pictures receive
    // them while they are built. The result is kept weakly until on_parent_set() opens it.
    current_item_ = build_items();
    relayout();
    relayout_needed_ = false;
    scroll_bar_.layout();
    scroll_bar_.place_thumb();
    create_window_button(back_button_, node + "/back", "guide_back", resources, *this);
    if (back_button_) back_button_->set_on_click([this] { close(); });
}

BVGuideControl::~BVGuideControl() {
    // The scroll bar was given a raw pointer to the callback, and the pictures hold raw pointers
    // to content_, zoom_layer_ and the callback. These ties are cut here while all those members
    // still exist, whatever order they are destroyed in afterwards. arranger_ was given the
    // pictures as shared pointers, so it is emptied along with items_.
    scroll_bar_.set_callback(nullptr);
    arranger_.clear();
    items_.clear();
    back_button_.reset();
}

void BVGuideControl::close() { hide(); }

// Builds one picture for each resource directly under guide/ and returns the one for the current
// scene, or an empty pointer. Names with a further slash, such as guide/common/background, and
// names without a letter are skipped. From guide/01_forest the scene name is forest, the text
// after the leading non-letters, while the picture is called n01_forest, which on_item_opened()
// uses in its text key. Without the profile object no scene is locked.
std::weak_ptr<BVGuideControl::SmallSceneItem> BVGuideControl::build_items() {
    const logic::BaseGame* game = session_ ? session_->game().get() : nullptr;
    const auto scene = game ? get_current_scene(*game) : nullptr;
    arranger_.clear();
    items_.clear();
    const auto& user = session_ ? session_->user() : logic::UserPtr();
    const auto unlocked = user ? boost::dynamic_pointer_cast<GuideUnlockedScenesProfileObject>(
                                     user->find_profile_object("guide_unlocked_scenes"))
                               : nullptr;
    const boost::shared_ptr<popcap_game::GameResources> resources = session_ ? session_->resources() : nullptr;
    if (!resources) return {};
    const popcap::ImageLoaderPtr images = popcap_game::gui::make_game_resources_image_loader(resources);
    popcap_game::ResourceInfoList infos;
    resources->collect_resource_infos(infos);
    std::weak_ptr<SmallSceneItem> current;
    const std::string prefix = "guide/";
    for (const popcap_game::ResourceInfo& info : infos) {
        if (info.name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = info.name.substr(prefix.size());
        if (rest.find('/') != std::string::npos) continue;
        const auto letter = std::find_if(rest.begin(), rest.end(), is_ascii_letter);
        if (letter == rest.end()) continue;
        const std::string scene_name(letter, rest.end());
        const bool locked = unlocked && unlocked->is_locked(scene_name);
        auto item = std::make_shared<SmallSceneItem>(
            "n" + rest, info.name, locked, images, &content_, &zoom_layer_, open_time_, close_time_, opened_pos_,
            opened_dim_, [this](SmallSceneItem* opened) { on_item_opened(opened); },
            [this](SmallSceneItem* closed) { on_item_closed(closed); }, scroll_callback_.get());
        item->resize(closed_dim_);
        arranger_.add(std::make_shared<popcap_game::gui::SameInterfaceArrangerItem>(item));
        items_.push_back(item);
        if (scene && scene->name() == scene_name && current.expired()) current = item;
    }
    return current;
}

// Gives the grid the panel's width less the scroll bar's, so 500 and 50 leave 450. content_ then
// reaches to the far corner of the arranged area, so a margin in front of it is counted.
void BVGuideControl::relayout() {
    const int width = panel_.dimensions().width - scroll_bar_.dimensions().width;
    arranger_.setup(math::Rect2(0, 0, width, 0), {item_padding_.x, item_padding_.y}, columns_, center_last_line_, 0);
    arranger_.arrange();
    const math::Point2<int> at = arranger_.bounds_position();
    const math::Dimensions2<int> size = arranger_.bounds_size();
    content_.resize({at.x + size.width, at.y + size.height});
}

// Scrolls just far enough to bring a partly hidden picture into view; one fully visible stays put.
// A picture cut off below is aligned with the panel's bottom: at y 600, 100 high, in a panel 500
// high, it scrolls to 200. The picture must still be a child of content_, since its position is
// used as a content position.
void BVGuideControl::on_item_opened(SmallSceneItem* item) {
    if (!item) return;
    const int content_y = content_.absolute_position().y;
    const int panel_y = panel_.absolute_position().y;
    const int top = item->position().y + content_y;
    const int bottom = item->position().y + item->dimensions().height + content_y;
    if (top < panel_y) scroll_bar_.scroll_to(item->position().y);
    else if (panel_y + panel_.dimensions().height < bottom)
        scroll_bar_.scroll_to(item->position().y + item->dimensions().height - panel_.dimensions().height);
    description_->set_text(skin_text("root/guide/@" + item->name()));
}

void BVGuideControl::on_item_closed(SmallSceneItem* /*item*/) { description_->set_text(std::wstring()); }

// Opens the current scene's picture here and not in the constructor, as zooming needs absolute
// positions, which depend on the parent. Resetting current_item_ makes this happen for the first
// parent only, and a locked scene is left in the grid.
void BVGuideControl::on_parent_set() {
    BaseGuideControl::on_parent_set();
    if (!parent()) return;
    if (const auto item = current_item_.lock(); item && !item->is_locked()) item->open(true);
    current_item_.reset();
    set_visible(true);
}

// Taking every event keeps the guide modal: process_event() claims whatever has no processing
// control yet, and a press that gets that far closes the guide.
popcap::EventFilterResult BVGuideControl::filter_event(const popcap::events::Event&) { return true; }

popcap::EventProcessResult BVGuideControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) close();
    return true;
}

void BVGuideControl::on_update(float seconds) {
    BaseGuideControl::on_update(seconds);
    if (!relayout_needed_) return;
    relayout_needed_ = false;
    relayout();
}

void BVGuideControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) popcap::draw_image(background_, g, 0, 0);
    title_->draw(*g, {0, 0});
    description_->draw(*g, {0, 0});
}

// ---- The game object -----------------------------------------------------------------------------

namespace {

// What a player driving the game from outside waits on.
LogChannel& guide_info() {
    static LogChannel channel("guide", log_info);
    return channel;
}

} // namespace

GuideGameObject::GuideGameObject() = default;
GuideGameObject::~GuideGameObject() = default;

void GuideGameObject::write(io::OStream& os) const { io::write_version(os, 0); }

void GuideGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

void GuideGameObject::on_update(float /*seconds*/) {
    if (guide_ && guide_->is_closed()) {
        guide_.reset();
        // Outside drivers wait for this text and its counterpart in open_guide(), so changing the
        // wording breaks them.
        ORVEX_LOG(guide_info()) << "Guide closed" << std::endl;
    }
}

// The action handler captures this, so on_game_detached() has to drop the registrations.
void GuideGameObject::on_game_attached() {
    logic::BaseGame* owner = game();
    registrations_ = owner ? boost::make_shared<logic::PacketActionRegistrator>(owner->action_dispatcher()) : nullptr;
    if (registrations_)
        registrations_->register_action(logic::events::make_app_window,
                                        [this](const logic::BaseAction& action) { on_action(action); });
    create_button();
}

void GuideGameObject::on_game_detached() {
    guide_.reset();
    button_.reset();
    registrations_.reset();
}

// Building the button anew makes create_button() choose between the wide and the normal node
// again. Without a button there is nothing to refresh.
void GuideGameObject::on_action(const logic::BaseAction& /*action*/) {
    if (button_) create_button();
}

boost::shared_ptr<BaseGuideControl> GuideGameObject::create_guide_control() {
    logic::BaseGame* owner = game();
    return boost::make_shared<BVGuideControl>(owner ? owner->session() : nullptr);
}

void GuideGameObject::create_button() {
    logic::BaseGame* owner = game();
    if (!owner) return;
    auto loader = std::make_shared<popcap_game::gui::GameResourcesPopCapA3DLoader>(
        boost::weak_ptr<popcap_game::GameResources>(get_game_resources(*owner)));
    const std::string node = is_wide_screen() ? "root/gui/interface/guide/button_wide" : "root/gui/interface/guide/button";
    button_.reset();
    button_ = std::make_shared<popcap::Animation3dButtonProp>(popcap::common_property_manager_id, loader, node);
    button_->enable_hand_cursor();
    button_->set_reset_time_on_state_change(true);
    button_->set_on_click([this] { open_guide(); });
    if (logic::ActionDispatcher* dispatcher = owner->action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(button_.get(), 1, 2));
}

// guide_ keeps ownership, as the action carries a raw pointer, and opening again replaces an
// earlier guide. The fade-in and the zoom to the current scene start once the guide gets its
// parent.
void GuideGameObject::open_guide() {
    guide_ = create_guide_control();
    if (!guide_ || !game()) return;
    if (logic::ActionDispatcher* dispatcher = game()->action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(guide_.get(), 2, 3));
    ORVEX_LOG(guide_info()) << "Guide open" << std::endl;
}

} // namespace orvex::brisvale
