// The scene's running rotations: objects turned to an angle over time.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/weak_ptr.hpp>

#include <map>

namespace orvex::brisvale {

class RotationTable {
public:
    struct Entry {
        boost::weak_ptr<RenderableSceneObject> object;
        float from_angle = 0.0f;
        float to_angle = 0.0f;
        popcap_game::FloatPoint center{};
        float duration = 0.0f;
        float time_left = 0.0f;
    };

    // Marks the angle changed; with a time of 0 or less turns the object at
    // once and ends its rotation, else (re)starts it from the current angle.
    void add(const RenderableSceneObjectPtr& object, float angle, popcap_game::FloatPoint center, float time);
    // Linear turns; an entry whose time ran out sets the end angle and goes.
    void update(float seconds);
    void clear() { entries_.clear(); }
    bool contains(const RenderableSceneObject* object) const { return entries_.count(object) != 0; }
    const std::map<const RenderableSceneObject*, Entry>& entries() const { return entries_; }

    // u32 0, u32 count, then per entry u32 0, the object, from, to, centre,
    // duration, time left. Reading sets every listed object to its end
    // angle and keeps no entry.
    void write(io::OStream& os) const;
    void read(io::IStream& is);

private:
    std::map<const RenderableSceneObject*, Entry> entries_;
};

} // namespace orvex::brisvale
