// The hint game object behind the hint button: the charge that refills over
// time, the answer to a hint request (a marker on the object, on the
// container holding it, on its inventory slot, or scripted actions), the
// scenario's hint actions.
#pragma once

#include "orvex/brisvale/HintRenderables.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace orvex::popcap {
class Control;
}

namespace orvex::popcap_game {
class NamedProperties;
}

namespace orvex::brisvale {

class BrisvaleScene;
class ContainerSceneObject;
class InventorySlotGameObject;
class PacketRenderables;
class RenderableSceneObject;

class HintGameObject : public popcap_game::logic::BaseGameObject {
public:
    using ControlPtr = boost::shared_ptr<popcap::Control>;
    // A running mini-game's answer to "want_hint": it shows its own hint and
    // returns the charge to spend.
    using CustomHintHandler = std::function<float(const popcap_game::logic::BaseAction&)>;

    // Reads "charge_time", "direct_hint_price" and "indirect_hint_price" of
    // "root/gui/interface/hint/indicator" and follows their changes.
    HintGameObject();
    // The charge and the hidden flag; its own settings binding.
    HintGameObject(const HintGameObject& other);
    HintGameObject& operator=(const HintGameObject&) = delete;
    ~HintGameObject() override;

    // Version 1: the charge and the indicator's hidden flag; version 0 has
    // the charge only.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_update(float seconds) override;
    void on_added() override {}
    void on_removed() override {}
    void on_game_attached() override;
    void on_game_detached() override;
    // The hint indicator of the interface; none by default.
    virtual ControlPtr create_indicator_control();
    virtual BaseHintRenderablePtr create_inventory_hint(const boost::shared_ptr<InventorySlotGameObject>& entry);
    virtual BaseHintRenderablePtr create_object_hint(const boost::shared_ptr<RenderableSceneObject>& object);

    // From 0 to 1; a hint can be asked for only at exactly 1.
    float charge() const { return charge_; }
    // Adds delta and keeps the charge within 0 .. 1.
    void add_charge(float delta);
    float direct_hint_price() const { return direct_hint_price_; }
    void set_direct_hint_price(float price) { direct_hint_price_ = price; }
    float indirect_hint_price() const { return indirect_hint_price_; }
    float charge_time() const { return charge_time_; }

    // An empty handler clears it.
    void set_custom_hint_handler(CustomHintHandler handler) { custom_hint_handler_ = std::move(handler); }
    const CustomHintHandler& custom_hint_handler() const { return custom_hint_handler_; }

    // Every marker fades out at once; the groups are forgotten.
    void fast_remove_hints();
    // Markers on the named objects (';'-separated), on the containers
    // holding hidden ones or on their inventory slots, shown together.
    void hint_object(const std::string& names, bool infinite);
    // "set_hint" with "root/hints/@item_in_other_scene" on the scene.
    void show_item_in_other_scene(BrisvaleScene& scene);

    bool indicator_hidden() const { return indicator_hidden_; }
    const ControlPtr& indicator() const { return indicator_; }
    const boost::shared_ptr<PacketRenderables>& hint_markers() const { return hint_markers_; }
    const std::map<BaseHintRenderablePtr, boost::shared_ptr<RenderableSceneObject>>& container_hints() const {
        return container_hints_;
    }
    const std::list<std::vector<BaseHintRenderablePtr>>& hint_groups() const { return hint_groups_; }
    const std::list<BaseHintRenderablePtr>& inventory_hints() const { return inventory_hints_; }

protected:
    // A common sound: "hint" once after markers were added, "recharged".
    virtual void play_sound(const std::string& name);

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void on_custom_action(const popcap_game::NamedProperties& action);
    void on_want_hint(const popcap_game::logic::BaseAction& action);
    void request_hint(const boost::shared_ptr<RenderableSceneObject>& requested);
    void hint_visible_object(BrisvaleScene& scene, const boost::shared_ptr<RenderableSceneObject>& target);
    void hint_container(BrisvaleScene& scene, const boost::shared_ptr<RenderableSceneObject>& target,
                        const boost::shared_ptr<ContainerSceneObject>& container);
    void run_inventory_hint_actions(BrisvaleScene& scene, const RenderableSceneObject& target);
    void add_hint(const BaseHintRenderablePtr& marker, std::int32_t layer);
    void add_hint_group(const std::vector<BaseHintRenderablePtr>& group, std::int32_t layer);
    void update_container_hints();
    void update_hint_groups();
    void update_inventory_hints();
    void recreate_indicator();
    void attach_indicator();
    void show_indicator(bool show);
    void remove_all_markers();

    float charge_ = 1.0f;
    CustomHintHandler custom_hint_handler_;
    bool indicator_hidden_ = false;
    ControlPtr indicator_;
    boost::shared_ptr<PacketRenderables> hint_markers_;
    popcap_game::logic::PacketActionRegistratorPtr registrations_;
    std::map<BaseHintRenderablePtr, boost::shared_ptr<RenderableSceneObject>> container_hints_;
    std::list<std::vector<BaseHintRenderablePtr>> hint_groups_;
    std::list<BaseHintRenderablePtr> inventory_hints_;
    float charge_time_ = 0.0f;
    float direct_hint_price_ = 1.0f;
    float indirect_hint_price_ = 0.33f;
    bool hint_sound_pending_ = false;
    popcap::PopCapPropertyHolder settings_;
};

} // namespace orvex::brisvale
