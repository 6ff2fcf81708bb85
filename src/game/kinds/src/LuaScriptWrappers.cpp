/*
 * Bridges Lua scripts and the scene through luabind, in both directions. A Lua class derives from
 * a registered C++ base: the engine calls its virtual callbacks, which look up the Lua method of
 * the same name, while calls made by the script are forwarded to the scene object that owns it.
 * Save and load callbacks get a stream wrapper that throws on the first bad value, and debug
 * drawing gets a thin wrapper over the graphics context. The classes must be registered in a state
 * before a script there can derive from them.
 */
#include "orvex/brisvale/LuaScriptWrapper.h"

#include "orvex/brisvale/ScriptSceneObject.h"

#include <m/stream.h>
#include <sexy/Graphics.h>

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>
#include <luabind/wrapper_base.hpp>

#include <stdexcept>

namespace orvex::popcap_game {

// The stream operation has already run when this is called, as it is evaluated for the ok
// argument. position_ advances only after a success, so the number in the message belongs to the
// value that failed: with position_ at 3, a bad read_int throws "read_int failed at value 3" and
// position_ stays 3.
void LuaIOStreamWrapper::check(bool ok, const char* what) {
    io::Stream* stream = out_ ? static_cast<io::Stream*>(out_) : static_cast<io::Stream*>(in_);
    if (!stream) throw std::runtime_error(std::string(what) + ": no stream");
    if (!ok || stream->fail()) {
        // Marks the stream itself as failed, so a script that catches the error with pcall still
        // cannot continue: the next check sees fail() and throws again. This also covers a read
        // asked of a writing stream, where ok is false although the stream had no error.
        stream->setstate(io::Stream::failbit);
        throw std::runtime_error(std::string(what) + " failed at value " + std::to_string(position_));
    }
    ++position_;
}

void LuaIOStreamWrapper::write_int(int value) {
    // The cast fixes the stored width at 32 bits, which read_int relies on when it reads a
    // std::int32_t back.
    check(out_ && io::write_value(*out_, static_cast<std::int32_t>(value)), "write_int");
}
void LuaIOStreamWrapper::write_float(float value) { check(out_ && io::write_value(*out_, value), "write_float"); }
void LuaIOStreamWrapper::write_bool(bool value) { check(out_ && io::write_bool(*out_, value), "write_bool"); }
void LuaIOStreamWrapper::write_string(const std::string& value) {
    // No result is used here; a failed write is noticed through the stream's fail() inside check.
    if (out_) out_->write_string(value);
    check(out_ != nullptr, "write_string");
}
int LuaIOStreamWrapper::read_int() {
    std::int32_t value = 0;
    // If in_ is null the read is skipped and check throws, so the initial zero is never returned
    // as if it had been read.
    check(in_ && io::read_value(*in_, value), "read_int");
    return value;
}
float LuaIOStreamWrapper::read_float() {
    float value = 0.0f;
    check(in_ && io::read_value(*in_, value), "read_float");
    return value;
}
bool LuaIOStreamWrapper::read_bool() {
    bool value = false;
    check(in_ && io::read_bool(*in_, value), "read_bool");
    return value;
}
std::string LuaIOStreamWrapper::read_string() {
    std::string value;
    check(in_ && in_->read_string(value), "read_string");
    return value;
}

} // namespace orvex::popcap_game

namespace orvex::brisvale {

void LuaGraphicsWrapper::set_color(int r, int g, int b, int a) { g_->SetColor(Sexy::Color(r, g, b, a)); }
void LuaGraphicsWrapper::fill_rect(int x, int y, int width, int height) { g_->FillRect(x, y, width, height); }
void LuaGraphicsWrapper::draw_rect(int x, int y, int width, int height) { g_->DrawRect(x, y, width, height); }
void LuaGraphicsWrapper::draw_line(int x1, int y1, int x2, int y2) { g_->DrawLine(x1, y1, x2, y2); }

LuaScriptWrapperBase::~LuaScriptWrapperBase() = default;

// Like the forwards below it, this tolerates a wrapper without an owner: queries then give an
// empty string or false, and commands do nothing.
std::string LuaScriptWrapperBase::param(int index) const { return owner_ ? owner_->param(index) : std::string(); }
void LuaScriptWrapperBase::set_finished() {
    if (owner_) owner_->set_finished();
}
bool LuaScriptWrapperBase::follow_cursor(const std::string& object, int dx, int dy, bool mark_changed) {
    return owner_ && owner_->follow_cursor(object, {dx, dy}, mark_changed);
}
// Lua passes plain numbers by position, and they are paired here into the two points the owner
// takes, so the argument order is part of the interface scripts depend on.
bool LuaScriptWrapperBase::turn_to_cursor(const std::string& object, float cx, float cy, float rx, float ry,
                                          float base_angle, bool mark_changed) {
    return owner_ && owner_->turn_to_cursor(object, {cx, cy}, {rx, ry}, base_angle, mark_changed);
}
bool LuaScriptWrapperBase::turn_to_angle(const std::string& object, float angle, float speed, float cx, float cy,
                                         bool mark_changed) {
    return owner_ && owner_->turn_to_angle(object, angle, speed, {cx, cy}, mark_changed);
}
void LuaScriptWrapperBase::release_object(const std::string& object) {
    if (owner_) owner_->release_object(object);
}

void LuaDebugDrawRenderable::on_draw(Sexy::Graphics& g) {
    // Locking keeps the script alive for the whole draw, even if the callback causes its last
    // other reference to be dropped.
    const auto script = script_.lock();
    if (!script) return;
    // The clip is saved before the callback and put back after it, so what is drawn next sees the
    // clip it had before.
    const Sexy::Rect clip = g.GetClipRect();
    // This wrapper lives on the stack, so the pointer given to the script is valid only during
    // on_debug_draw and must not be stored in Lua.
    LuaGraphicsWrapper wrapper(g);
    if (LuaScriptSceneObject* owner = script->owner())
        owner->guarded("on_debug_draw", [&] { script->on_debug_draw(&wrapper); });
    g.SetClipRect(clip);
}

namespace {

// The Lua class's callbacks override the base's; the base's own (empty)
// ones stand where the class defines none.
struct LuaScriptWrapper : LuaScriptWrapperBase, luabind::wrap_base {
    // The result is taken, so a Lua error is raised from the conversion
    // rather than from the call proxy's destructor.
    template <class... Args>
    void invoke(const char* name, const Args&... args) {
        // The method is looked up by name at run time, so each name passed here must match the
        // string registered below. A misspelt one compiles and shows up only as a Lua error.
        const luabind::object ignored = call<luabind::object>(name, args...);
    }

    void on_create() override { invoke("on_create"); }
    void on_start() override { invoke("on_start"); }
    void on_stop() override { invoke("on_stop"); }
    void on_update(float seconds) override { invoke("on_update", seconds); }
    void on_mouse_move() override { invoke("on_mouse_move"); }
    void on_lb_down() override { invoke("on_lb_down"); }
    void on_lb_up() override { invoke("on_lb_up"); }
    void on_debug_draw(LuaGraphicsWrapper* g) override { invoke("on_debug_draw", g); }
    void save(popcap_game::LuaIOStreamWrapper* stream) override { invoke("save", stream); }
    void load(popcap_game::LuaIOStreamWrapper* stream) override { invoke("load", stream); }

    // These static functions are what luabind runs when the Lua class does not define the
    // callback, or when it calls the base version explicitly. The qualified call is essential: a
    // plain self->on_create() would dispatch to the override above, which asks Lua again, which
    // lands here again without end.
    static void base_on_create(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_create(); }
    static void base_on_start(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_start(); }
    static void base_on_stop(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_stop(); }
    static void base_on_update(LuaScriptWrapperBase* self, float s) { self->LuaScriptWrapperBase::on_update(s); }
    static void base_on_mouse_move(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_mouse_move(); }
    static void base_on_lb_down(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_lb_down(); }
    static void base_on_lb_up(LuaScriptWrapperBase* self) { self->LuaScriptWrapperBase::on_lb_up(); }
    static void base_on_debug_draw(LuaScriptWrapperBase* self, LuaGraphicsWrapper* g) {
        self->LuaScriptWrapperBase::on_debug_draw(g);
    }
    static void base_save(LuaScriptWrapperBase* self, popcap_game::LuaIOStreamWrapper* s) {
        self->LuaScriptWrapperBase::save(s);
    }
    static void base_load(LuaScriptWrapperBase* self, popcap_game::LuaIOStreamWrapper* s) {
        self->LuaScriptWrapperBase::load(s);
    }
};

} // namespace

// Needs a state on which luabind::open has already run, and must come before any script that names
// these classes.
void register_script_wrappers(lua_State* state) {
    using namespace luabind;
    using Base = LuaScriptWrapperBase;
    using Stream = popcap_game::LuaIOStreamWrapper;
    // No constructor is registered for the stream or graphics wrapper, so scripts can use only the
    // instances handed to their callbacks.
    module(state)[class_<Stream>("LuaIOStreamWrapper")
                      .def("write_int", &Stream::write_int)
                      .def("write_float", &Stream::write_float)
                      .def("write_bool", &Stream::write_bool)
                      .def("write_string", &Stream::write_string)
                      .def("read_int", &Stream::read_int)
                      .def("read_float", &Stream::read_float)
                      .def("read_bool", &Stream::read_bool)
                      .def("read_string", &Stream::read_string)];
    module(state)[class_<LuaGraphicsWrapper>("LuaGraphicsWrapper")
                      .def("set_color", &LuaGraphicsWrapper::set_color)
                      .def("fill_rect", &LuaGraphicsWrapper::fill_rect)
                      .def("draw_rect", &LuaGraphicsWrapper::draw_rect)
                      .def("draw_line", &LuaGraphicsWrapper::draw_line)];
    // Naming LuaScriptWrapper as the second type makes objects constructed from Lua instances of
    // it, which is what routes virtual calls back to the script. Each callback is registered with
    // two functions, the virtual member and its static default; a new callback needs both, plus an
    // override that calls invoke.
    module(state)[class_<Base, LuaScriptWrapper>("LuaScriptWrapper")
                      .def(constructor<>())
                      .def("on_create", &Base::on_create, &LuaScriptWrapper::base_on_create)
                      .def("on_start", &Base::on_start, &LuaScriptWrapper::base_on_start)
                      .def("on_stop", &Base::on_stop, &LuaScriptWrapper::base_on_stop)
                      .def("on_update", &Base::on_update, &LuaScriptWrapper::base_on_update)
                      .def("on_mouse_move", &Base::on_mouse_move, &LuaScriptWrapper::base_on_mouse_move)
                      .def("on_lb_down", &Base::on_lb_down, &LuaScriptWrapper::base_on_lb_down)
                      .def("on_lb_up", &Base::on_lb_up, &LuaScriptWrapper::base_on_lb_up)
                      .def("on_debug_draw", &Base::on_debug_draw, &LuaScriptWrapper::base_on_debug_draw)
                      .def("save", &Base::save, &LuaScriptWrapper::base_save)
                      .def("load", &Base::load, &LuaScriptWrapper::base_load)
                      .def("script_name", &Base::script_name)
                      .def("param", &Base::param)
                      .def("set_finished", &Base::set_finished)
                      .def("follow_cursor", &Base::follow_cursor)
                      .def("turn_to_cursor", &Base::turn_to_cursor)
                      .def("turn_to_angle", &Base::turn_to_angle)
                      .def("release_object", &Base::release_object)];
}

} // namespace orvex::brisvale
