// The per-scene random blinking of objects.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

namespace orvex::brisvale {

class BlinksSceneObject : public BVSceneObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

} // namespace orvex::brisvale
