/*
 * Flies scene objects along an arc to a target point and sets them down there. drop() creates a
 * flight, gives it to flights_ and records the object and target in drops_ under a weak reference
 * to that flight. update() first advances the flights and then lands each object whose flight has
 * ended or is gone. A save holds targets and not flights, so after loading the objects lie at
 * their targets at once.
 */
#include "orvex/brisvale/DropObjectsManager.h"

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <cmath>

namespace orvex::brisvale {

namespace {
// A plain cast cuts towards zero, so half a unit is added away from zero first: 2.5 becomes 3 and
// -2.5 becomes -3.
int round_half_away_from_zero(float v) { return static_cast<int>(v >= 0.0f ? v + 0.5f : v - 0.5f); }

// What a player driving the game from outside clicks a moved object by.
LogChannel& drops_info() {
    static LogChannel channel("drops", log_info);
    return channel;
}

void log_resting_place(const RenderableSceneObject& object) {
    const math::Point2<int> at = object.position();
    // An object that belongs to no scene is logged with an empty scene name.
    const popcap_game::logic::BaseScene* scene = object.scene();
    ORVEX_LOG(drops_info()) << "Object dropped: " << object.name() << " in " << (scene ? scene->name() : std::string())
                            << " at " << at.x << " " << at.y << std::endl;
}
} // namespace

math::Point2<int> round_point(const popcap_game::FloatPoint& point) {
    return {round_half_away_from_zero(point.x), round_half_away_from_zero(point.y)};
}

void move_dropped_object(const popcap_game::FloatPoint& point, const boost::weak_ptr<RenderableSceneObject>& object) {
    if (const auto moved = object.lock()) moved->set_position(round_point(point));
}

// Starts the flight from the object's present position; an expired object is ignored. Tangents
// that are not given stay as the controller set them up. The object does not reach its exact
// target through the flight itself but through update().
void DropObjectsManager::drop(const boost::weak_ptr<RenderableSceneObject>& object, math::Point2<int> target,
                              float time, std::optional<float> x_ra, std::optional<float> x_rb,
                              std::optional<float> y_ra, std::optional<float> y_rb, bool click_enabled) {
    const RenderableSceneObjectPtr dropped = object.lock();
    if (!dropped) return;
    dropped->set_position_changed(true);
    const math::Point2<int> from = dropped->position();
    auto flight = boost::make_shared<popcap_game::ArcController>(
        popcap_game::FloatPoint{float(from.x), float(from.y)}, popcap_game::FloatPoint{float(target.x), float(target.y)},
        time);
    // The step keeps the object alive as long as its flight.
    flight->set_on_position(
        [dropped](const popcap_game::FloatPoint& point) { move_dropped_object(point, dropped); });
    if (x_ra) flight->set_x_start_tangent(*x_ra);
    if (x_rb) flight->set_x_end_tangent(*x_rb);
    if (y_ra) flight->set_y_start_tangent(*y_ra);
    if (y_rb) flight->set_y_end_tangent(*y_rb);
    // drops_ holds the flight and the object weakly. The flight is owned by flights_, and its step
    // callback in turn owns the object.
    drops_[flight] = {dropped, target, click_enabled};
    flights_.add(flight);
}

void DropObjectsManager::update(float seconds) {
    // The flights move first, so one that ends in this step is landed in the same call.
    flights_.update(seconds);
    for (auto it = drops_.begin(); it != drops_.end();) {
        const auto flight = it->first.lock();
        if (flight && !flight->is_finished()) {
            ++it;
            continue;
        }
        if (const auto object = it->second.object.lock()) {
            // Replaces the last rounded point of the arc with the exact target.
            object->set_position(it->second.target);
            log_resting_place(*object);
        }
        it = drops_.erase(it);
    }
}

// Ends the flight without landing the object on its target, because the entry is gone before
// update() can see it. If the flight has already expired, the entry stays and update() lands the
// object as usual.
void DropObjectsManager::break_drop(const RenderableSceneObject* object) {
    for (auto it = drops_.begin(); it != drops_.end(); ++it) {
        if (it->second.object.lock().get() != object) continue;
        if (const auto flight = it->first.lock()) {
            flight->finish();
            drops_.erase(it);
            log_resting_place(*object);
        }
        // Leaving at once matters after the erase, which makes the iterator invalid.
        return;
    }
}

bool DropObjectsManager::is_dropping(const RenderableSceneObject* object, bool* click_enabled) const {
    for (const auto& [flight, data] : drops_) {
        if (data.object.lock().get() != object) continue;
        // Written just when a drop is found; otherwise the caller's value stays as it was.
        if (click_enabled) *click_enabled = data.click_enabled;
        return true;
    }
    return false;
}

// Objects in flight stay where they are, since their targets are dropped along with the flights.
void DropObjectsManager::clear() {
    flights_.clear();
    drops_.clear();
}

void DropObjectsManager::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, drops_, [](io::OStream& o, const auto& entry) {
        // Entry version 1 added the click flag at the end, which read() checks before taking it.
        io::write_version(o, 1);
        io::write_shared(o, entry.second.object.lock());
        io::write_value(o, std::int32_t(entry.second.target.x));
        io::write_value(o, std::int32_t(entry.second.target.y));
        io::write_bool(o, entry.second.click_enabled);
    });
}

void DropObjectsManager::read(io::IStream& is) {
    std::uint32_t version = 0, count = 0;
    io::read_value(is, version);
    clear();
    // The smallest entry is one of version 0, without the flag: version, reference, x and y at 4
    // bytes each make 16.
    if (!io::read_count(is, count, true, 16)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::uint32_t entry_version = 0;
        RenderableSceneObjectPtr object;
        std::int32_t x = 0, y = 0;
        bool click_enabled = false;
        io::read_value(is, entry_version);
        io::read_shared(is, object);
        io::read_value(is, x);
        io::read_value(is, y);
        // The flag is read to keep the stream in step; with no flight resumed there is nothing to
        // apply it to.
        if (entry_version >= 1) io::read_bool(is, click_enabled);
        if (object && !is.fail()) {
            object->set_position({x, y});
            log_resting_place(*object);
        }
    }
}

} // namespace orvex::brisvale
