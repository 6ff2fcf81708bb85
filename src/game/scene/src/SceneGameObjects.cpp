#include "orvex/brisvale/SceneGameObjects.h"

#include <m/stream.h>

namespace orvex::brisvale {

void ZoomedContentFactory::write(io::OStream& os) const { io::write_version(os, 0); }
void ZoomedContentFactory::read(io::IStream& is) { io::read_version(is, 0, "ZoomedContentFactory"); }
void SceneExitsShineGameObject::write(io::OStream& os) const { io::write_version(os, 0); }
void SceneExitsShineGameObject::read(io::IStream& is) { io::read_version(is, 0, "SceneExitsShineGameObject"); }

} // namespace orvex::brisvale
