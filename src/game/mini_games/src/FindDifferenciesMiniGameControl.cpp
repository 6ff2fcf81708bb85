/*
 * Shows two pictures side by side and lets the player press the objects that differ, with a second
 * cursor mirroring the real one on the opposite picture. The objects stand on the first board
 * only, so a press on the second is moved there before it is tested. Events record the cursor's
 * place, and each draw sets the second cursor from it before drawing the layers.
 */
#include "orvex/brisvale/FindDifferenciesMiniGameControl.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;

bool spot_contains(const popcap::BasicSpot& spot, Point p) {
    return math::Rect2(spot.position(), spot.dimensions()).inside(p);
}

} // namespace

FindDifferenciesImageRenderable::FindDifferenciesImageRenderable(
    std::string image_name, std::string shadow_image_name, std::shared_ptr<popcap::PopCapPropertyHolder> object_properties,
    boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth)
    : DelayLoadImageWithShadowRenderable(std::move(resources), depth), image_name_(std::move(image_name)),
      shadow_image_name_(std::move(shadow_image_name)), object_properties_(std::move(object_properties)) {}

// Empty when the object has no properties.
std::string FindDifferenciesImageRenderable::holder_id() const {
    return object_properties_ ? object_properties_->properties_name() : std::string();
}

void FindDifferenciesImageRenderable::on_update(float seconds) {
    DelayLoadImageWithShadowRenderable::on_update(seconds);
    // Design mode only: keeps the stored "dimensions" equal to the size of the loaded picture.
    // Until the picture has loaded there is no size to store.
    if (!popcap::debug_design_mode() || !image() || !object_properties_ || !object_properties_->properties())
        return;
    const math::Dimensions2<int> size{image()->GetWidth(), image()->GetHeight()};
    // The picture's size is also the fallback, so a missing value counts as equal. Stopping here
    // avoids writing the property on every update.
    if (object_properties_->dimensions_property("dimensions", size) == size)
        return;
    if (auto* dimensions = object_properties_->properties()->property("dimensions"))
        dimensions->set_value(properties::point_to_string(size.width, size.height));
}

// The scene is used at once and for the whole life of the control, so it must not be null.
FindDifferenciesMiniGameControl::FindDifferenciesMiniGameControl(FindDifferenciesBoardHost* scene) : scene_(scene) {
    const std::string path = scene_->board_properties_name();
    const std::string manager = scene_->board_property_manager_id();
    properties_ = bind_board_rectangle(*this, *scene_);
    first_board_holder_ = bind_board_spot(first_board_, this, manager, path + "/first_board");
    second_board_holder_ = bind_board_spot(second_board_, this, manager, path + "/second_board");
    settings_ = std::make_shared<popcap::PopCapPropertyHolder>(path, manager);
    second_cursor_offset_ = settings_->point_property(
        "second_cursor_offset", {0, 0},
        properties::make_property_value_updater<const Point&>([this](const Point& p) { second_cursor_offset_ = p; }));
    // Pictures enter the layers once, here, whereas presses ask the scene for its objects again
    // each time.
    for (const auto& object : scene_->board_objects())
        if (object.picture)
            layers_.add(object.picture, 0);
    // The second cursor is optional: without its image second_cursor_ stays null, which on_draw
    // tests before placing it.
    if (auto image = scene_->game_image("cursors/find_differencies_second_cursor")) {
        second_cursor_ = boost::make_shared<popcap_game::ImageRenderable>(std::move(image), 0);
        layers_.add(second_cursor_, 1);
    }
}

FindDifferenciesMiniGameControl::~FindDifferenciesMiniGameControl() {
    // The updater of the cursor offset captures this control, so its holder is released first.
    settings_.reset();
    layers_.clear();
}

popcap::EventFilterResult FindDifferenciesMiniGameControl::filter_event(const popcap::events::Event&) { return true; }

// Answers true on every path, so presses that hit nothing count as handled by the board too.
popcap::EventProcessResult FindDifferenciesMiniGameControl::process_event(const popcap::events::Event& event) {
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor)
        return true;
    const Point origin = absolute_position();
    const Point at{cursor->position().x - origin.x, cursor->position().y - origin.y};
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) {
        cursor_ = at;
        // Remembered for drawing: while another control has the cursor, the second one is hidden.
        cursor_over_other_control_ = event.processing_control() != nullptr;
        return true;
    }
    if (!dynamic_cast<const popcap::SelectPressEvent*>(&event) || event.processing_control())
        return true;
    // A press on the second picture is tested at the same place of the
    // first, where the objects stand.
    Point p = at;
    // With boards at (20, 50) and (420, 50), a press at (500, 120) is tested at (100, 120).
    if (spot_contains(second_board_, p)) {
        const Point first = first_board_.position(), second = second_board_.position();
        p = {p.x - second.x + first.x, p.y - second.y + first.y};
    }
    const auto objects = scene_->board_objects();
    // Goes from the last object to the first and stops at the first opaque pixel, so an ordinary
    // object blocks the differences that come before it in the list. Clear pixels let the search
    // go on.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if (!object->picture)
            continue;
        const Point corner = object->picture->rounded_position();
        if (!popcap_game::is_image_pixel_opaque(object->picture->image().get(), {p.x - corner.x, p.y - corner.y}))
            continue;
        if (object->difference) {
            scene_->play_sound("find_differencies");
            scene_->on_found(object->name);
        }
        break;
    }
    return true;
}

// Needs second_cursor_ to exist. With boards at (20, 50) and (420, 50), an offset of (3, 0) and
// the cursor at (100, 120), it goes to (503, 120). Where the boards overlap, the first one counts
// as the cursor's board.
void FindDifferenciesMiniGameControl::place_second_cursor() {
    const popcap::BasicSpot* from = nullptr;
    const popcap::BasicSpot* to = nullptr;
    if (spot_contains(first_board_, cursor_))
        from = &first_board_, to = &second_board_;
    else if (spot_contains(second_board_, cursor_))
        from = &second_board_, to = &first_board_;
    if (!from || cursor_over_other_control_) {
        second_cursor_->set_visible(false);
        return;
    }
    const Point a = from->position(), b = to->position();
    second_cursor_->set_position(Point{cursor_.x - a.x + b.x + second_cursor_offset_.x,
                                       cursor_.y - a.y + b.y + second_cursor_offset_.y});
    second_cursor_->set_visible(true);
}

void FindDifferenciesMiniGameControl::on_draw(Sexy::Graphics* g) {
    // Placed just before drawing, so the second cursor follows the latest recorded move.
    if (second_cursor_)
        place_second_cursor();
    if (g)
        layers_.draw(*g);
}

} // namespace orvex::brisvale
