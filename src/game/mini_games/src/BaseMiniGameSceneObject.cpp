#include "orvex/brisvale/BaseMiniGameSceneObject.h"

#include <m/stream.h>

namespace orvex::brisvale {

void BaseMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BVSceneObject::write(os);
    os.write_string(name_);
    io::write_bool(os, leave_);
    io::write_bool(os, complete_);
    io::write_bool(os, ready_);
    io::write_value(os, time_to_skip_);
    os.write_string(attached_type_);
    os.write_string(attached_name_);
}

void BaseMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "BaseMiniGameSceneObject");
    BVSceneObject::read(is);
    is.read_string(name_);
    io::read_bool(is, leave_);
    io::read_bool(is, complete_);
    io::read_bool(is, ready_);
    io::read_value(is, time_to_skip_);
    is.read_string(attached_type_);
    is.read_string(attached_name_);
}

void BaseMiniGameSceneObject::on_update(float seconds) {
    BVSceneObject::on_update(seconds);
    if (complete_) leave_ = true;
}

void BaseMiniGameSceneObject::set_attached(std::string type, std::string name) {
    attached_type_ = std::move(type);
    attached_name_ = std::move(name);
}

} // namespace orvex::brisvale
