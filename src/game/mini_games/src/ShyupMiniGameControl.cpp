/*
 * Shows and plays a board of draggable items: press() picks one up, process_event() moves its
 * picture with the pointer, and release() snaps it to a free target, leaves it in the box or sends
 * it back. The records belong to the scene object and keep their old position until the drop, so
 * the occupancy tests and the meter work from settled places. The inner game area holds the items,
 * whose positions are measured from its corner, and shows the value of the one on the common
 * target. load_items() has to run before anything can be dragged.
 */
#include "orvex/brisvale/ShyupMiniGameControl.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/MiniGameBoardHost.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyControlHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;

// Integer halves are cut off: x 10 with width 25 gives 22.
Point centre_of(const popcap::BasicSpot& spot) {
    const Point p = spot.position();
    const math::Dimensions2<int> d = spot.dimensions();
    return {p.x + d.width / 2, p.y + d.height / 2};
}

double distance(Point a, Point b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

bool is_cursor_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

} // namespace

// ---- Game area -----------------------------------------------------------------------------

ShyupMiniGameControl::GameControl::GameControl(ShyupMiniGameControl* owner) : owner_(owner) {
    const std::string set = owner_->set_name() + "/game";
    const std::string manager = owner_->manager_id();
    holder_ = std::make_shared<popcap::PropertyControlHolder>(this, manager, set);
    boost::shared_ptr<popcap_game::GameResources> resources;
    if (const auto* host_scene = owner_->scene_ ? owner_->scene_->scene() : nullptr)
        resources = get_game_resources_of(*host_scene);
    meter_text_ = std::make_unique<popcap::TextSpotProp>(
        this, owner_->set_name() + "/meter_text", std::make_shared<popcap_game::gui::GameResourcesFontLoader>(resources),
        "", manager, manager);
    meter_text_->spot()->set_text(L"");
    properties_ = std::make_shared<popcap::PopCapPropertyHolder>(set, manager);
    background_ = boost::make_shared<DelayLoadSimpleImageRenderable>(properties_->property("background", ""),
                                                                      owner_->scene_resources(), 1);
    // The background joins the owner's layers, which are drawn before the shift to the game area,
    // so it needs a position of its own in board coordinates.
    owner_->layers_.add(background_, 0);
    DelayLoadSimpleImageRenderable* background = background_.get();
    const Point at = properties_->point_property(
        "position", {0, 0},
        properties::make_property_value_updater<const Point&>([background](const Point& p) { background->set_position(p); }));
    background_->set_position(at);
    if (popcap::debug_design_mode()) {
        // The update of zero length gives the delayed picture a chance to load, so the area can
        // take its size from it.
        background_->update(0.0f);
        if (const auto& image = background_->image()) holder_->set_dimensions({image->GetWidth(), image->GetHeight()});
    }
}

ShyupMiniGameControl::GameControl::~GameControl() {
    // The position updater holds a bare pointer to the background, so its holder goes first.
    properties_.reset();
    layers_.clear();
}

popcap::EventFilterResult ShyupMiniGameControl::GameControl::filter_event(const popcap::events::Event& event) {
    return is_cursor_event(event);
}

popcap::EventProcessResult ShyupMiniGameControl::GameControl::process_event(const popcap::events::Event&) {
    return false;
}

void ShyupMiniGameControl::GameControl::on_draw(Sexy::Graphics* g) {
    if (g && meter_text_) meter_text_->spot()->draw(g);
}

const std::wstring& ShyupMiniGameControl::GameControl::meter() const { return meter_text_->spot()->text(); }

// Shows the value of the item whose corner equals the common target's corner exactly, as release()
// leaves it, or an empty text when there is none. The dragged item is skipped because its record
// still names the place it was lifted from.
void ShyupMiniGameControl::GameControl::update_area(float seconds) {
    const auto dragged = owner_->dragged();
    std::wstring text;
    const Point common = owner_->target_spot_.position();
    for (const auto& item : owner_->items_) {
        if (item == dragged || !item->record) continue;
        if (item->record->position() == common) {
            text = std::to_wstring(item->record->value());
            break;
        }
    }
    if (text != meter_text_->spot()->text()) meter_text_->spot()->set_text(text);
    layers_.update(seconds);
}

// ---- Board ---------------------------------------------------------------------------------

ShyupMiniGameControl::ShyupMiniGameControl(ShyupMiniGameSceneObject* scene) : scene_(scene) {
    move({0, 0});
    resize(popcap::application_dimensions());
    holder_ = std::make_shared<popcap::PropertyControlHolder>(this, manager_id(), set_name());
    popcap::PopCapPropertyHolder properties(set_name(), manager_id());
    fader_ = boost::make_shared<DelayLoadSimpleImageRenderable>(properties.property("fader", ""), scene_resources(), 0);
    layers_.add(fader_, 0);
    game_ = std::make_shared<GameControl>(this);
    add_child(game_.get());
}

ShyupMiniGameControl::~ShyupMiniGameControl() {
    // Items have spots and holders bound to the game area, and the area points back to the board,
    // so they are dropped in that order.
    items_.clear();
    game_.reset();
    layers_.clear();
}

// Without a property holder the path is put together from names: scene "cave" and game "sort" give
// root/scenes/cave/mini_games/sort.
std::string ShyupMiniGameControl::set_name() const {
    const popcap::PopCapPropertyHolder* node = scene_ ? scene_->property_holder() : nullptr;
    if (node) return node->properties_name();
    const std::string scene_name = scene_ && scene_->scene() ? scene_->scene()->name() : std::string();
    return "root/scenes/" + scene_name + "/mini_games/" + (scene_ ? scene_->name() : std::string());
}

std::string ShyupMiniGameControl::manager_id() const {
    return scene_ && scene_->scene() ? scene_->scene()->name() : std::string();
}

boost::weak_ptr<SceneResourcesObject> ShyupMiniGameControl::scene_resources() const {
    const auto* owner = scene_ ? scene_->scene() : nullptr;
    return owner ? get_scene_resources(*owner) : nullptr;
}

// Rebuilds the view of the scene's records. With from_configuration the properties fill the
// records; otherwise the records keep their values and the pictures are placed from them. Items
// hold bare pointers to the records, so the scene's item storage must stay in place while items_
// is filled.
void ShyupMiniGameControl::load_items(bool from_configuration) {
    // The game area's layers hold the pictures too, so clearing items_ alone would not take them
    // off the board.
    for (const auto& item : items_)
        if (item->picture) item->picture->remove();
    items_.clear();
    dragged_.reset();
    const std::string manager = manager_id();
    const bool design = popcap::debug_design_mode();
    for (std::size_t i = 0; i < scene_->item_count(); ++i) {
        ShyupMiniGameSceneObject::Item& record = scene_->item(i);
        auto data = std::make_shared<ItemData>();
        data->record = &record;
        data->target_holder = bind_board_spot(*data->target_spot, game_.get(), manager, record.name() + "/target");
        // The first item gets 2 and the second 3, so later items start above earlier ones; press()
        // searches from the back to match.
        data->picture = boost::make_shared<DelayLoadSimpleImageRenderable>(record.image_id(), scene_resources(),
                                                                           static_cast<std::int32_t>(i) + 2);
        game_->layers().add(data->picture, 0);
        if (from_configuration) {
            data->item_spot = std::make_unique<popcap::BasicSpot>();
            data->item_holder = std::make_shared<popcap::PropertySpotHolder>(data->item_spot.get(), game_.get(),
                                                                             manager, false, record.name());
            auto* r = &record;
            DelayLoadSimpleImageRenderable* picture = data->picture.get();
            // The updater writes the record and the picture together, because hit tests use the
            // one and drawing the other. The returned value is applied to both below.
            const Point at = data->item_holder->point_property(
                "position", {0, 0}, properties::make_property_value_updater<const Point&>([r, picture](const Point& p) {
                    r->set_position(p);
                    picture->set_position(p);
                }));
            r->set_position(at);
            picture->set_position(at);
            r->set_size(data->item_holder->dimensions_property(
                "dimensions", {50, 50},
                properties::make_property_value_updater<const math::Dimensions2<int>&>(
                    [r](const math::Dimensions2<int>& d) { r->set_size(d); })));
            const std::string image = data->item_holder->property(
                "image_id", "", properties::make_property_value_updater<const std::string&>([r, picture](const std::string& id) {
                    r->set_image_id(id);
                    picture->set_resource_id(id);
                }));
            r->set_image_id(image);
            picture->set_resource_id(image);
            r->set_value(data->item_holder->int_property(
                "value", 0, properties::make_property_value_updater<int>([r](int v) { r->set_value(v); })));
            // Needs both positions loaded: an item counts as placed when its corner equals the
            // corner of its own target.
            record.set_placed(record.position() == data->target_spot->position());
            if (design) {
                data->picture->update(0.0f);
                if (const auto& image_now = data->picture->image()) {
                    const math::Dimensions2<int> size{image_now->GetWidth(), image_now->GetHeight()};
                    data->item_holder->set_dimensions(size);
                    data->target_holder->set_dimensions(size);
                }
            }
        } else {
            data->picture->set_position(record.position());
        }
        items_.push_back(std::move(data));
    }
    box_holder_ = bind_board_spot(box_spot_, game_.get(), manager, set_name() + "/box");
    target_holder_ = bind_board_spot(target_spot_, game_.get(), manager, set_name() + "/target");
    if (design && !items_.empty()) target_holder_->set_dimensions(items_.front()->target_spot->dimensions());
}

void ShyupMiniGameControl::update(float seconds) {
    layers_.update(seconds);
    if (game_) game_->update_area(seconds);
}

popcap::EventFilterResult ShyupMiniGameControl::filter_event(const popcap::events::Event& event) {
    return is_cursor_event(event);
}

// Returns false even after acting on an event, so the board does not claim it. Once
// leave_requested_ is set, further events are ignored and a drag can no longer start.
popcap::EventProcessResult ShyupMiniGameControl::process_event(const popcap::events::Event& event) {
    if (leave_requested_ || event.processing_control()) return false;
    if (const auto* move = dynamic_cast<const popcap::PositionEvent*>(&event)) {
        if (const auto item = dragged()) {
            const Point at = move->position();
            // The picture alone follows the pointer; the record waits for release().
            item->picture->set_position(Point{at.x + grab_offset_.x, at.y + grab_offset_.y});
        }
    } else if (const auto* down = dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        press(down->position());
    } else if (dynamic_cast<const popcap::SelectReleaseEvent*>(&event)) {
        if (dragged()) release();
    }
    return false;
}

// A press outside the game area sets leave_requested_ and picks nothing up. Inside, the last item
// in the list that contains the point is taken, provided its image is loaded.
void ShyupMiniGameControl::press(Point point) {
    dragged_.reset();
    if (!game_ || !game_->inside(point)) {
        leave_requested_ = true;
        return;
    }
    const Point area = game_->absolute_position();
    const Point local{point.x - area.x, point.y - area.y};
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        ItemData& item = **it;
        if (!item.picture->image() || !item.record->contains(local)) continue;
        item.record->set_placed(false);
        dragged_ = *it;
        drag_start_ = item.record->position();
        // The item's position is local to the area and the press is not, so the offset also takes
        // out the area's corner. With the area at x 100, the item at 30 and a press at 140 it is
        // -110; moving to 150 then puts the picture at 40, ten further right.
        grab_offset_ = {item.record->position().x - point.x, item.record->position().y - point.y};
        std::int32_t top = 0;
        for (const auto& other : items_) top = std::max(top, other->picture->depth());
        item.picture->set_depth(top + 1);
        return;
    }
}

// Compares corners exactly. The dragged item is counted too, and as its record still holds the
// starting place, that place reads as occupied during the drag.
bool ShyupMiniGameControl::occupied(Point corner) const {
    return std::any_of(items_.begin(), items_.end(),
                       [corner](const auto& item) { return item->record->position() == corner; });
}

bool ShyupMiniGameControl::target_free(const ItemData& item) const {
    if (!item.picture->image()) return true;
    return !occupied(item.target_spot->position());
}

// Returns the item that owns the target, which need not be the dragged one, since a free target
// accepts another's item. With several in reach the last in the list wins, not the nearest.
ShyupMiniGameControl::ItemData* ShyupMiniGameControl::target_near(Point point) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (distance(centre_of(*(*it)->target_spot), point) <= snap_radius && target_free(**it)) return it->get();
    return nullptr;
}

// The caller makes sure that an item is held. The drop tries an item's target, then the common
// target, then the box, and otherwise goes back to drag_start_. press() has cleared the placed
// flag, so it stays false on the common target and in the box.
void ShyupMiniGameControl::release() {
    const auto item = dragged();
    dragged_.reset();
    ShyupMiniGameSceneObject::Item& record = *item->record;
    const Point p = item->picture->rounded_position();
    const Point c{p.x + record.size().width / 2, p.y + record.size().height / 2};
    Point to = drag_start_;
    if (ItemData* target = target_near(c)) {
        record.set_placed(target == item.get());
        to = target->target_spot->position();
    } else if (!occupied(target_spot_.position()) && distance(c, centre_of(target_spot_)) < snap_radius) {
        to = target_spot_.position();
    } else {
        const Point b = box_spot_.position();
        const math::Dimensions2<int> d = box_spot_.dimensions();
        // The picture's top left corner alone is tested, and the far edges are outside: a box at x
        // 10 with width 100 accepts 10 to 109. The picture already lies at the drop point, so just
        // the record is moved.
        if (p.x >= b.x && p.y >= b.y && p.x < b.x + d.width && p.y < b.y + d.height) {
            record.set_position(p);
            return;
        }
        // An item sent back to its own target becomes placed again. A small nudge there can end
        // here too, since the item's own record makes that target read as occupied.
        record.set_placed(drag_start_ == item->target_spot->position());
    }
    record.set_position(to);
    item->picture->set_position(to);
}

void ShyupMiniGameControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    layers_.draw(*g);
    if (!game_) return;
    const Point at = game_->position();
    // Item pictures use the area's coordinates, so the origin is shifted for them and then put
    // back for whatever is drawn next.
    g->Translate(at.x, at.y);
    game_->layers().draw(*g);
    g->Translate(-at.x, -at.y);
}

} // namespace orvex::brisvale
