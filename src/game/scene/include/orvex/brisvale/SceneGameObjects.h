// Game objects of the scene subsystem that the game core creates: the
// factory of zoomed close-up contents and the exit shine.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

namespace orvex::brisvale {

class ZoomedContentFactory : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

class SceneExitsShineGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

} // namespace orvex::brisvale
