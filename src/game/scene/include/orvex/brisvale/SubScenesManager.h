// Sub-scenes: alternative sets of a scene's objects, one shown at a time.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/weak_ptr.hpp>

#include <list>
#include <map>
#include <string>

namespace orvex::brisvale {

class BrisvaleScene;

class SubScenesManager {
public:
    struct SubSceneEntry {
        boost::weak_ptr<RenderableSceneObject> object;
        bool was_visible = false;
    };

    explicit SubScenesManager(BrisvaleScene* scene) : scene_(scene) {}

    bool has_groups() const { return !groups_.empty(); }
    // Groups the scene's renderable objects by sub-scene and hides those
    // outside the current one.
    void build_groups();
    void show_sub_scene(const std::string& name);
    const std::string& current() const { return current_; }

    // u32 0, the current name, the groups (u32 count, then name, u32 count,
    // then per entry u32 0, the object, the visible flag).
    void write(io::OStream& os) const;
    void read(io::IStream& is);

    const std::map<std::string, std::list<SubSceneEntry>>& groups() const { return groups_; }

private:
    BrisvaleScene* scene_;
    std::string current_;
    std::map<std::string, std::list<SubSceneEntry>> groups_;
};

} // namespace orvex::brisvale
