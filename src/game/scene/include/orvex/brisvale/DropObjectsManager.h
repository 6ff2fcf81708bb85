// Dropping scene objects onto target positions.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/weak_ptr.hpp>

#include <optional>

namespace orvex::brisvale {

class DropObjectsManager {
public:
    // Marks the position changed and sends the object to the target.
    void drop(const boost::weak_ptr<RenderableSceneObject>& object, math::Point2<int> target, float time,
              std::optional<float> x_ra, std::optional<float> x_rb, std::optional<float> y_ra,
              std::optional<float> y_rb, bool click_enabled);
    void update(float seconds);
    void break_drop(const RenderableSceneObject* object);
    // Whether the object is in flight; the flight's click flag goes to
    // click_enabled when given.
    bool is_dropping(const RenderableSceneObject* object, bool* click_enabled = nullptr) const;
    void clear();

    // u32 0, u32 count, then per flight u32 1, the object, the target and
    // the click flag. Reading lands every listed object on its target.
    void write(io::OStream& os) const;
    void read(io::IStream& is);
};

} // namespace orvex::brisvale
