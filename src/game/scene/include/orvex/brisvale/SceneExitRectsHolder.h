// The exits of a scene: rectangles that lead to other scenes, read from the
// level data while the scene is attached, with their conditions, cursors,
// change effects and action lists.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleScene;
class NecessaryObjectsByNameSceneObject;

class SceneExitRectsHolder {
public:
    struct ExitRectData {
        std::string exit_to_scene;
        std::string change_scene_effect;
        std::string cursor;
        math::Point2<int> position{};
        math::Dimensions2<int> dimensions{};
        math::Vector2<int> hint_offset{};
        std::list<popcap_game::NamedPropertiesPtr> actions;
        popcap_game::NamedPropertiesPtr conditions;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    using ExitRectDataPtr = boost::shared_ptr<ExitRectData>;

    explicit SceneExitRectsHolder(BrisvaleScene* scene);
    ~SceneExitRectsHolder();
    SceneExitRectsHolder(const SceneExitRectsHolder&) = delete;
    SceneExitRectsHolder& operator=(const SceneExitRectsHolder&) = delete;

    // Reads the exit list node (the scene's parameter node + "/exit_rects")
    // of that property manager; its "rects" stays bound to load.
    void attach(const std::string& path, const std::string& manager_id);
    void clear();
    // Replaces the exits by those of the list.
    void load(const std::string& list);

    // The exit under the point, honouring its conditions (evaluated when the
    // point enters it) and the block while the find-by-name task is busy;
    // empty when none.
    std::string exit_rect_inside(math::Point2<int> point);

    // Copies; an unknown name gives empty texts, a zero rectangle or null.
    std::string exit_to_scene(const std::string& name) const;
    std::string change_scene_effect(const std::string& name) const;
    std::string cursor(const std::string& name) const;
    math::Rect2 exit_rect(const std::string& name) const;
    const std::list<popcap_game::NamedPropertiesPtr>* actions(const std::string& name) const;
    // Clears the vector, then every exit name in map order.
    void exit_names(std::vector<std::string>& names) const;
    std::vector<std::string> exit_names() const;

    // The updater of an exit's "actions": replaces the exit's list while it lives.
    static void on_exit_actions_changed(const std::string& value, const boost::weak_ptr<ExitRectData>& exit);

    const std::map<std::string, ExitRectDataPtr>& exits() const { return exits_; }
    const std::string& last_exit() const { return last_exit_; }

private:
    BrisvaleScene* scene_;
    boost::weak_ptr<NecessaryObjectsByNameSceneObject> blocker_;
    std::map<std::string, ExitRectDataPtr> exits_;
    std::shared_ptr<popcap::PopCapPropertyHolder> rects_holder_;
    std::string last_exit_;
    bool last_exit_open_ = true;
};

} // namespace orvex::brisvale
