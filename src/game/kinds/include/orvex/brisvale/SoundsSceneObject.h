// The scene's ambient sounds: it owns the scene's ambient manager until the
// game takes it to fade it out when the scene is left.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

namespace orvex::brisvale {

class AmbientSoundsManager;

class SoundsSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    SoundsSceneObject();
    ~SoundsSceneObject() override;

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_update(float seconds) override;

    const boost::shared_ptr<AmbientSoundsManager>& ambients() const { return ambients_; }
    // Gives the manager up: afterwards this object neither plays nor updates it.
    boost::shared_ptr<AmbientSoundsManager> take_ambients();

private:
    boost::shared_ptr<AmbientSoundsManager> ambients_;
};

} // namespace orvex::brisvale
