// Joining a scene's plain pictures for the designer: image objects next to
// each other in drawing order that can move there without changing what
// the player sees are painted into one picture file, which the deepest of
// them keeps; the deep levels are then renumbered.
#pragma once

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Sexy {
class MemoryImage;
}

namespace orvex::brisvale {

class BrisvaleScene;
class PictureBackup;
class RenderableSceneObject;

// What the join looks at of one object.
struct GlueEntry {
    std::shared_ptr<Sexy::MemoryImage> picture;
    std::shared_ptr<Sexy::MemoryImage> shadow;
    math::Point2<int> position{0, 0};
    math::Point2<int> shadow_position{0, 0};
    // An a3d animation, represented by its bounding rectangle.
    bool is_rectangle = false;
    math::Dimensions2<int> size{0, 0};
};

// Every ';'-separated item of every value in the level data of the scene
// and of the common scene.
std::set<std::string> collect_referenced_names(const std::string& scene);

// Entries built once per object for one join.
class GlueEntries {
public:
    const GlueEntry& of(const RenderableSceneObject& object);

private:
    std::map<const RenderableSceneObject*, GlueEntry> entries_;
};

// True when the two overlap by a sampled pixel (every 8th, alpha >= 1).
bool glue_entries_overlap(const GlueEntry& a, const GlueEntry& b);

// Joins and renumbers; picture files are kept in the backup before they are
// rewritten or deleted. True when some pictures were joined.
bool join_image_objects(BrisvaleScene& scene, PictureBackup& backup);

} // namespace orvex::brisvale
