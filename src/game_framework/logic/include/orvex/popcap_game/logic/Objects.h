// The logic object model: objects, game objects, scene objects, input
// handlers, scenes, games and sessions, with their notifications.
//
// Owners hold children by shared pointer; a child keeps a plain back pointer
// to its owner, set while it belongs to it. Order of notifications: added,
// game attached, (scene objects) started; on the way out game detached, then
// removed. Owners walk a copy of their child vector when they notify or
// update, skipping children that left meanwhile.
#pragma once

#include "orvex/popcap_game/logic/ActionDispatcher.h"

#include <m/geometry.h>
#include <m/stream.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::resources {
class GroupResourceManager;
}

namespace orvex::popcap_game::logic {

class BaseGame;
class BaseGameSession;
class BaseScene;
class User;

// The resource groups a scene pushes around the notifications of its
// objects when its game joins a session, so that what they load belongs to
// the scene's group. By default the application's group resource manager
// (GroupResourceManagerStack); with null nothing is pushed.
class ResourceGroupStack {
public:
    virtual ~ResourceGroupStack() = default;
    virtual void push_group(const std::string& name) = 0;
    virtual void pop_group() = 0;
};
void set_resource_group_stack(ResourceGroupStack* stack);
ResourceGroupStack* resource_group_stack();

// Pushes and pops the groups of a GroupResourceManager: the given one, or
// else the application's (resources::resource_manager()) as it is at each
// push. A pop goes to the manager its push went to, so installing or
// removing the application's manager in between unbalances nothing; a push
// made while there was no manager pops nothing. Main thread.
class GroupResourceManagerStack : public ResourceGroupStack {
public:
    explicit GroupResourceManagerStack(resources::GroupResourceManager* manager = nullptr) : manager_(manager) {}
    void push_group(const std::string& name) override;
    void pop_group() override;

private:
    resources::GroupResourceManager* manager_;
    std::vector<resources::GroupResourceManager*> pushed_;
};
// The stack installed at start: a GroupResourceManagerStack over the
// application's manager.
ResourceGroupStack* default_resource_group_stack();

class BaseObject : public io::Object {
public:
    ~BaseObject() override = default;
};

class BaseGameObject : public BaseObject {
public:
    BaseGameObject() = default;
    BaseGameObject(const BaseGameObject&) : BaseObject() {}
    BaseGameObject& operator=(const BaseGameObject&) { return *this; }

    virtual void on_update(float /*seconds*/) {}
    virtual void on_added() {}
    virtual void on_removed() {}
    virtual void on_game_attached() {}
    virtual void on_game_detached() {}

    void update(float seconds) { on_update(seconds); }
    BaseGame* game() const { return game_; }
    // The dispatcher of the owner's session; null without one.
    ActionDispatcher* action_dispatcher() const;

private:
    friend class BaseGame;
    BaseGame* game_ = nullptr;
};

class BaseSceneObject : public BaseObject {
public:
    BaseSceneObject() = default;
    BaseSceneObject(const BaseSceneObject&) : BaseObject() {}
    BaseSceneObject& operator=(const BaseSceneObject&) { return *this; }

    virtual void on_start() {}
    virtual void on_update(float /*seconds*/) {}
    virtual void on_added() {}
    virtual void on_removed() {}
    virtual void on_game_attached() {}
    virtual void on_game_detached() {}

    void update(float seconds) { on_update(seconds); }
    BaseScene* scene() const { return scene_; }
    // Through scene, game and session; null when any link is missing.
    ActionDispatcher* action_dispatcher() const;

private:
    friend class BaseScene;
    BaseScene* scene_ = nullptr;
};

using BaseSceneObjectPtr = boost::shared_ptr<BaseSceneObject>;
using BaseGameObjectPtr = boost::shared_ptr<BaseGameObject>;

// The shared pointer of the vector that holds the object (the first one), or null.
BaseSceneObjectPtr find_shared_ptr(const std::vector<BaseSceneObjectPtr>& objects, const BaseSceneObject* object);

// A scene object that receives the game screen's cursor and key input.
class BaseInputHandler : public BaseSceneObject {
public:
    BaseInputHandler() = default;

    // Dispatch "attach_input_handler" / "detach_input_handler" carrying this.
    void on_game_attached() override;
    void on_game_detached() override;

    virtual void on_position(bool /*handled*/) {}
    virtual void on_select_press(bool /*handled*/) {}
    virtual void on_select_release(bool /*handled*/) {}
    virtual void on_key_press(int /*key_code*/) {}

    void set_position(math::Point2<int> point, bool handled);
    void select_release(bool handled) { on_select_release(handled); }
    void key_press(int key_code) { on_key_press(key_code); }

    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

// A named game object that owns scene objects. Its name is also the name of
// its resource group.
class BaseScene : public BaseGameObject {
public:
    BaseScene() = default;
    explicit BaseScene(std::string name) : name_(std::move(name)) {}
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;
    ~BaseScene() override;

    // u32 version 0, the name, the objects as shared-pointer records.
    void write(io::OStream& os) const override;
    // Replaces the objects (the old ones go without notifications); the new
    // ones are linked and, while attached, told on_game_attached; they get no
    // on_added.
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_added() override { reset_started(); }
    void on_removed() override { reset_started(); }
    void on_game_attached() override;
    void on_game_detached() override;

    // Starts every object that still belongs to the scene, in order.
    virtual void on_start();
    virtual void on_object_added(BaseSceneObject* /*object*/) {}
    virtual void on_object_removed(BaseSceneObject* /*object*/) {}
    // Starts the object when the scene has started.
    virtual void on_object_attached(BaseSceneObject* object);
    virtual void on_object_detached(BaseSceneObject* /*object*/) {}

    // An index past the end appends.
    void insert_object(const BaseSceneObjectPtr& object, unsigned index);
    void add_object(const BaseSceneObjectPtr& object);
    // The pointer it held; null (and nothing changes) when not this scene's.
    BaseSceneObjectPtr remove_object(BaseSceneObject* object);
    std::size_t object_count() const { return objects_.size(); }
    // std::out_of_range "invalid vector<T> subscript" at or past the count.
    const BaseSceneObjectPtr& object_at(std::size_t index) const;
    const std::vector<BaseSceneObjectPtr>& objects() const { return objects_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    bool is_started() const { return started_; }
    bool is_attached() const { return attached_; }

protected:
    void reset_started() { started_ = false; }

private:
    void attach_objects();

    std::string name_;
    std::vector<BaseSceneObjectPtr> objects_;
    bool started_ = false;
    bool attached_ = false;
};

// The root of the game logic: owns the game objects (scenes among them);
// updates nothing while its run level is below 0.
class BaseGame : public io::Object {
public:
    BaseGame() = default;
    BaseGame(const BaseGame&) = delete;
    BaseGame& operator=(const BaseGame&) = delete;
    ~BaseGame() override;

    // u32 version 0, the objects as shared-pointer records.
    void write(io::OStream& os) const override;
    // Removes the current objects (with notifications), reads, links the new
    // ones and, with a session, tells them on_game_attached.
    void read(io::IStream& is) override;

    virtual void on_update(float /*seconds*/) {}
    // Runs first in every update, also while the run level is below 0: a
    // game takes over here what its background threads have finished.
    virtual void on_update_begin() {}
    virtual void on_object_added(BaseGameObject* /*object*/) {}
    virtual void on_object_removed(BaseGameObject* /*object*/) {}
    virtual void on_session_attached();
    virtual void on_session_detached();

    // An object of another game is moved: that game removes it first.
    void add_object(const BaseGameObjectPtr& object);
    BaseGameObjectPtr remove_object(BaseGameObject* object);
    std::size_t object_count() const { return objects_.size(); }
    const BaseGameObjectPtr& object_at(std::size_t index) const;
    const std::vector<BaseGameObjectPtr>& objects() const { return objects_; }

    void update(float seconds);
    BaseGameSession* session() const { return session_; }
    ActionDispatcher* action_dispatcher() const;

    // The run level is shared with the scene-loading thread.
    void stop_running() { --run_level_; }
    void set_running(bool running) { running ? ++run_level_ : --run_level_; }
    bool is_running() const { return run_level_ >= 0; }
    std::int32_t run_level() const { return run_level_; }

private:
    friend class BaseGameSession;
    void remove_all_objects();

    BaseGameSession* session_ = nullptr;
    std::vector<BaseGameObjectPtr> objects_;
    std::atomic<std::int32_t> run_level_{0};
};

using BaseGamePtr = boost::shared_ptr<BaseGame>;
using UserPtr = boost::shared_ptr<User>;

// Owns the action dispatcher, the game resources, the current user and the
// game. Not serialisable.
class BaseGameSession {
public:
    BaseGameSession() = default;
    BaseGameSession(const BaseGameSession&) = delete;
    BaseGameSession& operator=(const BaseGameSession&) = delete;
    // Releases game, user and resources, then the dispatcher; does not
    // detach the game.
    virtual ~BaseGameSession();

    virtual void on_user_changed() {}
    virtual void on_update(float /*seconds*/) {}
    virtual void on_game_attached() {}
    virtual void on_game_detaching() {}

    void attach_game(const BaseGamePtr& game, std::int32_t argument);
    void detach_game();
    void update(float seconds);
    void set_resources(boost::shared_ptr<GameResources> resources) { resources_ = std::move(resources); }
    void set_user(const UserPtr& user);

    ActionDispatcher& action_dispatcher() { return dispatcher_; }
    const boost::shared_ptr<GameResources>& resources() const { return resources_; }
    const UserPtr& user() const { return user_; }
    const BaseGamePtr& game() const { return game_; }
    bool is_attached() const { return attached_; }

private:
    ActionDispatcher dispatcher_;
    boost::shared_ptr<GameResources> resources_;
    UserPtr user_;
    BaseGamePtr game_;
    bool attached_ = false;
};

} // namespace orvex::popcap_game::logic
