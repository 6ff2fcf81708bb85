#include "orvex/popcap/a3d/Geometry.h"

#include <cmath>

namespace orvex::popcap::a3d {

void make_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
               std::vector<Sexy::TriVertex>& out) {
    if (out.size() < 6)
        out.resize(6);
    auto set = [&](Sexy::TriVertex& v, float x, float y, float s, float t) {
        v.x = x;
        v.y = -y;
        v.z = 0.0f;
        v.u = v.u2 = s;
        v.v = v.v2 = t;
    };
    set(out[0], x0, y0, s0, t0);
    set(out[1], x1, y0, s1, t0);
    set(out[2], x0, y1, s0, t1);
    set(out[3], x1, y1, s1, t1);
    set(out[4], x0, y1, s0, t1);
    set(out[5], x1, y0, s1, t0);
}

std::uint32_t sample_texture(Sexy::Image* image, const math::Matrix4& texture_matrix, float u, float v, bool wrap_u,
                             bool wrap_v) {
    if (!image || image->mWidth <= 0 || image->mHeight <= 0)
        return 0;
    const math::Vector4 t = math::transform({u, v, 1.0f, 1.0f}, texture_matrix);
    float su = std::isfinite(t.x) ? t.x : 0.0f;
    float sv = std::isfinite(t.y) ? t.y : 0.0f;
    const bool power_of_two = math::is_power_of_two(static_cast<std::uint32_t>(image->mWidth)) &&
                              math::is_power_of_two(static_cast<std::uint32_t>(image->mHeight));
    su = power_of_two && wrap_u ? math::wrap01(su) : math::clamp01(su);
    sv = power_of_two && wrap_v ? math::wrap01(sv) : math::clamp01(sv);
    const int x = static_cast<int>(static_cast<float>(image->mWidth - 1) * su + 0.5f);
    const int y = static_cast<int>(static_cast<float>(image->mHeight - 1) * sv + 0.5f);
    return image->do_get_pixel(x, y).ToInt();
}

} // namespace orvex::popcap::a3d
