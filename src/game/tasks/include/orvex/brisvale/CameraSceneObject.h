// The camera task: a find-one-object episode inside a scene. The interface
// is put away while a banner names the wanted object; clicks go to the
// camera's input handler, misses run their list and after enough misses or
// time a hint points at the object; hitting it brings everything back.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleSceneInputHandler;
class FindCameraTaskRenderable;
class InventoryGameObject;
class NecessaryObjectsByNameSceneObject;
class NecessaryObjectsByTypeSceneObject;

// Stands in for the scene's input handler during the episode: each select
// press on a visible object sends the front one in
// "find_camera_mode_click_material_object".
class CameraInputHandler : public popcap_game::logic::BaseInputHandler {
public:
    CameraInputHandler();
    ~CameraInputHandler() override;

    // u32 version 0 and nothing else.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_select_press(bool handled) override;
};

class CameraSceneObject : public MaterialSceneObject {
public:
    static constexpr std::int32_t default_miss_clicks_to_hint = 3;
    static constexpr float default_time_to_hint = 10.0f;

    CameraSceneObject();
    CameraSceneObject(const std::string& name, std::int32_t deep_level);
    ~CameraSceneObject() override;

    // u32 0, the material record, started, taken, then the inventory, the
    // scene input handler, the camera input handler and the two task
    // managers as shared references.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    // "find_camera_mode_click_material_object".
    void on_click(const popcap_game::logic::BaseAction& action);
    // One "hint_object" at this object, infinite.
    void show_hint();

    std::uint32_t miss_count() const { return miss_count_; }
    std::int32_t miss_clicks_to_hint() const { return miss_clicks_to_hint_; }
    float time_to_hint() const { return time_to_hint_; }
    bool hint_shown() const { return hint_shown_; }
    bool started() const { return started_; }
    bool taken() const { return taken_; }
    const boost::shared_ptr<InventoryGameObject>& kept_inventory() const { return inventory_; }
    const boost::shared_ptr<BrisvaleSceneInputHandler>& kept_input_handler() const { return scene_input_handler_; }
    const boost::shared_ptr<CameraInputHandler>& camera_input_handler() const { return camera_input_handler_; }
    const boost::shared_ptr<FindCameraTaskRenderable>& task_renderable() const { return task_renderable_; }

private:
    void begin_episode();
    void end_episode();
    void run(const ActionList& actions);
    void bind_actions(std::shared_ptr<popcap::PopCapPropertyHolder>& holder, const std::string& node,
                      ActionList& actions);

    std::uint32_t miss_count_ = 0;
    std::int32_t miss_clicks_to_hint_ = default_miss_clicks_to_hint;
    bool hint_shown_ = false;
    float time_to_hint_ = default_time_to_hint;
    bool started_ = false;
    bool taken_ = false;
    ActionList miss_click_actions_;
    ActionList take_actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> miss_click_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> take_holder_;
    boost::shared_ptr<InventoryGameObject> inventory_;
    boost::shared_ptr<BrisvaleSceneInputHandler> scene_input_handler_;
    boost::shared_ptr<NecessaryObjectsByNameSceneObject> by_name_manager_;
    boost::shared_ptr<NecessaryObjectsByTypeSceneObject> by_type_manager_;
    boost::shared_ptr<CameraInputHandler> camera_input_handler_;
    boost::shared_ptr<FindCameraTaskRenderable> task_renderable_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
