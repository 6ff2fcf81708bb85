// Pictures that answer the scene's lantern switches: darkness over the scene
// lit around the cursor while the lantern is on, and an ultra-violet picture
// seen only under the ultra-violet lantern's ray.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>

namespace orvex::brisvale {

class DarknessSceneObjectRenderable;
class LanternSwitchSceneObject;
class UltraVioletSceneObjectRenderable;

// What both lantern pictures share: the record, the dirty flag that the
// switch's actions set, and the subscription.
class LanternLitSceneObject : public RenderableSceneObject {
public:
    using RenderableSceneObject::RenderableSceneObject;

    // u32 version 0, the renderable record; nothing of the lantern is saved.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Applies the switch once the picture exists.
    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    void on_action(const popcap_game::logic::BaseAction& action);
    bool lantern_state_dirty() const { return dirty_; }

protected:
    LanternLitSceneObject(std::string name, std::int32_t deep_level, const char* on_type, const char* off_type)
        : RenderableSceneObject(std::move(name), deep_level), on_type_(on_type), off_type_(off_type) {}
    LanternLitSceneObject(const char* on_type, const char* off_type) : on_type_(on_type), off_type_(off_type) {}
    // Hands the switch's state (false without a switch) to the picture;
    // false while there is no picture yet.
    virtual bool apply_switch() = 0;
    // Points the picture's ray at the scene's input handler again when the
    // one it followed is gone or left the scene.
    virtual void refresh_cursor_source() = 0;

private:
    const char* on_type_;
    const char* off_type_;
    bool dirty_ = true;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

class DarknessSceneObject : public LanternLitSceneObject {
public:
    DarknessSceneObject() : LanternLitSceneObject("lantern_on", "lantern_off") {}
    DarknessSceneObject(std::string name, std::int32_t deep_level)
        : LanternLitSceneObject(std::move(name), deep_level, "lantern_on", "lantern_off") {}

    // "lantern_scale" over the common "root/common/darkness" node.
    void on_game_attached() override;
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;

    float lantern_scale() const { return lantern_scale_; }
    const boost::shared_ptr<DarknessSceneObjectRenderable>& darkness_picture() const { return picture_; }

private:
    bool apply_switch() override;
    void refresh_cursor_source() override;

    boost::shared_ptr<DarknessSceneObjectRenderable> picture_;
    float lantern_scale_ = 1.0f;
};

class UltraVioletSceneObject : public LanternLitSceneObject {
public:
    UltraVioletSceneObject() : LanternLitSceneObject("ultra_violet_on", "ultra_violet_off") {}
    UltraVioletSceneObject(std::string name, std::int32_t deep_level)
        : LanternLitSceneObject(std::move(name), deep_level, "ultra_violet_on", "ultra_violet_off") {}

    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;

    const boost::shared_ptr<UltraVioletSceneObjectRenderable>& ultra_violet_picture() const { return picture_; }

private:
    bool apply_switch() override;
    void refresh_cursor_source() override;

    boost::shared_ptr<UltraVioletSceneObjectRenderable> picture_;
};

} // namespace orvex::brisvale
