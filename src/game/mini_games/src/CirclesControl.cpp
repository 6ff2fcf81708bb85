/*
 * Draws a ring of item circles that unfolds from a centre along an animation's path, answers the
 * cursor over them, and flies taken objects to their circles. Opening rebuilds the item list from
 * the owner, and the position controller then moves its own clock while on_update copies the
 * finished states back to the control. Closing waits until no object is in flight, and the items
 * live on until the ring has fully closed. Drawing uses the current place of each disc, whereas
 * hit tests and flights use the place it has when open.
 */
#include "orvex/brisvale/CirclesControl.h"

#include "orvex/brisvale/TakeRenderables.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>

#include <cmath>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;
using Size = math::Dimensions2<int>;

// Half of the scaled size, rounded to the nearest pixel: 50 at scale 0.5 gives 12.5 + 0.5, so 13.
int half(int size, float scale) { return int(float(size) * scale / 2 + 0.5f); }

// The animation's play time; 0 for none, and for an endless one, whose ring
// then stands open or closed at once.
float play_time_of(const popcap_game::AnimationPtr& animation) {
    // An endless animation reports a play time that is not finite, which would break the divisions
    // in the controller, so it counts as 0 here.
    const float play = animation ? animation->play_time() : 0.0f;
    return std::isfinite(play) && play > 0 ? play : 0.0f;
}

Size size_of(const popcap_game::ImagePtr& image) {
    return image ? Size{image->GetWidth(), image->GetHeight()} : Size{0, 0};
}

// Null stays null, so a missing picture has no grey copy either.
popcap_game::ImagePtr grey_copy(const popcap_game::ImagePtr& image) {
    return image ? popcap_game::make_grayscale_image(*image, 1.0f) : nullptr;
}

} // namespace

// ---- Base -----------------------------------------------------------------------------------

void BaseCirclesControl::fly_to_item(const ObjectPtr& object, popcap_game::ImagePtr, Point, Done done) {
    if (done)
        done(object);
}

// The base versions of this and fly_to_item have no flight to show and report the object as done
// at once.
void BaseCirclesControl::take_object(const ObjectPtr& object, Done done) {
    if (done)
        done(object);
}

// Repeated calls change nothing while the ring is opening or open. A ring that is still closing
// may be opened again, which rebuilds its items.
void BaseCirclesControl::open() {
    if (state_ != opening && state_ != open_state)
        start_open();
}

void BaseCirclesControl::close() {
    if (state_ != closed && state_ != closing)
        request_close();
}

// ---- Position controller --------------------------------------------------------------------

CirclesPositionController::CirclesPositionController(popcap_game::AnimationPtr animation)
    : animation_(std::move(animation)) {}

// The clock runs in animation time, scaled so that the whole path takes open_time_ or close_time_.
// With a play time of 2 and an open_time_ of 0.5, a step of 0.1 s adds 0.1 / 0.25 = 0.4, so five
// steps open the ring.
void CirclesPositionController::on_update(float seconds) {
    const float play = play_time_of(animation_);
    if (state_ == BaseCirclesControl::opening) {
        // A ring without play time stands open at once.
        time_ = play > 0 ? time_ + seconds / (open_time_ / play) : play;
        // Written as a negated "less than" so that a NaN also ends the opening: with an open_time_
        // of 0 the step is infinite, or NaN for a step of 0 seconds, and both land on play.
        if (!(time_ < play)) {
            time_ = play;
            state_ = BaseCirclesControl::open_state;
        }
    } else if (state_ == BaseCirclesControl::closing) {
        time_ = play > 0 ? time_ - seconds / (close_time_ / play) : 0.0f;
        // Negated for the same reason as above, so a close_time_ of 0 closes the ring on the next
        // update.
        if (!(time_ > 0)) {
            time_ = 0;
            state_ = BaseCirclesControl::closed;
        }
    }
}

// Share of the path covered, 0 closed to 1 open. Without play time there is nothing in between, so
// only the state decides.
float CirclesPositionController::progress() const {
    const float play = play_time_of(animation_);
    if (!(play > 0))
        return state_ == BaseCirclesControl::open_state ? 1.0f : 0.0f;
    return time_ / play;
}

// Turns the path's displacement since time 0 about its starting point, by angle_ plus one
// angle_step_ per index. With a start of (0, 0), a path point of (100, 0), angle_ 0 and a quarter
// turn as step, index 1 lands at (0, 100) from the centre. Without an animation every disc sits on
// the centre.
Point CirclesPositionController::at(Point centre, std::size_t index, float time) const {
    if (!animation_)
        return centre;
    const auto p0 = animation_->get_named_point("position", 0);
    const auto p1 = animation_->get_named_point("position", time);
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float a = angle_ + angle_step_ * float(index);
    const float x = p0.x + (dx * std::cos(a) - dy * std::sin(a));
    const float y = p0.y + (dx * std::sin(a) + dy * std::cos(a));
    return {centre.x + int(std::lround(x)), centre.y + int(std::lround(y))};
}

Point CirclesPositionController::position(Point centre, std::size_t index) const { return at(centre, index, time_); }

// Where the disc rests once the ring is open, whatever the clock says now.
Point CirclesPositionController::end_position(Point centre, std::size_t index) const {
    return at(centre, index, play_time_of(animation_));
}

// ---- Control --------------------------------------------------------------------------------

CirclesControl::CirclesControl(CirclesHost* owner) : owner_(owner), packets_(owner->action_dispatcher()) {
    properties_ = std::make_shared<popcap::PopCapPropertyHolder>("root/gui/circles", popcap::common_property_manager_id);
    move({0, 0});
    // Covers the whole application area from its corner, so ring positions can be used directly as
    // drawing positions.
    resize(popcap::application_dimensions());
}

CirclesControl::~CirclesControl() {
    // The updaters bound through this holder and through the items' holders capture this control,
    // so both are released before the members go.
    properties_.reset();
    items_.clear();
}

void CirclesControl::on_resources_loaded() {
    // Each property call returns the present value, which is stored here, and its updater carries
    // later changes into the same field.
    icon_dim_ = properties_->dimensions_property(
        "icon_dim", {50, 50},
        properties::make_property_value_updater<const Size&>([this](const Size& d) { icon_dim_ = d; }));
    icon_offset_ = properties_->point_property(
        "icon_offset", {0, 0},
        properties::make_property_value_updater<const Point&>([this](const Point& p) { icon_offset_ = p; }));
    shadow_offset_ = properties_->point_property(
        "shadow_offset", {10, 10},
        properties::make_property_value_updater<const Point&>([this](const Point& p) { shadow_offset_ = p; }));
    set_circle_image(properties_->property(
        "circle_image", "interface/circle",
        properties::make_property_value_updater<const std::string&>([this](const std::string& n) { set_circle_image(n); })));
    set_circle_shadow_image(properties_->property(
        "circle_shadow_image", "interface/circle_shadow",
        properties::make_property_value_updater<const std::string&>(
            [this](const std::string& n) { set_circle_shadow_image(n); })));
    // Without this animation there is no controller, and then the ring never opens: start_open
    // returns early. Angles and times set before this point were kept in the fields and are handed
    // over now.
    if (auto animation = owner_->game_animation("interface/circle_animation")) {
        controller_ = std::make_shared<CirclesPositionController>(std::move(animation));
        controller_->set_angle(angle_);
        controller_->set_angle_step(angle_between_circles_);
        controller_->set_open_time(open_time_);
        controller_->set_close_time(close_time_);
    }
}

// The four setters keep the value and pass it on, so they work both before and after the
// controller exists.
void CirclesControl::set_angle(float angle) {
    angle_ = angle;
    if (controller_)
        controller_->set_angle(angle);
}

void CirclesControl::set_angle_between_circles(float step) {
    angle_between_circles_ = step;
    if (controller_)
        controller_->set_angle_step(step);
}

void CirclesControl::set_open_time(float seconds) {
    open_time_ = seconds;
    if (controller_)
        controller_->set_open_time(seconds);
}

void CirclesControl::set_close_time(float seconds) {
    close_time_ = seconds;
    if (controller_)
        controller_->set_close_time(seconds);
}

void CirclesControl::set_circle_image(const std::string& name) {
    // The grey and current pictures derive from this one, so all three are replaced together;
    // on_draw picks between them.
    circle_image_ = owner_->game_image(name);
    grey_circle_image_ = grey_copy(circle_image_);
    current_circle_image_ = circle_image_;
}

void CirclesControl::set_circle_shadow_image(const std::string& name) { circle_shadow_image_ = owner_->game_image(name); }

void CirclesControl::start_open() {
    if (!controller_)
        return;
    // The list is rebuilt at every opening, so changes in the owner's items show from the next
    // opening on.
    items_.clear();
    for (std::size_t i = 0; i < owner_->item_count(); ++i) {
        auto item = std::make_shared<ItemData>();
        item->name = owner_->item_name(i);
        item->properties = std::make_shared<popcap::PopCapPropertyHolder>(owner_->item_properties_name(item->name),
                                                                           owner_->item_property_manager_id());
        // The updater holds the item weakly: the item owns the holder the updater is bound to, and
        // a strong pointer could keep the two alive together. It also lets a late call find the
        // item gone.
        const std::weak_ptr<ItemData> weak = item;
        items_.push_back(item);
        set_item_resource(weak, item->properties->property(
                                    "resource_id", item->name,
                                    properties::make_property_value_updater<const std::string&>(
                                        [this, weak](const std::string& id) { set_item_resource(weak, id); })));
    }
    state_ = opening;
    controller_->open();
}

void CirclesControl::set_item_resource(const std::weak_ptr<ItemData>& weak, const std::string& id) {
    const auto item = weak.lock();
    if (!item)
        return;
    // The grey and current pictures are renewed with the main one, since on_draw tests only
    // picture before using any of them.
    item->picture = make_item_icon(id, icon_dim_);
    item->grey_picture = grey_copy(item->picture);
    item->current_picture = item->picture;
}

// Looks for a scene image first, then draws frame 0 of a scene animation, and finally makes a
// placeholder with the id written on it, so there is always a picture to return.
popcap_game::ImagePtr CirclesControl::make_item_icon(const std::string& id, Size icon) const {
    popcap_game::ImagePtr picture = owner_->scene_image(id);
    if (!picture)
        if (const auto animation = owner_->scene_animation(id)) {
            const Sexy::Rect box = animation->dimensions(0);
            if (box.mWidth > 0 && box.mHeight > 0) {
                auto drawn = std::make_shared<Sexy::MemoryImage>(box.mWidth, box.mHeight);
                drawn->Fill(0);
                Sexy::Graphics g(drawn.get());
                animation->render_at(g, 0, 0, 0, 1, Sexy::Color(255, 255, 255, 255));
                picture = drawn;
            }
        }
    // Also replaces a picture without area, which could not be fitted into the icon below.
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) {
        const auto font = popcap::sys_font_cache().font("Courier New", 12);
        const std::wstring text(id.begin(), id.end());
        // At least one pixel each way, so an empty id or a missing font still gives a usable
        // image.
        const int width = std::max(1, font ? font->StringWidth(text) : 1);
        const int height = std::max(1, font ? font->GetHeight() : 1);
        auto placeholder = std::make_shared<Sexy::MemoryImage>(width, height);
        placeholder->Fill(0xFFFF0000u);
        if (font) {
            Sexy::Graphics g(placeholder.get());
            font->DrawString(&g, 0, font->GetAscent(), text, Sexy::Color(0, 0, 0, 255), Sexy::Rect(0, 0, 0, 0));
        }
        picture = placeholder;
    }
    // An icon size of zero or less turns fitting off, and the picture keeps its own size.
    if (icon.width <= 0 || icon.height <= 0)
        return picture;
    // Starts as the picture's size; the fitted size and offset from fit_dimensions then place it
    // inside a clear image of exactly the icon's size.
    Size inner = size_of(picture);
    Point offset;
    popcap::fit_dimensions(icon, inner, offset);
    auto image = std::make_shared<Sexy::MemoryImage>(icon.width, icon.height);
    image->Fill(0);
    Sexy::Graphics g(image.get());
    g.DrawImage(picture.get(), offset.x, offset.y, inner.width, inner.height);
    return image;
}

Point CirclesControl::centre() const {
    const Point p = owner_->circles_position();
    const Size d = owner_->circles_dimensions();
    const Point extra = owner_->position_offset();
    // Both terms are doubled before the one division, so no half is lost early: x 10 and width 25
    // give 45 / 2 = 22, to which the owner's offset is added.
    return {(2 * p.x + d.width) / 2 + extra.x, (2 * p.y + d.height) / 2 + extra.y};
}

void CirclesControl::on_update(float seconds) {
    if (controller_) {
        controller_->update(seconds);
        // The items go only now, because on_draw still needs them while the ring folds up.
        if (controller_->state() == closed && state_ == closing) {
            state_ = closed;
            items_.clear();
        } else if (controller_->state() == open_state && state_ == opening) {
            state_ = open_state;
        }
    }
    // A requested close waits until the last flight has landed, so the ring stays open under
    // objects on their way to it.
    if (close_requested_ && *flights_ == 0) {
        close_requested_ = false;
        if (controller_) {
            state_ = closing;
            controller_->close();
        }
    }
    packets_.remove_finished();
}

void CirclesControl::on_draw(Sexy::Graphics* g) {
    if (!g || items_.empty() || !controller_ || controller_->state() == closed)
        return;
    const float p = controller_->progress();
    const Point c = centre();
    std::vector<Point> discs;
    // Places are worked out once per frame, so shadow, disc and picture of an item agree.
    for (std::size_t i = 0; i < items_.size(); ++i)
        discs.push_back(controller_->position(c, i));
    const Size circle = size_of(circle_image_), shadow = size_of(circle_shadow_image_);
    auto scaled = [p](int v) { return int(float(v) * p + 0.5f); };
    // Shadows, discs and pictures are drawn in separate passes, so no shadow falls on a
    // neighbour's disc and no disc covers a neighbour's picture. The shadow gets p * p where the
    // others get p: 0.25 halfway, so it comes in later than its disc.
    if (circle_shadow_image_ && circle_image_)
        for (const Point& d : discs)
            popcap::draw_image_scaled_alpha(circle_shadow_image_.get(), g,
                                            d.x - half(shadow.width, p) + scaled(shadow_offset_.x),
                                            d.y - half(shadow.height, p) + scaled(shadow_offset_.y), p * p, p, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemData& item = *items_[i];
        const bool taken = owner_->is_item_taken(item.name), hovered = item.name == hovered_;
        if (circle_image_) {
            // A taken item is in colour whether hovered or not, a hovered one uses the current
            // picture, and the rest stay grey.
            Sexy::Image* disc = taken ? circle_image_.get() : hovered ? current_circle_image_.get() : grey_circle_image_.get();
            popcap::draw_image_scaled_alpha(disc, g, discs[i].x - half(circle.width, p),
                                            discs[i].y - half(circle.height, p), p, p, 0);
        }
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemData& item = *items_[i];
        if (!item.picture)
            continue;
        const bool taken = owner_->is_item_taken(item.name), hovered = item.name == hovered_;
        Sexy::Image* picture = taken ? item.picture.get() : hovered ? item.current_picture.get() : item.grey_picture.get();
        Point at;
        if (circle_image_)
            at = {discs[i].x - half(circle.width, p) + scaled(icon_offset_.x),
                  discs[i].y - half(circle.height, p) + scaled(icon_offset_.y)};
        else
            at = {discs[i].x - item.picture->GetWidth() / 2, discs[i].y - item.picture->GetHeight() / 2};
        popcap::draw_image_scaled_alpha(picture, g, at.x, at.y, p, p, 0);
    }
}

// Corner of the full-size picture on an open disc. A disc at (200, 150) with an 80 by 80 circle
// and an icon offset of (15, 15) gives (175, 125). Without a circle image the picture is centred
// on the disc instead.
Point CirclesControl::picture_corner(const ItemData& item, Point disc) const {
    if (circle_image_)
        return {disc.x - circle_image_->GetWidth() / 2 + icon_offset_.x,
                disc.y - circle_image_->GetHeight() / 2 + icon_offset_.y};
    if (item.picture)
        return {disc.x - item.picture->GetWidth() / 2, disc.y - item.picture->GetHeight() / 2};
    return disc;
}

// Tests opaque pixels, so the clear corners around a round disc do not count as a hit. The circle
// is tested when there is one, otherwise the item's picture. The open place is used even while the
// discs are still moving.
std::shared_ptr<CirclesControl::ItemData> CirclesControl::item_at(Point point) const {
    if (!controller_)
        return nullptr;
    const Point c = centre();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (!item->picture)
            continue;
        Sexy::Image* test = circle_image_ ? circle_image_.get() : item->picture.get();
        const Point disc = controller_->end_position(c, i);
        const Point corner{disc.x - test->GetWidth() / 2, disc.y - test->GetHeight() / 2};
        if (popcap_game::is_image_pixel_opaque(test, {point.x - corner.x, point.y - corner.y}))
            return item;
    }
    return nullptr;
}

// The corner a flight heads for. An unknown name, or a ring without controller, gives (0, 0).
Point CirclesControl::item_position(const std::string& name) const {
    if (!controller_)
        return {0, 0};
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->name == name)
            return picture_corner(*items_[i], controller_->end_position(centre(), i));
    return {0, 0};
}

// Only cursor events are wanted, and only while the owner says that the circles are open.
popcap::EventFilterResult CirclesControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr && owner_->is_circles_open();
}

popcap::EventProcessResult CirclesControl::process_event(const popcap::events::Event& event) {
    // An event that another control has already taken changes nothing here, not even the hovered
    // item.
    if (event.processing_control())
        return false;
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor)
        return false;
    // Cursor positions are absolute, while the ring is laid out from this control's own corner.
    const Point origin = absolute_position();
    const auto item = item_at({cursor->position().x - origin.x, cursor->position().y - origin.y});
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) {
        if (!item) {
            // Leaving the circles ends the hover, and the move is left to others.
            hovered_.clear();
            return false;
        }
        hovered_ = item->name;
        if (auto* dispatcher = owner_->action_dispatcher())
            dispatcher->dispatch(popcap_game::logic::SetCursorAction("normal"));
        return true;
    }
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event) && item) {
        owner_->item_clicked(item->name);
        return true;
    }
    return false;
}

// Without a picture there is nothing to fly, so done runs at once. Without a done callback nobody
// waits for the object, and no flight is started.
void CirclesControl::take_object(const ObjectPtr& object, Done done) {
    auto picture = owner_->object_image(object);
    if (!picture) {
        if (done)
            done(object);
        return;
    }
    if (!done)
        return;
    fly_to_item(object, std::move(picture), owner_->object_position(object), std::move(done));
}

void CirclesControl::fly_to_item(const ObjectPtr& object, popcap_game::ImagePtr picture, Point start, Done done) {
    auto flight = boost::make_shared<TakeObjectRenderable>(std::move(picture), start,
                                                           item_position(owner_->object_name(object)), icon_dim_, 0);
    // The callback may run after this control is gone, so it holds the counter weakly and skips
    // the count then. The object is weak as well: done receives null if it vanished during the
    // flight, so it has to cope with that.
    const std::weak_ptr<int> counter = flights_;
    const boost::weak_ptr<popcap_game::logic::BaseSceneObject> weak = object;
    flight->set_on_removed([counter, weak, done] {
        if (const auto count = counter.lock())
            --*count;
        if (done)
            done(weak.lock());
    });
    flight->set_depth(0);
    packets_.add(flight, 1, 0, "");
    // Each flight adds one here and takes one off when it is removed; on_update lets the ring
    // close only at 0.
    ++*flights_;
}

} // namespace orvex::brisvale
