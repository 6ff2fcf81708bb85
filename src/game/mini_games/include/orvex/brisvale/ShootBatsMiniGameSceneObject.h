// Shoot the bats: while in the scene this input handler takes the scene's
// own out, so a press reaches only the listed bats. The topmost bat hit is
// shot: its frame flies into its slot of the by-name task panel, its click
// actions run and it hides; the flight's end takes it. Once no bat is left
// and every take is done the object leaves and the scene's handler returns.
#pragma once

#include "orvex/brisvale/HintRenderables.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class Animation3dSceneObjectRenderable;
class BrisvaleSceneInputHandler;
class ItemByNameSceneObject;
class PacketRenderables;

// A hint marker that follows the centre of its bat's animation box.
class BatsHintRenderable : public RenderableSceneObjectHintRenderable {
public:
    // Removes itself at once when the target is gone or not animated.
    explicit BatsHintRenderable(boost::weak_ptr<RenderableSceneObject> target);
    ~BatsHintRenderable() override;

    void on_update(float seconds) override;
    const boost::shared_ptr<Animation3dSceneObjectRenderable>& animation() const { return animation_; }

private:
    void follow();

    boost::shared_ptr<Animation3dSceneObjectRenderable> animation_;
};

class ShootBatsMiniGameSceneObject : public popcap_game::logic::BaseInputHandler {
public:
    using BatPtr = boost::shared_ptr<ItemByNameSceneObject>;

    ShootBatsMiniGameSceneObject();
    explicit ShootBatsMiniGameSceneObject(std::string name);
    ~ShootBatsMiniGameSceneObject() override;

    // u32 version 0, name, the scene's handler (a shared reference), the
    // bats left, and the pending takes (bat reference and a flag byte).
    void write(io::OStream& os) const override;
    // Every pending take read is taken at the next update, without a flight.
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Takes the scene's input handler out and shows the bats.
    void on_added() override;
    // Puts the scene's input handler back.
    void on_removed() override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_select_press(bool handled) override;

    // The custom hint: a marker on the action's object; the direct price.
    float show_hint(const popcap_game::logic::BaseAction& action);
    // "take_object" of the bat, instantly.
    void take_bat(const BatPtr& bat);
    void on_flight_end(const BatPtr& bat);

    const std::string& name() const { return name_; }
    const std::set<std::string>& bats() const { return bats_; }
    const std::map<BatPtr, bool>& pending() const { return pending_; }
    const boost::shared_ptr<BrisvaleSceneInputHandler>& scene_input_handler() const { return scene_input_handler_; }
    const std::shared_ptr<PacketRenderables>& packets() const { return packets_; }

private:
    bool shoot(const boost::shared_ptr<RenderableSceneObject>& object);

    std::string name_;
    std::map<BatPtr, bool> pending_;
    boost::shared_ptr<BrisvaleSceneInputHandler> scene_input_handler_;
    std::set<std::string> bats_;
    std::shared_ptr<popcap::PopCapPropertyHolder> bats_holder_;
    std::shared_ptr<PacketRenderables> packets_;
    // Read from a save: the bats left stand, the level's list is not read again.
    bool restored_ = false;
};

} // namespace orvex::brisvale
