// Openable containers: clickable pictures holding other scene objects, shown
// when the container opens (over the scene's darkening fader and inside a
// drawn frame when asked) and hidden again when it closes; the fader and the
// frame themselves; and the clickable object that calls back its owner.
#pragma once

#include "orvex/brisvale/BoundActions.h"
#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace orvex::brisvale {

class ZoomFromPointContainerRenderable;

// "container/fader".
const std::string& container_fader_name();
// "container/frame/" + container.
std::string container_frame_name(const std::string& container);
// The fader's darkness as a fraction: 150 / 255.
float container_fader_alpha();

// The record of a material object that saves nothing of its own: u32
// version 0, then the material record (the version read is not tested).
void write_plain_material_record(io::OStream& os, const MaterialSceneObject& object);
void read_plain_material_record(io::IStream& is, MaterialSceneObject& object);

// A material object that also calls its owner back when clicked.
class ClickNotifyMaterialSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;

    void write(io::OStream& os) const override { write_plain_material_record(os, *this); }
    void read(io::IStream& is) override { read_plain_material_record(is, *this); }
    // "click_material_object", then the callback when one is stored.
    void on_lb_down(math::Point2<int> point) override;

    // Replaces the callback; not saved.
    void set_on_click(std::function<void()> callback) { on_click_ = std::move(callback); }
    bool has_on_click() const { return bool(on_click_); }

private:
    std::function<void()> on_click_;
};

// The scene's single fader; clicking it closes the container holding it.
class ContainerFaderSceneObject : public ClickNotifyMaterialSceneObject {
public:
    ContainerFaderSceneObject();
    ContainerFaderSceneObject(std::string name, std::int32_t deep_level)
        : ClickNotifyMaterialSceneObject(std::move(name), deep_level) {}

    // u32 version 1, the click-notify record, the container's name (version
    // 0 has none).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The level's own picture when the scene's resources have one, else a
    // screen-sized black at alpha 150.
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;

    // Empty while no container holds the fader.
    const std::string& container_name() const { return container_name_; }
    void set_container_name(std::string name) { container_name_ = std::move(name); }

private:
    std::string container_name_;
};

// The frame around the items of one open container, drawn once from a
// tooltip skin around exactly the framed area; clicks inside the area pass.
class ContainerFrameSceneObject : public MaterialSceneObject {
public:
    ContainerFrameSceneObject() : MaterialSceneObject() {}
    ContainerFrameSceneObject(const std::string& container, std::string frame_skin, math::Point2<int> position,
                              math::Dimensions2<int> dimensions);

    // u32 version 0, the material record, the container's name, the skin,
    // then x, y, width and height as int32.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Draws the picture once it is pending and the object has a picture.
    void on_update(float seconds) override;
    // An empty picture for now; the frame is drawn at the next update.
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;
    // The border only: the material hit outside the framed area.
    bool inside(math::Point2<int> point) const override;

    const std::string& container_name() const { return container_name_; }
    const std::string& frame_skin() const { return frame_skin_; }
    math::Point2<int> area_position() const { return area_position_; }
    math::Dimensions2<int> area_dimensions() const { return area_dimensions_; }
    bool picture_pending() const { return picture_pending_; }

private:
    void draw_picture();

    std::string container_name_;
    std::string frame_skin_;
    math::Point2<int> area_position_{};
    math::Dimensions2<int> area_dimensions_{50, 50};
    bool picture_pending_ = false;
};

class ContainerSceneObject : public MaterialSceneObject {
public:
    ContainerSceneObject() = default;
    ContainerSceneObject(std::string name, std::int32_t deep_level) : MaterialSceneObject(std::move(name), deep_level) {}
    ContainerSceneObject(const ContainerSceneObject& other);
    ~ContainerSceneObject() override;

    // u32 version 8, the material record, opened, fader shown, the hidden
    // items, attached before, the countdown, enabled, zoom show pending;
    // versions 0 to 7 read as far as they go.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The delayed opening and the zoom follow-up.
    void on_update(float seconds) override;
    // Reads the properties and subscribes; detaching drops the zoom picture,
    // the subscriptions and the holders.
    void on_game_attached() override;
    void on_game_detached() override;
    // The player's click: opens now, or after "open_delay".
    void on_lb_down(math::Point2<int> point) override;

    // Tests the conditions, then shows the contents (refused: the
    // "cant_open_actions").
    void open();
    // Shows the contents after the opening zoom.
    void show_contents();
    // Logs once what the last close hid has faded out.
    void report_faded();
    void close();
    void on_action(const popcap_game::logic::BaseAction& action);
    void on_items_changed(const std::string& text);
    void on_initially_hidden_changed(const std::string& text);

    // The names shown on opening: the fader, the items in ascending order
    // and the frame, without the hidden items, joined with "; ".
    std::string contents_names() const;

    bool need_fader() const { return need_fader_; }
    virtual bool is_open() const { return opened_; }
    virtual bool is_enabled() const { return enabled_; }
    const std::set<std::string>& items() const { return items_; }
    bool has_item(const std::string& name) const { return items_.count(name) != 0; }
    bool has_hidden_item(const std::string& name) const { return hidden_items_.count(name) != 0; }
    const std::set<std::string>& hidden_items() const { return hidden_items_; }
    float open_countdown() const { return open_countdown_; }
    bool fader_shown() const { return fader_shown_; }
    bool zoom_show_pending() const { return zoom_show_pending_; }
    bool attached_before() const { return attached_before_; }
    const std::string& frame() const { return frame_; }
    const std::string& open_close_effect() const { return open_close_effect_; }
    const boost::shared_ptr<ZoomFromPointContainerRenderable>& zoom_renderable() const { return zoom_renderable_; }

    // Direct settings for scenes made in code; the level's properties set
    // them at every attach.
    void set_items(std::set<std::string> items) { items_ = std::move(items); }
    void set_open(bool open) { opened_ = open; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    void set_item_hidden(const std::string& name, bool hidden) {
        if (hidden)
            hidden_items_.insert(name);
        else
            hidden_items_.erase(name);
    }

private:
    void expand_phantom_names(std::set<std::string>& names) const;
    popcap_game::NamedPropertiesPtr condition_record(const std::string& type) const;
    void run(const ActionVector& actions);
    void take_fader();
    void make_frame();
    void add_zoom(bool closing);
    // close() for the fader's click, holding this container weakly.
    std::function<void()> close_callback();

    float show_time_ = 0.0f;
    float hide_time_ = 0.0f;
    float open_delay_ = 0.0f;
    float open_countdown_ = 0.0f;
    std::string closers_;
    std::set<std::string> items_;
    std::set<std::string> hidden_items_;
    std::string open_close_effect_;
    bool zoom_show_pending_ = false;
    // What the last close hides, until its fade is over (not saved).
    std::set<std::string> closing_names_;
    boost::shared_ptr<ZoomFromPointContainerRenderable> zoom_renderable_;
    bool opened_ = false;
    bool enabled_ = true;
    bool fader_shown_ = false;
    bool need_fader_ = true;
    std::string frame_;
    bool attached_before_ = false;
    BoundActions cant_open_actions_;
    BoundActions on_open_actions_;
    BoundActions on_close_actions_;
    std::string conditions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> container_props_;
    std::shared_ptr<popcap::PopCapPropertyHolder> conditions_props_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
    // Lives as long as this object (a copy gets its own).
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace orvex::brisvale
