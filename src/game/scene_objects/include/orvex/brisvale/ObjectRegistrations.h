// Design mode: after a level object is made, the keys and sub-nodes that only
// other object kinds understand are flagged so that the next save of the
// level file leaves them out; and the geometry of the input-mask tool.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvex::properties {
class Property;
}

namespace orvex::brisvale {

class RenderableSceneObject;

// Flags the property as handled (flag 1) and leaves it out of the next save
// of its file.
void exclude_from_level_file(properties::Property& property);

// For each key family the object's kind does not keep: existing keys of the
// holder get flag 1, property sets below the object's path + sub-node are
// excluded. Nothing is created.
void register_object_properties(const std::string& holder_path, RenderableSceneObject& object,
                                const std::string& scene_name);

using MaskPoint = std::pair<std::int32_t, std::int32_t>;
using MaskPoints = std::vector<MaskPoint>;

// False for no points; else the smallest and largest x and y.
bool points_bounding_box(const MaskPoints& points, MaskPoint& min, MaskPoint& max);
// Subtracts the point from every point; the number of points.
std::size_t translate_points(MaskPoints& points, MaskPoint by);

} // namespace orvex::brisvale
