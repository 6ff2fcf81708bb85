// Base of scripted scene objects: they receive the scene's mouse events.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"
#include "orvex/brisvale/TriggerSceneObject.h"

#include <m/geometry.h>

#include <string>

namespace orvex::brisvale {

class ScriptSceneObject : public BVSceneObject {
public:
    ScriptSceneObject() = default;
    explicit ScriptSceneObject(std::string name) : name_(std::move(name)) {}

    // u32 version 0, the base record, the name.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    virtual void on_mouse_move(math::Point2<int> /*point*/) {}
    virtual void on_lb_down(math::Point2<int> /*point*/) {}
    virtual void on_lb_up(math::Point2<int> /*point*/) {}

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The scene object of a Lua script, named after it, with three texts for
// the script.
class LuaScriptSceneObject : public ScriptSceneObject {
public:
    LuaScriptSceneObject() = default;
    explicit LuaScriptSceneObject(std::string name) : ScriptSceneObject(std::move(name)) {}

    // u32 version 0, the script object record, the three texts.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void set_params(std::string param_1, std::string param_2, std::string param_3);
    const std::string& param(int index) const { return params_[index < 1 ? 0 : index > 3 ? 2 : index - 1]; }

private:
    std::string params_[3];
};

} // namespace orvex::brisvale
