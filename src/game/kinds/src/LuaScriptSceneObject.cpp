/*
 * Runs a Lua class as a scene object: it creates the instance, forwards attach, update, mouse and
 * save events to it, and carries out the movements the script asks for. Three tables hold objects
 * that follow the cursor, turn towards it or turn to a fixed angle; update and mouse events work
 * through them before the script's own callback. Calls into the script pass through guarded, which
 * turns a Lua error into a logged failure. Creation, start and stop on attach or detach are moved
 * to the main thread, as are saving and loading the script's state.
 */
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/LuaScriptWrapper.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/ScriptSceneObject.h"

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/logic/Events.h>
#include <win/user.h>

#include <boost/make_shared.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <luabind/shared_ptr_converter.hpp>

extern "C" {
#include <lauxlib.h>
}

#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

LogChannel& script_log() {
    static LogChannel channel("script_objects", log_warning);
    return channel;
}

constexpr float two_pi = 6.2831855f;
const char* const creator_prefix = "self_generated_function_create_script_";

// A class made with luabind, in C++ or in Lua: a userdata whose metatable is
// one of the registry's class metatables.
bool is_luabind_class(lua_State* state, int index) {
    index = lua_absindex(state, index);
    // Without a metatable nothing has been pushed, so this early return leaves the Lua stack as it
    // was.
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index)) return false;
    const auto* registry = luabind::detail::class_registry::get_registry(state);
    bool found = false;
    for (int ref : {registry->lua_class(), registry->cpp_class()}) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        // The metatable of the class kind is on top and that of the value just below it; both are
        // popped before the return.
        found = found || lua_rawequal(state, -1, -2);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return found;
}

// The creator of one script class: fetches the global of its name, which
// must be a registered class, and returns a new instance.
int create_script_instance(lua_State* state) {
    // The name is the closure's upvalue, set in creator_for. The global is looked up at call time,
    // so a class defined again under that name is the one used.
    const char* name = lua_tostring(state, lua_upvalueindex(1));
    lua_getglobal(state, name);
    if (!is_luabind_class(state, -1))
        return luaL_error(state, "\"%s\" is no script class", name ? name : "");
    // Calling the class makes the instance, which stays on the stack as the single result.
    lua_call(state, 0, 1);
    return 1;
}

// Sets the creator global once per state; the name reaches Lua as a value.
std::string creator_for(lua_State* state, const std::string& name) {
    const std::string creator = creator_prefix + name;
    // The insertion succeeds just once per name; later calls find the creator global in place and
    // return its name.
    if (lua_creator_names().insert(name).second) {
        lua_pushlstring(state, name.data(), name.size());
        lua_pushcclosure(state, &create_script_instance, 1);
        lua_setglobal(state, creator.c_str());
    }
    return creator;
}

// The tables are keyed by raw address, which cannot tell whether the object still lives; the weak
// pointer in the entry can.
template <class Entry>
void erase_dead(LuaScriptSceneObject::Table<Entry>& table) {
    for (auto it = table.begin(); it != table.end();)
        it = it->second.object.expired() ? table.erase(it) : std::next(it);
}

template <class Entry, class WriteFields>
void write_table(io::OStream& os, const LuaScriptSceneObject::Table<Entry>& table, WriteFields fields) {
    // Live entries are gathered first, so the number written with the sequence matches what
    // follows it.
    std::vector<const Entry*> live;
    for (const auto& [key, entry] : table)
        if (!entry.object.expired()) live.push_back(&entry);
    io::write_sequence(os, live, [&](io::OStream& o, const Entry* e) {
        io::write_weak(o, e->object);
        io::write_version(o, 0);
        fields(o, *e);
    });
}

// A turn needs finite angles, speeds and points.
bool all_finite(std::initializer_list<float> values) {
    for (float value : values)
        if (!std::isfinite(value)) return false;
    return true;
}
// Offsets are integers, so there is nothing to check.
bool finite_entry(const LuaScriptSceneObject::FollowCursor&) { return true; }
bool finite_entry(const LuaScriptSceneObject::TurnToCursor& e) {
    return all_finite({e.center.x, e.center.y, e.reference.x, e.reference.y, e.base_angle});
}
bool finite_entry(const LuaScriptSceneObject::TurnToAngle& e) {
    return all_finite({e.target, e.speed, e.center.x, e.center.y});
}

// Entries of an object that no longer exists are dropped, and so are
// entries whose values cannot be turned to (logged).
template <class Entry, class ReadFields>
void read_table(io::IStream& is, LuaScriptSceneObject::Table<Entry>& table, std::size_t min_bytes,
                ReadFields fields, const std::string& script) {
    std::vector<Entry> read;
    io::read_sequence(
        is, read,
        [&](io::IStream& i, Entry& e) {
            io::read_weak(i, e.object);
            std::uint32_t version = 0;
            io::read_value(i, version);
            fields(i, e);
        },
        true, min_bytes);
    // The old content goes only after the whole sequence has been read. If two entries name the
    // same object, the later one stays.
    table.clear();
    for (Entry& e : read) {
        const auto object = e.object.lock();
        if (!object) continue;
        if (finite_entry(e)) table[object.get()] = std::move(e);
        else ORVEX_LOG(script_log()) << "script \"" << script << "\": an entry of \"" << object->name()
                                     << "\" with values that are no finite numbers is dropped" << std::endl;
    }
}

void write_point(io::OStream& os, popcap_game::FloatPoint p) {
    io::write_value(os, p.x);
    io::write_value(os, p.y);
}
void read_point(io::IStream& is, popcap_game::FloatPoint& p) {
    io::read_value(is, p.x);
    io::read_value(is, p.y);
}

} // namespace

// Accepts an ASCII identifier of up to 64 characters that is no Lua keyword, since the name serves
// as a Lua global: "Door_2" passes, "2door" and "end" do not.
bool valid_script_name(const std::string& name) {
    static const std::array<const char*, 22> keywords = {
        "and", "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "goto",  "if",
        "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
    if (name.empty() || name.size() > 64) return false;
    // Explicit ranges keep the answer independent of the locale and shut out bytes beyond ASCII.
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    for (const char* keyword : keywords)
        if (name == keyword) return false;
    return true;
}

// ---- ScriptSceneObject -------------------------------------------------------------------

void ScriptSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BVSceneObject::write(os);
}

void ScriptSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ScriptSceneObject");
    BVSceneObject::read(is);
}

// ---- LuaScriptSceneObject ----------------------------------------------------------------

LuaScriptSceneObject::LuaScriptSceneObject() : alive_(std::make_shared<LuaScriptSceneObject*>(this)) {}

LuaScriptSceneObject::LuaScriptSceneObject(std::string script_name)
    : script_name_(std::move(script_name)), alive_(std::make_shared<LuaScriptSceneObject*>(this)) {}

LuaScriptSceneObject::~LuaScriptSceneObject() {
    // Letting go of the token first turns calls still waiting for the main thread into no-ops.
    alive_.reset();
    drop_script();
}

void LuaScriptSceneObject::drop_script() {
    if (!script_) return;
    // The wrapper holds a plain pointer to this object, and others may still hold the wrapper, so
    // the pointer is cleared before the reference is given up.
    script_->set_script(script_->script_name(), nullptr);
    // The last reference lets go of the instance in the Lua state: released
    // inside the posted call, whichever thread frees the call itself.
    if (!win::on_main_thread())
        win::post_to_main_thread([script = std::move(script_)]() mutable { script.reset(); });
    script_.reset();
}

void LuaScriptSceneObject::set_params(std::string param_1, std::string param_2, std::string param_3) {
    params_[0] = std::move(param_1);
    params_[1] = std::move(param_2);
    params_[2] = std::move(param_3);
}

bool LuaScriptSceneObject::guarded(const char* callback, const std::function<void()>& call) const {
    std::string error;
    if (call_lua_protected(call, error)) return true;
    // A callback is logged at its first failure only; an on_update that fails in every frame
    // leaves one line. The script is not stopped, and the caller still gets false each time.
    if (failed_callbacks_.insert(callback).second) {
        std::string line = "script \"" + script_name_ + "\" " + callback + ": " + error;
        ORVEX_LOG(script_log()) << line << std::endl;
        failures_.push_back(std::move(line));
    }
    return false;
}

// Runs the call at once on the main thread and posts it otherwise. A posted call runs after this
// function has returned, so it must not borrow locals of the caller.
void LuaScriptSceneObject::on_main_thread(std::function<void()> call) {
    if (win::on_main_thread()) {
        call();
        return;
    }
    std::weak_ptr<LuaScriptSceneObject*> alive = alive_;
    win::post_to_main_thread([alive, call = std::move(call)] {
        if (alive.lock()) call();
    });
}

void LuaScriptSceneObject::create_script() {
    // Attach and read both come here, so an instance that already exists is kept. A finished
    // script is not created again.
    if (script_ || finished_) return;
    if (!valid_script_name(script_name_)) {
        // Throwing inside guarded sends the refusal down the same path as a script error, logged
        // once and listed among the failures.
        guarded("create", [this] { throw std::invalid_argument("refused script name"); });
        return;
    }
    lua_State* state = lua_state();
    boost::shared_ptr<LuaScriptWrapperBase> made;
    guarded("create", [&] {
        const std::string creator = creator_for(state, script_name_);
        const luabind::object instance = luabind::call_function<luabind::object>(state, creator.c_str());
        made = luabind::object_cast<boost::shared_ptr<LuaScriptWrapperBase>>(instance);
    });
    // On failure the object goes on without a script, which is why the callers test script_ first.
    if (!made) return;
    started_ = false;
    script_ = std::move(made);
    // From here on the instance can call back into this object, until drop_script clears the
    // pointer.
    script_->set_script(script_name_, this);
}

void LuaScriptSceneObject::on_game_attached() {
    ScriptSceneObject::on_game_attached();
    // Set before the call is posted and tested again inside it, because a detach can come in
    // between.
    attached_ = true;
    on_main_thread([this] {
        create_script();
        // Posted from another thread, the resources may have come first.
        if (attached_ && !resources_pending() && !started_) start_script();
    });
}

void LuaScriptSceneObject::on_resources_loaded() {
    ScriptSceneObject::on_resources_loaded();
    start_script();
}

void LuaScriptSceneObject::start_script() {
    // Reached from the resources event and from the attach call. If the script is not there yet,
    // the attach call starts it once it is.
    if (!script_) return;
    if (popcap::debug_design_mode() && !debug_renderable_) {
        debug_renderable_ = boost::make_shared<LuaDebugDrawRenderable>(script_);
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::AddRenderableAction(debug_renderable_, 0, 3));
    }
    // The on_create callback runs once in the object's life, on_start at each start. The flag is
    // saved, so a loaded script is not created a second time.
    if (!initialised_) {
        guarded("on_create", [this] { script_->on_create(); });
        // Set even if on_create failed, so the callback is not tried again.
        initialised_ = true;
    }
    guarded("on_start", [this] { script_->on_start(); });
    started_ = true;
}

void LuaScriptSceneObject::on_game_detached() {
    ScriptSceneObject::on_game_detached();
    attached_ = false;
    if (debug_renderable_) debug_renderable_->remove();
    debug_renderable_.reset();
    // The instance itself survives a detach; a later attach finds it in create_script and starts
    // it anew.
    on_main_thread([this] { stop_script(); });
}

void LuaScriptSceneObject::stop_script() {
    if (script_) guarded("on_stop", [this] { script_->on_stop(); });
    started_ = false;
}

void LuaScriptSceneObject::on_update(float seconds) {
    ScriptSceneObject::on_update(seconds);
    if (finished_) {
        // The scene may hold the last reference to this object. Keeping the returned pointer lets
        // the rest of the block run before the object can be destroyed.
        const logic::BaseSceneObjectPtr keep = scene() ? scene()->remove_object(this) : nullptr;
        drop_script();
        return;
    }
    for (auto it = turn_to_angle_.begin(); it != turn_to_angle_.end();) {
        TurnToAngle& entry = it->second;
        const auto object = entry.object.lock();
        if (!object) {
            it = turn_to_angle_.erase(it);
            continue;
        }
        float angle = object->angle();
        const float step = entry.speed * seconds;
        // The limit stops the turn exactly on the target: from 1.0 to 1.5 with a step of 0.3 the
        // angle goes to 1.3, then 1.5. The way taken is the plain numeric one, not the shorter way
        // round, so 6.0 to 0.2 turns all the way down.
        if (entry.target > angle) angle = std::min(angle + step, entry.target);
        else if (entry.target < angle) angle = std::max(angle - step, entry.target);
        object->set_rotation(angle, entry.center);
        if (entry.mark_changed) object->set_angle_changed(true);
        // The exact comparison works because min and max return the target itself when it is
        // reached. The entry then ends and the script may turn the object freely.
        it = angle == entry.target ? turn_to_angle_.erase(it) : std::next(it);
    }
    // The script comes after the loop, as it may add or release turns and so change the table
    // being walked.
    if (script_) guarded("on_update", [&] { script_->on_update(seconds); });
}

void LuaScriptSceneObject::on_mouse_move(math::Point2<int> point) {
    if (!started_) return;
    // The loops below use the locked objects without a test, so dead entries have to go first.
    erase_dead(follow_cursor_);
    erase_dead(turn_to_cursor_);
    for (auto& [key, entry] : follow_cursor_) {
        const auto object = entry.object.lock();
        object->set_position({point.x + entry.offset.x, point.y + entry.offset.y});
        if (entry.mark_changed) object->set_position_changed(true);
    }
    const popcap_game::FloatPoint cursor{float(point.x), float(point.y)};
    for (auto& [key, entry] : turn_to_cursor_) {
        const auto object = entry.object.lock();
        // The centre is relative to the object, while the reference is a point in the cursor's
        // coordinates. With the cursor on the reference the two headings cancel out and the object
        // stands at its base angle.
        const popcap_game::FloatPoint at = object->exact_position();
        const popcap_game::FloatPoint c{at.x + entry.center.x, at.y + entry.center.y};
        // Turned clockwise as the cursor goes clockwise round the centre.
        float angle = popcap_game::heading_between(c, cursor) - popcap_game::heading_between(c, entry.reference) +
                      entry.base_angle;
        // A huge base angle would never come into range step by step.
        if (std::fabs(angle) > 2.0f * two_pi) angle = std::fmod(angle, two_pi);
        while (angle < 0.0f) angle += two_pi;
        while (angle > two_pi) angle -= two_pi;
        // By now the angle lies between 0 and a full turn: -0.5 has become about 5.78 and 7.0
        // about 0.72.
        object->set_rotation(angle, entry.center);
        if (entry.mark_changed) object->set_angle_changed(true);
    }
    // The script is told last and finds the objects already moved. It may also change the tables,
    // which are no longer being walked here.
    if (script_ && !finished_) guarded("on_mouse_move", [this] { script_->on_mouse_move(); });
}

void LuaScriptSceneObject::on_lb_down(math::Point2<int>) {
    // The position is not passed on; the script learns just that the button went down.
    if (script_ && started_ && !finished_) guarded("on_lb_down", [this] { script_->on_lb_down(); });
}

void LuaScriptSceneObject::on_lb_up(math::Point2<int>) {
    if (script_ && started_ && !finished_) guarded("on_lb_up", [this] { script_->on_lb_up(); });
}

// The first object of that name wins. No scene, an empty name or an unknown one gives null, which
// the callers report as false or ignore.
boost::shared_ptr<RenderableSceneObject> LuaScriptSceneObject::scene_object_named(const std::string& name) const {
    if (!scene() || name.empty()) return nullptr;
    for (const auto& object : collect_renderable_scene_objects(*scene()))
        if (object->name() == name) return object;
    return nullptr;
}

bool LuaScriptSceneObject::follow_cursor(const std::string& name, math::Point2<int> offset, bool mark_changed) {
    const auto object = scene_object_named(name);
    // An earlier entry for the same object is replaced, so asking again changes the offset.
    if (object) follow_cursor_[object.get()] = FollowCursor{object, offset, mark_changed};
    return object != nullptr;
}

bool LuaScriptSceneObject::turn_to_cursor(const std::string& name, popcap_game::FloatPoint center,
                                          popcap_game::FloatPoint reference, float base_angle, bool mark_changed) {
    const auto object = scene_object_named(name);
    if (!object) return false;
    const TurnToCursor entry{object, center, reference, base_angle, mark_changed};
    // Refused here by the same test that read_table applies, so on_mouse_move works with finite
    // numbers. An earlier entry for the object stays in force.
    if (!finite_entry(entry)) {
        guarded("turn_to_cursor", [] { throw std::invalid_argument("values are no finite numbers"); });
        return false;
    }
    turn_to_cursor_[object.get()] = entry;
    return true;
}

bool LuaScriptSceneObject::turn_to_angle(const std::string& name, float target, float speed,
                                         popcap_game::FloatPoint center, bool mark_changed) {
    const auto object = scene_object_named(name);
    if (!object) return false;
    // The sign of the speed is dropped because on_update takes the direction from the target: -2
    // and 2 turn alike.
    const TurnToAngle entry{object, target, std::fabs(speed), center, mark_changed};
    if (!finite_entry(entry)) {
        guarded("turn_to_angle", [] { throw std::invalid_argument("values are no finite numbers"); });
        return false;
    }
    turn_to_angle_[object.get()] = entry;
    return true;
}

void LuaScriptSceneObject::release_object(const std::string& name) {
    const auto object = scene_object_named(name);
    if (!object) return;
    // The object is dropped from all three tables at once and stays as it stands.
    follow_cursor_.erase(object.get());
    turn_to_cursor_.erase(object.get());
    turn_to_angle_.erase(object.get());
}

void LuaScriptSceneObject::write(io::OStream& os) const {
    // The order of the fields here is the order read expects. A new field needs a higher version
    // and a test for it there.
    io::write_version(os, 2);
    ScriptSceneObject::write(os);
    os.write_string(script_name_);
    io::write_bool(os, initialised_);
    io::write_bool(os, finished_);
    write_table(os, follow_cursor_, [](io::OStream& o, const FollowCursor& e) {
        io::write_value(o, std::int32_t(e.offset.x));
        io::write_value(o, std::int32_t(e.offset.y));
        io::write_bool(o, e.mark_changed);
    });
    write_table(os, turn_to_cursor_, [](io::OStream& o, const TurnToCursor& e) {
        write_point(o, e.center);
        write_point(o, e.reference);
        io::write_value(o, e.base_angle);
        io::write_bool(o, e.mark_changed);
    });
    write_table(os, turn_to_angle_, [](io::OStream& o, const TurnToAngle& e) {
        io::write_value(o, e.target);
        io::write_value(o, e.speed);
        write_point(o, e.center);
        io::write_bool(o, e.mark_changed);
    });
    for (const std::string& param : params_) os.write_string(param);
    // A script not yet created (its resources still load) has no state of its own.
    const bool with_state = script_ && initialised_ && !finished_;
    // The flag tells read whether script data follows. The script's part comes last, after all
    // fields of fixed layout.
    io::write_bool(os, with_state);
    if (!with_state) return;
    // A script that fails to save fails the stream: the previous save stays.
    win::run_on_main_thread([&] {
        // The stream is borrowed by reference, so this call has to finish before write returns.
        popcap_game::LuaIOStreamWrapper stream(os, lua_state());
        if (!guarded("save", [&] { script_->save(&stream); }))
            os.setstate(io::Stream::failbit);
    });
}

void LuaScriptSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 2, "LuaScriptSceneObject");
    ScriptSceneObject::read(is);
    is.read_string(script_name_);
    // Saves of version 0 lack this flag; they count as initialised, so on_create is not run for
    // them.
    initialised_ = true;
    if (version >= 1) io::read_bool(is, initialised_);
    io::read_bool(is, finished_);
    // The smallest size of an entry, not counting its object reference: 4 bytes of version, 8 of
    // offset and 1 of flag make 13. The next two tables follow the same sum, with 25 and 21.
    read_table(is, follow_cursor_, 13, [](io::IStream& i, FollowCursor& e) {
        std::int32_t x = 0, y = 0;
        io::read_value(i, x);
        io::read_value(i, y);
        e.offset = {x, y};
        io::read_bool(i, e.mark_changed);
    }, script_name_);
    read_table(is, turn_to_cursor_, 25, [](io::IStream& i, TurnToCursor& e) {
        read_point(i, e.center);
        read_point(i, e.reference);
        io::read_value(i, e.base_angle);
        io::read_bool(i, e.mark_changed);
    }, script_name_);
    read_table(is, turn_to_angle_, 21, [](io::IStream& i, TurnToAngle& e) {
        io::read_value(i, e.target);
        io::read_value(i, e.speed);
        read_point(i, e.center);
        io::read_bool(i, e.mark_changed);
    }, script_name_);
    if (version >= 2)
        for (std::string& param : params_) is.read_string(param);
    // An instance from before the load must go, as create_script would keep it and the saved state
    // would land in a used script.
    drop_script();
    started_ = false;
    bool with_state = false;
    // Without saved state no script is made here; attaching creates it later.
    if (!io::read_bool(is, with_state) || is.fail() || !with_state) return;
    // The state can only be read by the script that wrote it.
    win::run_on_main_thread([&] {
        create_script();
        popcap_game::LuaIOStreamWrapper stream(is, lua_state());
        // A script that cannot be created or fails to load marks the stream as failed, because its
        // data would be left partly read.
        if (!script_ || !guarded("load", [&] { script_->load(&stream); })) is.setstate(io::Stream::failbit);
    });
}

} // namespace orvex::brisvale
