// The item circles: a ring of discs unfolding around a circles object along
// a 3D animation, one disc per item, grey until the item is taken, in colour
// once taken or while hovered; taken items fly into their discs.
#pragma once

#include "orvex/brisvale/PacketRenderables.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/ResourcesLoader.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

// What the ring asks of its circles object.
class CirclesHost {
public:
    using ObjectPtr = popcap_game::logic::BaseSceneObjectPtr;

    virtual ~CirclesHost() = default;
    // The object's position rounded half away from zero, its size and its
    // "position_offset".
    virtual math::Point2<int> circles_position() const = 0;
    virtual math::Dimensions2<int> circles_dimensions() const = 0;
    virtual math::Point2<int> position_offset() const = 0;
    virtual std::size_t item_count() const = 0;
    virtual std::string item_name(std::size_t index) const = 0;
    // The item's node (the circles node + "/items/" + name) and its manager.
    virtual std::string item_properties_name(const std::string& item) const = 0;
    virtual std::string item_property_manager_id() const = 0;
    virtual bool is_item_taken(const std::string& item) const = 0;
    virtual void item_clicked(const std::string& item) = 0;
    virtual bool is_circles_open() const = 0;
    virtual popcap_game::logic::ActionDispatcher* action_dispatcher() = 0;
    virtual popcap_game::ImagePtr game_image(const std::string& name) = 0;
    virtual popcap_game::AnimationPtr game_animation(const std::string& name) = 0;
    // The scene's resource of the id: a picture, else an a3d animation.
    virtual popcap_game::ImagePtr scene_image(const std::string& id) = 0;
    virtual popcap_game::AnimationPtr scene_animation(const std::string& id) = 0;
    // A taken object's name, picture (null without one) and rounded position.
    virtual std::string object_name(const ObjectPtr& object) const = 0;
    virtual popcap_game::ImagePtr object_image(const ObjectPtr& object) const = 0;
    virtual math::Point2<int> object_position(const ObjectPtr& object) const = 0;
};

class BaseCirclesControl : public popcap::Control {
public:
    enum State { closed = 0, opening = 1, closing = 2, open_state = 3 };
    using ObjectPtr = CirclesHost::ObjectPtr;
    using Done = std::function<void(const ObjectPtr&)>;

    // Calls done with the object at once.
    virtual void fly_to_item(const ObjectPtr& object, popcap_game::ImagePtr picture, math::Point2<int> start,
                             Done done);
    virtual void take_object(const ObjectPtr& object, Done done);
    virtual void on_resources_loaded() = 0;
    virtual void start_open() = 0;
    virtual void request_close() = 0;

    std::int32_t state() const { return state_; }
    // start_open unless opening or open.
    void open();
    // request_close unless closed or closing.
    void close();

protected:
    std::int32_t state_ = closed;
};

// Opens and closes the ring along the animation and places its discs.
class CirclesPositionController : public popcap_game::BaseController {
public:
    explicit CirclesPositionController(popcap_game::AnimationPtr animation);
    void on_update(float seconds) override;

    void open() { state_ = BaseCirclesControl::opening; }
    void close() { state_ = BaseCirclesControl::closing; }
    std::int32_t state() const { return state_; }
    // time / play time; with a play time of 0, 1 while open, else 0.
    float progress() const;
    float time() const { return time_; }
    // Disc i at the current time, and fully open.
    math::Point2<int> position(math::Point2<int> centre, std::size_t index) const;
    math::Point2<int> end_position(math::Point2<int> centre, std::size_t index) const;

    void set_angle(float angle) { angle_ = angle; }
    void set_angle_step(float step) { angle_step_ = step; }
    void set_open_time(float seconds) { open_time_ = seconds; }
    void set_close_time(float seconds) { close_time_ = seconds; }

private:
    math::Point2<int> at(math::Point2<int> centre, std::size_t index, float time) const;

    std::int32_t state_ = BaseCirclesControl::closed;
    popcap_game::AnimationPtr animation_;
    float angle_ = 0, angle_step_ = 0.7853982f;
    float open_time_ = 1, close_time_ = 1;
    float time_ = 0;
};

class CirclesControl : public BaseCirclesControl {
public:
    struct ItemData {
        std::string name;
        popcap_game::ImagePtr picture, current_picture, grey_picture;
        std::shared_ptr<popcap::PopCapPropertyHolder> properties;
    };

    explicit CirclesControl(CirclesHost* owner);
    ~CirclesControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    void fly_to_item(const ObjectPtr& object, popcap_game::ImagePtr picture, math::Point2<int> start,
                     Done done) override;
    void take_object(const ObjectPtr& object, Done done) override;
    // Reads the layout of "root/gui/circles" and loads the ring animation.
    void on_resources_loaded() override;
    void start_open() override;
    void request_close() override { close_requested_ = true; }

    void set_angle(float angle);
    void set_angle_between_circles(float step);
    void set_open_time(float seconds);
    void set_close_time(float seconds);
    void set_circle_image(const std::string& name);
    void set_circle_shadow_image(const std::string& name);

    // The item's picture fitted into an icon: the scene's picture, an a3d
    // animation drawn at time 0, or a red placeholder naming the id.
    popcap_game::ImagePtr make_item_icon(const std::string& id, math::Dimensions2<int> icon) const;
    // The item whose fully open disc (or picture) is opaque at the point.
    std::shared_ptr<ItemData> item_at(math::Point2<int> point) const;
    // Where the item's picture stands fully open.
    math::Point2<int> item_position(const std::string& name) const;
    math::Point2<int> centre() const;

    const std::vector<std::shared_ptr<ItemData>>& items() const { return items_; }
    const std::shared_ptr<CirclesPositionController>& position_controller() const { return controller_; }
    int flights() const { return *flights_; }
    const std::string& hovered() const { return hovered_; }
    PacketRenderables& packets() { return packets_; }
    const popcap_game::ImagePtr& grey_circle_image() const { return grey_circle_image_; }

private:
    void set_item_resource(const std::weak_ptr<ItemData>& item, const std::string& id);
    math::Point2<int> picture_corner(const ItemData& item, math::Point2<int> disc) const;

    CirclesHost* owner_;
    std::shared_ptr<CirclesPositionController> controller_;
    math::Dimensions2<int> icon_dim_{50, 50};
    math::Point2<int> icon_offset_{0, 0};
    math::Point2<int> shadow_offset_{10, 10};
    float angle_ = 0, angle_between_circles_ = 0.7853982f;
    float open_time_ = 1, close_time_ = 1;
    popcap_game::ImagePtr circle_image_, current_circle_image_, grey_circle_image_, circle_shadow_image_;
    // Shared with the flights, which count down only while the ring exists.
    std::shared_ptr<int> flights_ = std::make_shared<int>(0);
    bool close_requested_ = false;
    std::string hovered_;
    std::vector<std::shared_ptr<ItemData>> items_;
    std::shared_ptr<popcap::PopCapPropertyHolder> properties_;
    PacketRenderables packets_;
};

} // namespace orvex::brisvale
