// Dropping scene objects onto target positions along curved flights.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <orvex/popcap_game/Controllers.h>

#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <optional>

namespace orvex::brisvale {

class DropObjectsManager {
public:
    struct DropData {
        boost::weak_ptr<RenderableSceneObject> object;
        math::Point2<int> target{};
        bool click_enabled = false;
    };
    using Drops = std::map<boost::weak_ptr<popcap_game::ArcController>, DropData,
                           boost::owner_less<boost::weak_ptr<popcap_game::ArcController>>>;

    // Marks the position changed and starts a flight to the target; the
    // object first moves at the next update. A tangent left out is the
    // straight line's.
    void drop(const boost::weak_ptr<RenderableSceneObject>& object, math::Point2<int> target, float time,
              std::optional<float> x_ra, std::optional<float> x_rb, std::optional<float> y_ra,
              std::optional<float> y_rb, bool click_enabled);
    // Steps the flights; a flight that ended puts its object on the target.
    void update(float seconds);
    // Stops the object's first flight where its last step left it.
    void break_drop(const RenderableSceneObject* object);
    // Whether the object is in flight; the flight's click flag goes to
    // click_enabled when given.
    bool is_dropping(const RenderableSceneObject* object, bool* click_enabled = nullptr) const;
    // Forgets every flight; the objects stay where they are.
    void clear();

    // u32 0, u32 count, then per flight u32 1, the object, the target and
    // the click flag. Reading lands every listed object on its target.
    void write(io::OStream& os) const;
    void read(io::IStream& is);

    const Drops& drops() const { return drops_; }

private:
    popcap_game::ControllerManager flights_;
    Drops drops_;
};

// A flight's step: the object goes to the point rounded half away from zero.
void move_dropped_object(const popcap_game::FloatPoint& point, const boost::weak_ptr<RenderableSceneObject>& object);
math::Point2<int> round_point(const popcap_game::FloatPoint& point);

} // namespace orvex::brisvale
