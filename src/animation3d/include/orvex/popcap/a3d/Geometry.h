// Geometry the a3d drawing and hit tests share: quads and texture samples.
#pragma once

#include <m/matrix.h>

#include <sexy/Image.h>

#include <cstdint>
#include <vector>

namespace orvex::popcap::a3d {

// Six vertices of the triangles (0, 1, 2) and (3, 4, 5) over the position
// box (x0, y0)-(x1, y1) (y negated) and the texture box (s0, t0)-(s1, t1);
// z 0, both texture coordinate pairs equal. New entries get w 1 and colour
// 0; entries the list held keep theirs.
void make_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
               std::vector<Sexy::TriVertex>& out);

// The pixel (0xAARRGGBB) of the image at the texture coordinate moved by the
// texture matrix: wrapped or clamped per axis for power-of-two images,
// clamped otherwise; 0 without an image.
std::uint32_t sample_texture(Sexy::Image* image, const math::Matrix4& texture_matrix, float u, float v, bool wrap_u,
                             bool wrap_v);

} // namespace orvex::popcap::a3d
