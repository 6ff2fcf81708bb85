// Scripted scene objects: the base that receives the scene's mouse events,
// and the object that runs one Lua script class inside a scene.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/TriggerSceneObject.h"

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::brisvale {

class LuaScriptWrapperBase;
class LuaDebugDrawRenderable;

class ScriptSceneObject : public BVSceneObject {
public:
    // u32 version 0, the base record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    virtual void on_mouse_move(math::Point2<int> /*point*/) {}
    virtual void on_lb_down(math::Point2<int> /*point*/) {}
    virtual void on_lb_up(math::Point2<int> /*point*/) {}
};

// Lua runs on the main thread only: the object calls into its script
// there, and an attach or detach reached on another thread is posted to the
// main thread's queue, in order. Every call into the script is protected: a
// failure is logged once per callback and leaves the scene going.
class LuaScriptSceneObject : public ScriptSceneObject {
public:
    struct FollowCursor {
        boost::weak_ptr<RenderableSceneObject> object;
        math::Point2<int> offset{};
        bool mark_changed = false;
    };
    struct TurnToCursor {
        boost::weak_ptr<RenderableSceneObject> object;
        popcap_game::FloatPoint center{};    // relative to the object's position
        popcap_game::FloatPoint reference{}; // scene point where the base angle holds
        float base_angle = 0.0f;
        bool mark_changed = false;
    };
    struct TurnToAngle {
        boost::weak_ptr<RenderableSceneObject> object;
        float target = 0.0f;
        float speed = 0.0f; // radians per second
        popcap_game::FloatPoint center{};
        bool mark_changed = false;
    };
    template <class Entry>
    using Table = std::map<const RenderableSceneObject*, Entry>;

    LuaScriptSceneObject();
    explicit LuaScriptSceneObject(std::string script_name);
    ~LuaScriptSceneObject() override;

    // u32 version 2, the script object record, the name, initialised,
    // finished, the three tables, the parameters, a byte telling whether the
    // script's own state follows, and that state. Reads versions 0 to 2.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_resources_loaded() override;
    void on_mouse_move(math::Point2<int> point) override;
    void on_lb_down(math::Point2<int> point) override;
    void on_lb_up(math::Point2<int> point) override;

    // Makes the script instance unless one exists or the script finished.
    // A refused name, a missing class or a failing constructor is logged and
    // leaves the object without a script.
    void create_script();

    const std::string& name() const { return script_name_; }
    void set_params(std::string param_1, std::string param_2, std::string param_3);
    // Parameter 1, 2 or 3 (clamped).
    const std::string& param(int index) const { return params_[index < 1 ? 0 : index > 3 ? 2 : index - 1]; }
    bool initialised() const { return initialised_; }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    void set_finished() { finished_ = true; }
    const boost::shared_ptr<LuaScriptWrapperBase>& script() const { return script_; }
    const boost::shared_ptr<LuaDebugDrawRenderable>& debug_renderable() const { return debug_renderable_; }
    // The lines logged for failing calls into the script (one per callback).
    const std::vector<std::string>& failures() const { return failures_; }

    // The object of that name follows the cursor at the offset.
    bool follow_cursor(const std::string& object, math::Point2<int> offset, bool mark_changed);
    // The object turns about its centre with the cursor, keeping the base
    // angle while the cursor lies towards the reference point.
    bool turn_to_cursor(const std::string& object, popcap_game::FloatPoint center, popcap_game::FloatPoint reference,
                        float base_angle, bool mark_changed);
    // The object turns to the target angle at the speed.
    bool turn_to_angle(const std::string& object, float target, float speed, popcap_game::FloatPoint center,
                       bool mark_changed);
    // Ends the object's entries in the three tables.
    void release_object(const std::string& object);
    const Table<FollowCursor>& following() const { return follow_cursor_; }
    const Table<TurnToCursor>& turning_to_cursor() const { return turn_to_cursor_; }
    const Table<TurnToAngle>& turning_to_angle() const { return turn_to_angle_; }

    // Runs the call protected; a failure is logged once for the callback.
    // False when it failed.
    bool guarded(const char* callback, const std::function<void()>& call) const;

private:
    boost::shared_ptr<RenderableSceneObject> scene_object_named(const std::string& name) const;
    void start_script();
    void stop_script();
    // Lets go of the script; off the main thread the release is posted there.
    void drop_script();
    // Now on the main thread, else posted to it while this object lives.
    void on_main_thread(std::function<void()> call);

    std::string script_name_;
    bool initialised_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool attached_ = false;
    std::string params_[3];
    boost::shared_ptr<LuaScriptWrapperBase> script_;
    boost::shared_ptr<LuaDebugDrawRenderable> debug_renderable_;
    Table<FollowCursor> follow_cursor_;
    Table<TurnToCursor> turn_to_cursor_;
    Table<TurnToAngle> turn_to_angle_;
    mutable std::set<std::string> failed_callbacks_;
    mutable std::vector<std::string> failures_;
    std::shared_ptr<LuaScriptSceneObject*> alive_;
};

// True for a name a script class may have: a Lua identifier of at most 64
// characters that is no keyword.
bool valid_script_name(const std::string& name);

} // namespace orvex::brisvale
