/*
 * Turns scene objects to an angle over time. add() puts an object in a table keyed by its address;
 * update() moves the entries on by the seconds passed and drops one when it reaches its end or its
 * object is gone. The table holds objects weakly, so a running rotation does not keep one alive. A
 * later add() for the same object replaces the earlier one, and loading a save finishes the
 * rotations instead of resuming them.
 */
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RotationTable.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

// ---- Rotations -------------------------------------------------------------------------

void RotationTable::add(const RenderableSceneObjectPtr& object, float angle, popcap_game::FloatPoint center,
                        float time) {
    if (!object) return;
    object->set_angle_changed(true);
    if (!popcap::makes_progress(time)) { // 0, below or not finite: at once
        object->set_rotation(angle, center);
        entries_.erase(object.get());
        return;
    }
    // The start is the angle the object has now, so when a rotation is replaced midway the angle
    // goes on from where it stands.
    entries_[object.get()] = Entry{object, object->angle(), angle, center, time, time};
}

void RotationTable::update(float seconds) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = it->second;
        const RenderableSceneObjectPtr object = entry.object.lock();
        if (!object) {
            it = entries_.erase(it);
            continue;
        }
        entry.time_left -= seconds;
        if (entry.time_left <= 0.0f) {
            object->set_rotation(entry.to_angle, entry.center);
            it = entries_.erase(it);
            continue;
        }
        // With a duration of 2 and 0.5 left, t is 0.75, and a turn from 10 to 50 stands at 40. The
        // end angle itself is set by the branch above, free of rounding.
        const float t = 1.0f - entry.time_left / entry.duration;
        object->set_rotation(entry.from_angle + (entry.to_angle - entry.from_angle) * t, entry.center);
        ++it;
    }
}

void RotationTable::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, entries_, [](io::OStream& o, const auto& item) {
        const Entry& e = item.second;
        io::write_version(o, 0);
        io::write_weak(o, e.object);
        // read() takes these six floats in the same order.
        for (float v : {e.from_angle, e.to_angle, e.center.x, e.center.y, e.duration, e.time_left})
            io::write_value(o, v);
    });
}

void RotationTable::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    std::vector<Entry> read;
    io::read_sequence(
        is, read,
        [](io::IStream& i, Entry& e) {
            std::uint32_t entry_version = 0;
            io::read_value(i, entry_version);
            io::read_weak(i, e.object);
            for (float* v : {&e.from_angle, &e.to_angle, &e.center.x, &e.center.y, &e.duration, &e.time_left})
                io::read_value(i, *v);
        },
        true, 32);
    entries_.clear();
    for (const Entry& e : read)
        if (const auto object = e.object.lock()) object->set_rotation(e.to_angle, e.center);
}

} // namespace orvex::brisvale
