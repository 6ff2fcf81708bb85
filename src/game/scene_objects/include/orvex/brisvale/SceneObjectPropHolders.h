// The design-mode aids of renderable scene objects: the property holder that
// lets the visual editor show and drag an object's rectangle, and the
// listener that changes its drawing depth from the keyboard.
#pragma once

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <string>

namespace orvex::brisvale {

class RenderableSceneObject;

// The object's node in its scene's level file, as a rectangle of "position"
// and "dimensions".
class RenderableSceneObjectPropHolder : public popcap::RectanglePropertyHolder {
public:
    RenderableSceneObjectPropHolder(RenderableSceneObject& object, const std::string& scene_name);

    // The position less the game content's offset in the window.
    math::Point2<int> absolute_position() const override;
    bool is_shown() const override;

    RenderableSceneObject& object() const { return object_; }

private:
    RenderableSceneObject& object_;
};

// With Ctrl held, the up and down arrows raise and lower the "deep_level" of
// the holder the editor hands over by one.
class DeepLevelListener : public popcap::PopCapVisualHoldersEventListener {
public:
    static constexpr int key_up = 0x26;
    static constexpr int key_down = 0x28;

    void on_key_down(popcap::PopCapPropertyHolder* holder, int key) override;
};

} // namespace orvex::brisvale
