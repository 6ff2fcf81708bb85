#include "orvex/popcap/a3d/Model.h"

#include "Support.h"

namespace orvex::popcap::a3d {

LogChannel& a3d_warning_channel() {
    static LogChannel channel("a3d", log_warning);
    return channel;
}

int colour_channel(float v) { return saturated_int(v * 255.0f + 0.5f); }

void Material::set_time(float time) {
    ControlledObj::set_time(time);
    diffuse_map.set_time(time);
    second_map.set_time(time);
}

void Material::set_diffuse_color(RgbaF colour) {
    diffuse = Sexy::Color(colour_channel(colour.r), colour_channel(colour.g), colour_channel(colour.b), 255);
}

void Fog::set_color(RgbaF colour) {
    color = Sexy::Color(colour_channel(colour.r), colour_channel(colour.g), colour_channel(colour.b), 255);
}

void Camera::set_fov(float value) {
    fov = value;
    fov_scaled = value * 0.67f;
}

void Camera::write(io::OStream& os) const {
    io::write_value(os, std::uint8_t{1});
    ControlledObj::write(os);
    transformation.write(os);
    io::write_value(os, viewport);
    io::write_value(os, fov);
    io::write_value(os, fov_scaled);
    io::write_value(os, near);
    io::write_value(os, far);
    io::write_bool(os, orthographic);
}

void Camera::read(io::IStream& is) {
    std::uint8_t version = 0;
    if (!io::read_value(is, version))
        return;
    ControlledObj::read(is);
    transformation.read(is);
    io::read_value(is, viewport);
    io::read_value(is, fov);
    io::read_value(is, fov_scaled);
    io::read_value(is, near);
    io::read_value(is, far);
    orthographic = false;
    if (version >= 1)
        io::read_bool(is, orthographic);
}

void Camera::set_time(float time) {
    ControlledObj::set_time(time);
    math::Matrix4 local;
    transformation.evaluate(local, transformation.local_time(time));
    const math::Matrix4 m = transformation.initial() * local;
    const math::Vector3 eye = math::transform_point({0, 0, 0}, m);
    const math::Vector3 at = math::transform_point({0, -1, 0}, m);
    const math::Vector3 up = math::transform_point({0, 0, 1}, m) - eye;
    view = math::look_at_matrix(eye, at, up);
    const float width = viewport.right - viewport.left;
    const float height = viewport.bottom - viewport.top;
    projection = orthographic ? math::orthographic_matrix(near, far, width, height)
                              : math::perspective_fov_matrix(near, far, fov, width / height);
    view_projection_viewport =
        view * projection * math::viewport_matrix(viewport.left, viewport.top, width, height, 0.0f, 1.0f);
}

} // namespace orvex::popcap::a3d
