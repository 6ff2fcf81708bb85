// Picture effects and picking over framework images of 0xAARRGGBB pixels:
// contour outlines, grey copies, radial brushes, pixel overlap tests and
// saving as PNG.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap_game/Renderables.h>
#include <sexy/Color.h>
#include <sexy/Rect.h>

#include <functional>

#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap_game {

using ImagePoint = math::Point2<int>;

enum ContourType { contour_inside = 0, contour_outside = 1, contour_both = 2 };

// Saves the whole image as PNG, creating missing folders; false when nothing was written.
bool save_image_as_png(const std::string& path, Sexy::Image& image);

// Each pixel moved towards its grey level by amount (1 = fully grey).
std::shared_ptr<Sexy::MemoryImage> make_grayscale_image(Sexy::Image& image, float amount);

// 2r x 2r pixels of the colour whose alpha falls off from the centre (r, r)
// to nothing at distance r; an empty image for r <= 0.
std::shared_ptr<Sexy::MemoryImage> make_radial_brush(const Sexy::Color& colour, int radius);

// An outline of the picture's opaque pixels (alpha >= threshold), drawn with
// a radial brush of the given width. Outside and both outlines are larger by
// the width on every side; their offset is then set to (-width, -width).
// Widths above max_outline_width are cut to it (with a warning).
constexpr int max_outline_width = 100;
std::shared_ptr<Sexy::MemoryImage> make_image_outline(Sexy::Image& image, const Sexy::Color& colour,
                                                      int contour_type, std::uint8_t threshold,
                                                      int width, bool colorize,
                                                      ImagePoint* offset);

// True when both pictures are opaque at one sampled point (every step-th
// pixel of their overlap; a step of 0 counts as 1).
bool images_intersect(Sexy::Image& a, ImagePoint pa, Sexy::Image& b, ImagePoint pb,
                      std::uint8_t threshold, int step);

// True when A's rectangle holds B's (clipped to the screen when asked) and,
// sampled every 8 pixels, A is opaque wherever B is.
bool image_covers(Sexy::Image& a, ImagePoint pa, Sexy::Image& b, ImagePoint pb,
                  std::uint8_t threshold, bool clip_to_screen);

// True when the picture, where opaque, meets the playing animation: the
// overlap with the animation's bounding box is sampled every 8 pixels.
bool image_hits_animation(Sexy::Image& image, ImagePoint position, const popcap::a3d::AnimationRender& animation,
                          std::uint8_t threshold);

// The sort order of render layers: a's depth below b's.
bool renderable_depth_less(const BaseRenderablePtr& a, const BaseRenderablePtr& b);

} // namespace orvex::popcap_game
