// A named, invisible scene object that waits until its conditions hold or a
// "do_trigger" names it, then runs its action list once and leaves the scene.
#pragma once

#include "orvex/brisvale/BoundActions.h"

#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class TriggerSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    TriggerSceneObject() = default;
    explicit TriggerSceneObject(std::string name) : name_(std::move(name)) {}
    ~TriggerSceneObject() override;

    // u32 version 1, the name, the fired flag (version 0 has none).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Fired or its conditions hold: runs the actions, then leaves the scene.
    void on_update(float seconds) override;
    // Binds "actions" and "conditions" below "root/scenes/" + scene +
    // "/triggers/" + name and subscribes to "custom_action".
    void on_game_attached() override;
    void on_game_detached() override;
    // "do_trigger" whose "name" is exactly this trigger's.
    void on_action(const popcap_game::logic::BaseAction& action);

    const std::string& name() const { return name_; }
    bool is_fired() const { return fired_; }
    const ActionVector& actions() const { return actions_.actions; }
    // The "condition" record tested every update; empty before an attach.
    const popcap_game::NamedPropertiesPtr& condition() const { return condition_; }

private:
    std::string name_;
    bool fired_ = false;
    BoundActions actions_;
    popcap_game::NamedPropertiesPtr condition_;
    std::shared_ptr<popcap::PopCapPropertyHolder> conditions_holder_;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
};

} // namespace orvex::brisvale
