// The per-scene blinking of objects: "enable_blink" switches the blink
// settings of named objects on or off, and the conditions ask which objects
// blink.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <string>

namespace orvex::brisvale {

class BlinksSceneObject : public BVSceneObject {
public:
    // u32 version 1, then the base record; the version read is not checked.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_game_attached() override;
    void on_game_detached() override;
    // "enable_blink" with "object_name" (a list) and "enable": "true" on,
    // anything else off; ignored unless both are present.
    void on_action(const popcap_game::logic::BaseAction& action);

    // The scene draws a visible object of that name with blink settings.
    static bool is_object_blinking(const popcap_game::logic::BaseScene& scene, const std::string& name);

private:
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
