// What a script object's Lua class sees: the callbacks it may define, its
// owner's services, a stream for its state and drawing for design mode.
//
// In Lua a script is a class derived from LuaScriptWrapper:
//   class 'Lamp' (LuaScriptWrapper)
//   function Lamp:__init() LuaScriptWrapper.__init(self) end
//   function Lamp:on_update(dt) ... end
// Callbacks (all optional): on_create, on_start, on_stop, on_update(dt),
// on_mouse_move, on_lb_down, on_lb_up, on_debug_draw(g), save(s), load(s).
// Services: script_name(), param(1..3), set_finished(),
// follow_cursor(object, dx, dy, mark), turn_to_cursor(object, cx, cy, rx, ry,
// base_angle, mark), turn_to_angle(object, angle, speed, cx, cy, mark),
// release_object(object); the three return whether the object was found.
// Streams: write_int, write_float, write_bool, write_string and read_int,
// read_float, read_bool, read_string. Graphics: set_color(r, g, b, a),
// fill_rect(x, y, w, h), draw_rect(x, y, w, h), draw_line(x1, y1, x2, y2).
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>

struct lua_State;

namespace Sexy {
class Graphics;
}

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap_game {

// A script's view of the object stream: values in the stream's own format.
// A failed read or write sets the stream's failbit and raises.
class LuaIOStreamWrapper {
public:
    LuaIOStreamWrapper(io::OStream& os, lua_State* state) : out_(&os), state_(state) {}
    LuaIOStreamWrapper(io::IStream& is, lua_State* state) : in_(&is), state_(state) {}

    void write_int(int value);
    void write_float(float value);
    void write_bool(bool value);
    void write_string(const std::string& value);
    int read_int();
    float read_float();
    bool read_bool();
    std::string read_string();
    // Values written or read so far.
    std::size_t position() const { return position_; }
    lua_State* state() const { return state_; }

private:
    void check(bool ok, const char* what);

    io::OStream* out_ = nullptr;
    io::IStream* in_ = nullptr;
    std::size_t position_ = 0;
    lua_State* state_;
};

} // namespace orvex::popcap_game

namespace orvex::brisvale {

class LuaScriptSceneObject;

class LuaGraphicsWrapper {
public:
    explicit LuaGraphicsWrapper(Sexy::Graphics& g) : g_(&g) {}
    void set_color(int r, int g, int b, int a);
    void fill_rect(int x, int y, int width, int height);
    void draw_rect(int x, int y, int width, int height);
    void draw_line(int x1, int y1, int x2, int y2);

private:
    Sexy::Graphics* g_;
};

// The C++ side of a script; the Lua class overrides the callbacks.
class LuaScriptWrapperBase {
public:
    virtual ~LuaScriptWrapperBase();
    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_stop() {}
    virtual void on_update(float /*seconds*/) {}
    virtual void on_mouse_move() {}
    virtual void on_lb_down() {}
    virtual void on_lb_up() {}
    virtual void on_debug_draw(LuaGraphicsWrapper* /*g*/) {}
    virtual void save(popcap_game::LuaIOStreamWrapper* /*stream*/) {}
    virtual void load(popcap_game::LuaIOStreamWrapper* /*stream*/) {}

    void set_script(std::string name, LuaScriptSceneObject* owner) {
        name_ = std::move(name);
        owner_ = owner;
    }
    const std::string& script_name() const { return name_; }
    LuaScriptSceneObject* owner() const { return owner_; }

    // The owner's services; without an owner they do nothing.
    std::string param(int index) const;
    void set_finished();
    bool follow_cursor(const std::string& object, int dx, int dy, bool mark_changed);
    bool turn_to_cursor(const std::string& object, float cx, float cy, float rx, float ry, float base_angle,
                        bool mark_changed);
    bool turn_to_angle(const std::string& object, float angle, float speed, float cx, float cy, bool mark_changed);
    void release_object(const std::string& object);

private:
    std::string name_;
    LuaScriptSceneObject* owner_ = nullptr;
};

// Draws the script's own debug drawing (design mode), with the clip
// rectangle kept.
class LuaDebugDrawRenderable : public popcap_game::BaseRenderable {
public:
    explicit LuaDebugDrawRenderable(boost::weak_ptr<LuaScriptWrapperBase> script) : script_(std::move(script)) {}
    void on_draw(Sexy::Graphics& g) override;

private:
    boost::weak_ptr<LuaScriptWrapperBase> script_;
};

// Registers LuaScriptWrapper, LuaIOStreamWrapper and LuaGraphicsWrapper.
void register_script_wrappers(lua_State* state);

} // namespace orvex::brisvale
