/*
 * Runs the tree of live game state: a session holds a game, the game holds its objects, and a
 * scene holds its own, with raw pointers leading back from child to holder. Attach and detach
 * notices pass from the session through the game to its objects, and a scene hands them on to the
 * objects it holds; action dispatchers are looked up the other way, through the back pointers.
 * Games and scenes notify over a copy of their list and recheck the link, because a handler may
 * add or remove objects. Links are set before the attach notices and cleared after the detach
 * ones.
 */
#include "orvex/popcap_game/logic/Objects.h"
#include "orvex/popcap_game/logic/Events.h"
#include "orvex/popcap_game/logic/Users.h"

#include <resources/GroupResourceManager.h>

#include <m/factory.h>
#include <m/ptr.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace orvex::popcap_game::logic {

namespace {

GroupResourceManagerStack& application_group_stack() {
    static GroupResourceManagerStack stack;
    return stack;
}

// Not owned, and may be null, which turns GroupScope into a no-op.
ResourceGroupStack* g_group_stack = &application_group_stack();

// Pushes the scene's group for the life of the scope, popping it also when a
// notification throws.
class GroupScope {
public:
    // Keeps the stack it pushed to, so the pop reaches the same one even if
    // set_resource_group_stack is called while the scope is open.
    explicit GroupScope(const std::string& name) : stack_(g_group_stack) {
        if (stack_)
            stack_->push_group(name);
    }
    ~GroupScope() {
        if (stack_)
            stack_->pop_group();
    }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    ResourceGroupStack* stack_;
};

[[noreturn]] void throw_subscript() { throw std::out_of_range("invalid vector<T> subscript"); }

template <class Ptr>
void write_objects(io::OStream& os, const std::vector<Ptr>& objects) {
    io::write_sequence(os, objects, [](io::OStream& o, const Ptr& p) { io::write_shared(o, p); });
}

template <class Ptr>
void read_objects(io::IStream& is, std::vector<Ptr>& objects) {
    // An object record takes at least a few bytes; the check bounds the count.
    io::read_sequence(
        is, objects, [](io::IStream& i, Ptr& p) { io::read_shared(i, p); }, true, 4);
    // Records that did not read (unknown class, wrong type) leave no hole; an
    // object a damaged stream names twice is kept once.
    std::unordered_set<const void*> seen;
    // The null test comes first, so empty entries never enter the set, and insert reports false
    // for an address met before: A, null, B, A becomes A, B. The set is captured by reference
    // because the algorithm may copy the predicate.
    std::erase_if(objects, [&seen](const Ptr& p) { return !p || !seen.insert(p.get()).second; });
}

} // namespace

void set_resource_group_stack(ResourceGroupStack* stack) { g_group_stack = stack; }
ResourceGroupStack* resource_group_stack() { return g_group_stack; }
ResourceGroupStack* default_resource_group_stack() { return &application_group_stack(); }

// Records the manager that each push went to, null included, so pushes and pops pair up even if
// the current manager changes in between.
void GroupResourceManagerStack::push_group(const std::string& name) {
    resources::GroupResourceManager* manager = manager_ ? manager_ : resources::resource_manager();
    if (manager)
        manager->push_group(name);
    pushed_.push_back(manager);
}

void GroupResourceManagerStack::pop_group() {
    if (pushed_.empty())
        return;
    resources::GroupResourceManager* manager = pushed_.back();
    pushed_.pop_back();
    if (manager)
        manager->pop_group();
}

// ---- BaseGameObject, BaseSceneObject -----------------------------------------

ActionDispatcher* BaseGameObject::action_dispatcher() const { return game_ ? game_->action_dispatcher() : nullptr; }

ActionDispatcher* BaseSceneObject::action_dispatcher() const {
    return scene_ ? scene_->action_dispatcher() : nullptr;
}

BaseSceneObjectPtr find_shared_ptr(const std::vector<BaseSceneObjectPtr>& objects, const BaseSceneObject* object) {
    for (const BaseSceneObjectPtr& p : objects)
        if (p.get() == object)
            return p;
    return {};
}

// ---- BaseInputHandler ----------------------------------------------------------

void BaseInputHandler::on_game_attached() {
    if (ActionDispatcher* d = action_dispatcher())
        d->dispatch(InputHandlerAction(events::attach_input_handler, this));
}

// Relies on the owner sending this before it clears the back pointer; afterwards action_dispatcher
// would return null and no detach action would go out.
void BaseInputHandler::on_game_detached() {
    if (ActionDispatcher* d = action_dispatcher())
        d->dispatch(InputHandlerAction(events::detach_input_handler, this));
}

void BaseInputHandler::set_position(math::Point2<int> point, bool handled) {
    x_ = point.x;
    y_ = point.y;
    on_position(handled);
}

// ---- BaseScene -------------------------------------------------------------------

BaseScene::~BaseScene() {
    while (!objects_.empty())
        if (!remove_object(objects_.front().get()))
            objects_.erase(objects_.begin()); // not linked to this scene: drop it quietly
}

void BaseScene::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    write_objects(os, objects_);
}

void BaseScene::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(name_);
    // Old objects may be held elsewhere, so their pointers to this scene are cleared before the
    // list lets them go.
    for (const BaseSceneObjectPtr& p : objects_)
        if (p)
            p->scene_ = nullptr;
    objects_.clear();
    read_objects(is, objects_);
    for (const BaseSceneObjectPtr& p : objects_)
        p->scene_ = this;
    // Links are set for the whole list first, so a handler that looks up a neighbour finds it
    // linked. In a scene already started, on_object_attached also starts the new objects.
    if (attached_)
        attach_objects();
}

void BaseScene::attach_objects() {
    const std::vector<BaseSceneObjectPtr> copy = objects_;
    for (const BaseSceneObjectPtr& p : copy) {
        if (p->scene_ != this)
            continue;
        p->on_game_attached();
        on_object_attached(p.get());
    }
}

void BaseScene::on_update(float seconds) {
    if (!started_) {
        // Set before on_start, so an object that joins an attached scene during it is started by
        // on_object_attached, being absent from the copy on_start walks.
        started_ = true;
        on_start();
    }
    // Copied after on_start, so objects that joined there get their first update in this same
    // call.
    const std::vector<BaseSceneObjectPtr> copy = objects_;
    for (const BaseSceneObjectPtr& p : copy)
        if (p->scene_ == this)
            p->update(seconds);
}

void BaseScene::on_start() {
    // Over a copy: objects may leave (they are not started then) or join
    // (on_object_attached starts them) while the others start.
    const std::vector<BaseSceneObjectPtr> copy = objects_;
    for (const BaseSceneObjectPtr& p : copy)
        if (p->scene_ == this)
            p->on_start();
}

void BaseScene::on_game_attached() {
    GroupScope group(name_);
    // Stays false until the first on_update, so the attach pass below does not start objects one
    // by one; a scene attached again starts anew.
    started_ = false;
    attached_ = true;
    attach_objects();
}

void BaseScene::on_game_detached() {
    started_ = false;
    // Cleared before the notices, so an object that removes itself in its handler gets no second
    // detach call from remove_object.
    attached_ = false;
    const std::vector<BaseSceneObjectPtr> copy = objects_;
    for (const BaseSceneObjectPtr& p : copy) {
        if (p->scene_ != this)
            continue;
        p->on_game_detached();
        on_object_detached(p.get());
    }
}

void BaseScene::on_object_attached(BaseSceneObject* object) {
    if (started_)
        object->on_start();
}

void BaseScene::insert_object(const BaseSceneObjectPtr& object, unsigned index) {
    if (!object)
        return;
    // The argument may refer to an element of the very list that remove_object erases from, so a
    // copy of the pointer is held.
    const BaseSceneObjectPtr keep = object;
    if (BaseScene* owner = keep->scene_)
        owner->remove_object(keep.get());
    keep->scene_ = this;
    // Measured after the removal, which may have shortened this list: moving the first of three
    // objects to index 3 finds two left and puts it at 2, the end.
    const std::size_t at = std::min<std::size_t>(index, objects_.size());
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(at), keep);
    keep->on_added();
    if (attached_)
        keep->on_game_attached();
    on_object_added(keep.get());
    if (attached_)
        on_object_attached(keep.get());
}

void BaseScene::add_object(const BaseSceneObjectPtr& object) {
    insert_object(object, static_cast<unsigned>(std::min<std::size_t>(objects_.size(), 0xFFFFFFFFu)));
}

BaseSceneObjectPtr BaseScene::remove_object(BaseSceneObject* object) {
    if (!object || object->scene_ != this)
        return {};
    // Holds the object through the notices and passes ownership to the caller; if the caller drops
    // it, that may be the last reference.
    BaseSceneObjectPtr keep = find_shared_ptr(objects_, object);
    if (!keep)
        return {};
    on_object_removed(object);
    if (attached_) {
        object->on_game_detached();
        on_object_detached(object);
    }
    object->on_removed();
    object->scene_ = nullptr;
    auto it = std::find(objects_.begin(), objects_.end(), keep);
    if (it != objects_.end())
        objects_.erase(it);
    return keep;
}

const BaseSceneObjectPtr& BaseScene::object_at(std::size_t index) const {
    if (index >= objects_.size())
        throw_subscript();
    return objects_[index];
}

// ---- BaseGame ----------------------------------------------------------------------

BaseGame::~BaseGame() { remove_all_objects(); }

void BaseGame::remove_all_objects() {
    while (!objects_.empty()) {
        BaseGameObject* front = objects_.front().get();
        // Fails here for a null entry, which must still be erased or the loop would not end.
        if (!remove_object(front))
            objects_.erase(objects_.begin()); // not linked to this game: drop it quietly
    }
}

void BaseGame::write(io::OStream& os) const {
    io::write_version(os, 0);
    write_objects(os, objects_);
}

void BaseGame::read(io::IStream& is) {
    remove_all_objects();
    std::uint32_t version = 0;
    io::read_value(is, version);
    read_objects(is, objects_);
    // No on_added is sent for objects read from a stream. With no session yet, the attach notices
    // wait for on_session_attached.
    for (const BaseGameObjectPtr& p : objects_)
        p->game_ = this;
    if (session_) {
        const std::vector<BaseGameObjectPtr> copy = objects_;
        for (const BaseGameObjectPtr& p : copy)
            if (p->game_ == this)
                p->on_game_attached();
    }
}

void BaseGame::add_object(const BaseGameObjectPtr& object) {
    if (!object)
        return;
    const BaseGameObjectPtr keep = object;
    if (BaseGame* owner = keep->game_)
        owner->remove_object(keep.get());
    keep->game_ = this;
    objects_.push_back(keep);
    keep->on_added();
    if (session_)
        keep->on_game_attached();
    on_object_added(keep.get());
}

BaseGameObjectPtr BaseGame::remove_object(BaseGameObject* object) {
    if (!object)
        return {};
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [object](const BaseGameObjectPtr& p) { return p.get() == object; });
    if (it == objects_.end())
        return {};
    BaseGameObjectPtr keep = *it;
    on_object_removed(object);
    if (session_)
        object->on_game_detached();
    object->on_removed();
    object->game_ = nullptr;
    // The notifications may have changed the vector: find the element again.
    it = std::find(objects_.begin(), objects_.end(), keep);
    if (it != objects_.end())
        objects_.erase(it);
    return keep;
}

const BaseGameObjectPtr& BaseGame::object_at(std::size_t index) const {
    if (index >= objects_.size())
        throw_subscript();
    return objects_[index];
}

void BaseGame::update(float seconds) {
    on_update_begin();
    // Tested after on_update_begin, so a level changed there counts at once; a negative level
    // skips the objects and on_update.
    if (run_level_ < 0)
        return;
    const std::vector<BaseGameObjectPtr> copy = objects_;
    for (const BaseGameObjectPtr& p : copy)
        if (p->game_)
            p->update(seconds);
    on_update(seconds);
}

ActionDispatcher* BaseGame::action_dispatcher() const { return session_ ? &session_->action_dispatcher() : nullptr; }

void BaseGame::on_session_attached() {
    const std::vector<BaseGameObjectPtr> copy = objects_;
    for (const BaseGameObjectPtr& p : copy)
        if (p->game_)
            p->on_game_attached();
}

void BaseGame::on_session_detached() {
    const std::vector<BaseGameObjectPtr> copy = objects_;
    for (const BaseGameObjectPtr& p : copy)
        if (p->game_)
            p->on_game_detached();
}

// ---- BaseGameSession -------------------------------------------------------------

BaseGameSession::~BaseGameSession() {
    // No detach; but a game held elsewhere must not keep pointing here.
    if (game_)
        game_->session_ = nullptr;
    game_.reset();
    // A user kept elsewhere: its profile objects let go of this session.
    if (user_)
        for (const auto& [name, object] : user_->profile_objects())
            if (object && object->session() == this)
                object->set_session(nullptr);
    user_.reset();
    resources_.reset();
}

void BaseGameSession::attach_game(const BaseGamePtr& game, std::int32_t argument) {
    // Detaches first even when the new game is null, so attaching null just detaches.
    if (game_)
        detach_game();
    if (!game)
        return;
    game_ = game;
    // Linked before the action goes out, so its listeners can reach the session through the game;
    // the action precedes the objects' own attach notices.
    game_->session_ = this;
    dispatcher_.dispatch(AttachGameAction(game_, argument));
    game_->on_session_attached();
    on_game_attached();
    // Set last, so an update called from one of the handlers above does not reach a half-attached
    // game.
    attached_ = true;
}

void BaseGameSession::detach_game() {
    if (!game_)
        return;
    // Undoes attach_game in reverse: updates stop first, then the objects are told, then the
    // action is sent. The link goes last, so the dispatcher stays reachable until then.
    attached_ = false;
    on_game_detaching();
    game_->on_session_detached();
    dispatcher_.dispatch(DetachGameAction(game_));
    game_->session_ = nullptr;
    game_.reset();
}

void BaseGameSession::update(float seconds) {
    if (game_ && attached_)
        game_->update(seconds);
    // Profile objects update with or without a game.
    if (user_)
        user_->update_objects(seconds);
    on_update(seconds);
}

void BaseGameSession::set_user(const UserPtr& user) {
    if (user_)
        for (const auto& [name, object] : user_->profile_objects())
            if (object)
                object->set_session(nullptr);
    user_ = user;
    // Runs between the two passes: the old user's objects are already released, and this call has
    // not yet linked the new user's.
    on_user_changed();
    if (user_)
        for (const auto& [name, object] : user_->profile_objects())
            if (object)
                object->set_session(this);
}

} // namespace orvex::popcap_game::logic

ORVEX_REGISTER_CLASS_N(orvex::popcap_game::logic::BaseScene, ::orvex::factory_can_create);
ORVEX_REGISTER_CLASS_N(orvex::popcap_game::logic::BaseGame, ::orvex::factory_can_create);
