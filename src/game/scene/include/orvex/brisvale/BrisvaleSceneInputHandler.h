// The mouse in a scene: hover and cursor choice, presses on the topmost
// object or an exit, the dragged object, the item in hand with its target,
// hint, use and flight back, and the two disable counters.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <m/geometry.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleScene;
class InventoryGameObject;
class InventoryItemFlyBackRenderable;
class InventoryItemGameObject;
class InventoryItemInHandRenderable;
class ItemInHandTargetHintRenderable;
class MaterialSceneObject;
class NecessaryObjectsByContourSceneObject;
class NecessaryObjectsByNameSceneObject;
class NecessaryObjectsByTypeSceneObject;
class ObjectInHandFlyBackRenderable;
class ObjectInHandSceneObject;

class BrisvaleSceneInputHandler : public popcap_game::logic::BaseInputHandler {
public:
    static constexpr std::uint32_t save_version = 1;
    // A release this far from the press drops the dragged object.
    static constexpr float drag_distance = 20.0f;
    static constexpr float target_hint_time = 0.35f;

    BrisvaleSceneInputHandler();
    ~BrisvaleSceneInputHandler() override;

    // u32 1, then saved_disable_count.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_position(bool handled) override;
    void on_select_press(bool handled) override;
    void on_select_release(bool handled) override;

    virtual boost::shared_ptr<InventoryItemFlyBackRenderable> create_fly_back_renderable(
        const popcap_game::ImagePtr& picture, math::Point2<int> start,
        const boost::shared_ptr<InventoryGameObject>& inventory, const std::string& item_name);
    virtual void show_target_hint(bool remove);
    // The common sound "miss_click".
    virtual void play_miss_click();

    // Enable lowers, disable raises by one the saved counter when
    // persistent, else the other; neither is clamped.
    void enable_input(bool enable, bool persistent);
    bool input_enabled() const { return disable_count_ < 1 && saved_disable_count_ < 1; }
    // Forgets the hovered object, telling it, and shows the cursor the scene
    // shows over nothing (the permanent one, else "normal") in place of the
    // one it set: for a board that takes the mouse from the scene without
    // handling its moves.
    void leave_hover();
    std::int32_t disable_count() const { return disable_count_; }
    std::int32_t saved_disable_count() const { return saved_disable_count_; }

    const boost::shared_ptr<InventoryItemGameObject>& item_in_hand() const { return item_in_hand_; }
    // The item whose flight back runs; empty when none.
    boost::shared_ptr<InventoryItemGameObject> item_flying_back() const;
    void use_item_in_hand(const boost::shared_ptr<InventoryItemGameObject>& item,
                          const boost::shared_ptr<MaterialSceneObject>& target);
    void reset_item_in_hand(bool fly_back);
    const std::string& hovered_exit() const { return hovered_exit_; }

    // On "take_item_from_inventory".
    void set_item_in_hand(const boost::shared_ptr<InventoryItemGameObject>& item);
    boost::shared_ptr<MaterialSceneObject> find_object_for_use_item_in_hand();

    void on_action(const popcap_game::logic::BaseAction& action);

    // For the interface and tests.
    math::Point2<int> cursor_point() const { return {x(), y()}; }
    boost::shared_ptr<MaterialSceneObject> hovered_object() const { return hovered_object_.lock(); }
    boost::shared_ptr<MaterialSceneObject> pressed_object() const { return pressed_object_.lock(); }
    boost::shared_ptr<MaterialSceneObject> item_target() const { return item_target_.lock(); }
    boost::shared_ptr<ObjectInHandSceneObject> object_in_hand() const { return object_in_hand_.lock(); }
    const boost::shared_ptr<InventoryItemInHandRenderable>& in_hand_renderable() const { return in_hand_renderable_; }
    const boost::shared_ptr<ItemInHandTargetHintRenderable>& target_hint() const { return target_hint_; }
    const boost::shared_ptr<ObjectInHandFlyBackRenderable>& object_fly_back() const { return object_fly_back_; }
    const boost::shared_ptr<InventoryItemFlyBackRenderable>& fly_back_renderable() const {
        return fly_back_renderable_;
    }
    const std::string& current_cursor() const { return current_cursor_; }
    const std::string& permanent_cursor() const { return permanent_cursor_; }
    bool reset_pending() const { return reset_pending_; }
    bool reset_fly_back() const { return reset_fly_back_; }
    bool contour_for_item_in_hand() const { return contour_for_item_in_hand_; }
    BrisvaleScene* brisvale_scene() const;

private:
    bool changing_scene() const;
    bool resources_ready() const;
    bool open_container() const;
    void send_cursor(const std::string& cursor);
    void dispatch(const popcap_game::logic::BaseAction& action);
    void play_common(const std::string& name);
    bool release_object_in_hand();
    void track_item_target();
    void use_item_on_target();
    void pick_up(const boost::shared_ptr<ObjectInHandSceneObject>& object, math::Point2<int> point, bool& miss_test);
    bool click_needs_no_miss_sound(const boost::shared_ptr<MaterialSceneObject>& clicked) const;
    void run_actions(const std::list<popcap_game::NamedPropertiesPtr>& actions);
    boost::shared_ptr<MaterialSceneObject> cached_object(const std::string& name);

    boost::shared_ptr<InventoryItemGameObject> item_in_hand_;
    boost::shared_ptr<InventoryItemGameObject> item_flying_back_;
    boost::shared_ptr<InventoryItemInHandRenderable> in_hand_renderable_;
    boost::shared_ptr<InventoryItemFlyBackRenderable> fly_back_renderable_;
    boost::shared_ptr<ItemInHandTargetHintRenderable> target_hint_;
    boost::weak_ptr<ObjectInHandSceneObject> object_in_hand_;
    boost::shared_ptr<ObjectInHandFlyBackRenderable> object_fly_back_;
    math::Point2<int> grab_offset_{};
    math::Point2<int> press_point_{};
    std::string saved_state_ = "normal";
    bool keep_object_on_release_ = false;
    boost::weak_ptr<MaterialSceneObject> hovered_object_;
    boost::weak_ptr<MaterialSceneObject> pressed_object_;
    boost::weak_ptr<MaterialSceneObject> item_target_;
    std::string hovered_exit_;
    boost::weak_ptr<NecessaryObjectsByNameSceneObject> by_name_tasks_;
    boost::weak_ptr<NecessaryObjectsByTypeSceneObject> by_type_tasks_;
    boost::weak_ptr<NecessaryObjectsByContourSceneObject> by_contour_tasks_;
    bool find_task_managers_ = true;
    std::int32_t disable_count_ = 0;
    std::int32_t saved_disable_count_ = 0;
    bool reset_pending_ = false;
    bool reset_fly_back_ = true;
    bool item_press_ = false;
    std::string permanent_cursor_;
    std::string current_cursor_;
    std::map<std::string, boost::weak_ptr<MaterialSceneObject>> object_cache_;
    bool contour_for_item_in_hand_ = false;
    std::shared_ptr<popcap::PopCapPropertyHolder> params_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

// The topmost object of the drawing order that still exists, is not
// excluded, lies above the interface when asked, is visible and holds the
// point; empty when none.
boost::shared_ptr<MaterialSceneObject> find_object_under_cursor(const BrisvaleScene& scene, math::Point2<int> point,
                                                                const MaterialSceneObject* excluded,
                                                                bool above_interface_only);
// Whether the object is dropping (for a press, only without the click
// flag), rotating or fading.
bool object_is_busy(BrisvaleScene& scene, const MaterialSceneObject& object, bool for_press);
// The drawing order's live objects, lowest first.
std::vector<boost::shared_ptr<MaterialSceneObject>> collect_drawing_order(const BrisvaleScene& scene);
// The held picture with its top-left at the position overlaps the object's
// mask (or else its picture), sampled every 8 pixels.
bool item_picture_hits_object(Sexy::Image& picture, math::Point2<int> position, const MaterialSceneObject& object);

} // namespace orvex::brisvale
