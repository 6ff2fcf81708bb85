/*
 * Writes and reads two kinds of controller as the base record, a version word and the fields. Both
 * readers take the position, rotation and scale tracks, then the defaults, and compute the range
 * last.
 */
#include "orvex/g/Controllers.h"

namespace orvex::g {

void TransformationController::write(io::OStream& os) const {
    Controller::write(os);
    io::write_value(os, transformation_version);
    write_fields(os);
}

void TransformationController::read(io::IStream& is) {
    Controller::read(is);
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    // A word outside the known versions, such as 5, is already the start of the position track's
    // pointer, so it is given back.
    if (version < 0xFFFFFF00u || version > transformation_version) {
        is.step_back(4);
        version = 0xFFFFFF00u;
    }
    io::read_ptr(is, position_keys_);
    io::read_ptr(is, rotation_keys_);
    io::read_ptr(is, scale_keys_);
    // Only this version has three discrete tracks before the defaults; they are read to get past
    // them.
    if (version == 0xFFFFFF01u) {
        Ptr<DiscreteVectorInterpolator> dropped_position;
        Ptr<DiscreteQuaternionInterpolator> dropped_rotation;
        Ptr<DiscreteVectorInterpolator> dropped_scale;
        io::read_ptr(is, dropped_position);
        io::read_ptr(is, dropped_rotation);
        io::read_ptr(is, dropped_scale);
    }
    read_defaults(is);
    compute_range();
}

void DiscreteTransformationController::write(io::OStream& os) const {
    Controller::write(os);
    io::write_value(os, std::uint32_t{0});
    write_fields(os);
}

void DiscreteTransformationController::read(io::IStream& is) {
    Controller::read(is);
    std::uint32_t version = 0;
    // Read only to advance the stream; no value changes the layout.
    io::read_value(is, version);
    io::read_ptr(is, position_keys_);
    io::read_ptr(is, rotation_keys_);
    io::read_ptr(is, scale_keys_);
    read_defaults(is);
    compute_range();
}

} // namespace orvex::g
