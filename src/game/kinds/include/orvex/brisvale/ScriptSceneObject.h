// Base of scripted scene objects: they receive the scene's mouse events.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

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

} // namespace orvex::brisvale
