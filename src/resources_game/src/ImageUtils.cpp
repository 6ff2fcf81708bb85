/*
 * Makes new pictures from the pixels of others (greyscale copies, soft round brushes, outlines)
 * and compares pictures placed on the screen by their alpha. Source pixels are read through
 * PixelReader, which hides whether they come from memory, a texture or a larger parent picture.
 * The makers write into the bits of a fresh MemoryImage, while the tests first intersect the
 * screen rectangles and then sample points inside the overlap. The outline maker stamps the radial
 * brush on each edge pixel it has found.
 */
#include "orvex/popcap_game/ImageUtils.h"

#include <d3d/framework/ImageFiles.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <m/log.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvex::popcap_game {

namespace {

LogChannel& images_channel() {
    static LogChannel channel("images", log_warning);
    return channel;
}

// Reads a picture's pixels through a lock of its bits when they are in
// memory, pixel by pixel through the picture otherwise (its textures). A
// purged picture's packed pixels are unpacked by the read lock for the
// reading alone, one unpacking instead of a texture read per pixel: it stays
// purged. A view reads the picture it is cut from at its offset.
class PixelReader {
public:
    // The reader keeps a plain pointer to the picture at the end of the parent chain, so the
    // picture must outlive it. An empty picture leaves that pointer null, which is harmless
    // because at() then finds every coordinate out of range.
    explicit PixelReader(Sexy::Image& image) : width_(image.GetWidth()), height_(image.GetHeight()) {
        if (width_ <= 0 || height_ <= 0) return;
        root_ = &image;
        // Offsets add up along the chain: a view at (10, 5) inside a view at (100, 20) of the root
        // reads the root from (110, 25).
        for (; root_->mParent; root_ = root_->mParent.get()) {
            x0_ += root_->mOffsetX;
            y0_ += root_->mOffsetY;
        }
        root_width_ = root_->GetWidth();
        root_height_ = root_->GetHeight();
        auto* memory = dynamic_cast<Sexy::MemoryImage*>(root_);
        const bool had_bits = memory && memory->HasBits();
        // Packed pixels count only when no unpacked bits exist.
        const bool packed = memory && !had_bits && memory->mPackedBits;
        // A render target's pixels are on the device: one read-back, not one per pixel.
        const bool locked = !memory || had_bits || packed || root_->own_texture();
        // A memory picture with no bits, no packed bits and no texture of its own is not locked;
        // bits_ stays null and at() asks the picture for each pixel.
        if (locked && root_width_ > 0 && root_height_ > 0) {
            lock_ = std::make_unique<Sexy::Image::Lock>(root_, Sexy::Rect(0, 0, root_width_, root_height_), 1);
            bits_ = lock_->mBits;
            // The lock gives its pitch in bytes and a pixel takes 4, so a pitch of 1024 bytes is a
            // step of 256 pixels per row.
            pitch_ = static_cast<std::size_t>(lock_->mPitch / 4);
        }
    }
    PixelReader(const PixelReader&) = delete;
    PixelReader& operator=(const PixelReader&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    std::uint32_t at(int x, int y) const {
        // This test uses the view's own size, so a view never returns neighbouring pixels of its
        // parent. Outside points read as fully transparent, which lets callers probe beyond the
        // border.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        const int rx = x + x0_, ry = y + y0_;
        // A view may reach past the edge of its root; those points are transparent too.
        if (rx < 0 || ry < 0 || rx >= root_width_ || ry >= root_height_) return 0;
        if (bits_) return bits_[static_cast<std::size_t>(ry) * pitch_ + static_cast<std::size_t>(rx)];
        return root_->do_get_pixel(rx, ry).ToInt();
    }
    std::uint32_t alpha(int x, int y) const { return at(x, y) >> 24; }

private:
    int width_;
    int height_;
    Sexy::Image* root_ = nullptr;
    int x0_ = 0;
    int y0_ = 0;
    int root_width_ = 0;
    int root_height_ = 0;
    std::unique_ptr<Sexy::Image::Lock> lock_;
    // Points into the memory held by lock_, so it is valid only as long as the lock lives.
    const std::uint32_t* bits_ = nullptr;
    std::size_t pitch_ = 0;
};

Sexy::Rect rect_of(const Sexy::Image& image, ImagePoint p) {
    return Sexy::Rect(p.x, p.y, image.GetWidth(), image.GetHeight());
}

int clamp_channel(long value) { return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value); }

std::uint32_t rgb_of(const Sexy::Color& colour) {
    return (static_cast<std::uint32_t>(clamp_channel(colour.mRed)) << 16) |
           (static_cast<std::uint32_t>(clamp_channel(colour.mGreen)) << 8) |
           static_cast<std::uint32_t>(clamp_channel(colour.mBlue));
}

std::shared_ptr<Sexy::MemoryImage> new_image(int width, int height) {
    auto image = std::make_shared<Sexy::MemoryImage>();
    image->Create(width > 0 ? width : 0, height > 0 ? height : 0);
    return image;
}

// Falls back to 1024 x 768 while no application object exists.
void screen_size(int& width, int& height) {
    width = 1024;
    height = 768;
    if (Sexy::gSexyAppBase) {
        width = Sexy::gSexyAppBase->mWidth;
        height = Sexy::gSexyAppBase->mHeight;
    }
}

} // namespace

bool save_image_as_png(const std::string& path, Sexy::Image& image) {
    return ImageLib::write_image_png(image, path);
}

// Returns a new picture and keeps the alpha of each pixel. An amount of 0 leaves the colours as
// they are, 1 gives full grey, and values between blend the two.
std::shared_ptr<Sexy::MemoryImage> make_grayscale_image(Sexy::Image& image, float amount) {
    const PixelReader in(image);
    auto out = new_image(in.width(), in.height());
    std::uint32_t* bits = out->GetBits();
    if (!bits) return out; // empty, or too large to make
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const std::uint32_t p = in.at(x, y);
            const int a = static_cast<int>(p >> 24), r = (p >> 16) & 0xFF, g0 = (p >> 8) & 0xFF,
                      b = p & 0xFF;
            // The grey is the plain mean of the three channels, rounded: (10, 20, 31) gives 61 / 3
            // = 20.33, so 20.
            const int grey = static_cast<int>((r + g0 + b) / 3.0f + 0.5f);
            int c[3] = {r, g0, b};
            if (amount == 1.0f) {
                c[0] = c[1] = c[2] = grey;
            } else {
                // Each channel moves towards the grey by the given share: channel 200 with grey
                // 100 and amount 0.5 becomes 200 - 50 = 150. The clamp matters for amounts outside
                // 0 to 1, which overshoot.
                for (int& channel : c)
                    channel = clamp_channel(channel + std::lround(static_cast<float>(grey - channel) * amount));
            }
            bits[static_cast<std::size_t>(y) * in.width() + x] =
                (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(c[0]) << 16) |
                (static_cast<std::uint32_t>(c[1]) << 8) | static_cast<std::uint32_t>(c[2]);
        }
    // The pixels were written directly into the buffer, so the picture has to be told that they
    // changed.
    out->BitsChanged();
    return out;
}

// Alpha falls linearly from 255 at the centre to 0 at the radius. The centre is the pixel (radius,
// radius), so row 0 and column 0 lie a full radius away and are left as created.
std::shared_ptr<Sexy::MemoryImage> make_radial_brush(const Sexy::Color& colour, int radius) {
    if (radius <= 0) return new_image(0, 0);
    auto brush = new_image(2 * radius, 2 * radius);
    std::uint32_t* bits = brush->GetBits();
    const std::uint32_t rgb = rgb_of(colour);
    for (int y = 0; y < 2 * radius; ++y)
        for (int x = 0; x < 2 * radius; ++x) {
            const float d = std::hypot(static_cast<float>(x - radius), static_cast<float>(y - radius));
            // With radius 4, a pixel 2 away from the centre gets f = 0.5 and alpha 128.
            const float f = 1.0f - d / static_cast<float>(radius);
            if (f > 0.0f && f <= 1.0f)
                bits[static_cast<std::size_t>(y) * 2 * radius + x] =
                    (static_cast<std::uint32_t>(f * 255.0f + 0.5f) << 24) | rgb;
        }
    brush->BitsChanged();
    return brush;
}

// Edge pixels of the opaque area are collected first, then a brush of the outline's width is
// stamped on each. The contour type decides on which side of the edge the stamps may draw: inside,
// outside, or both for other values.
std::shared_ptr<Sexy::MemoryImage> make_image_outline(Sexy::Image& image, const Sexy::Color& colour,
                                                      int contour_type, std::uint8_t threshold,
                                                      int width, bool colorize,
                                                      ImagePoint* offset) {
    const PixelReader in(image);
    if (width > max_outline_width)
        ORVEX_LOG(images_channel()) << "outline width " << width << " cut to " << max_outline_width;
    const int w = std::clamp(width, 0, max_outline_width);
    // An inside contour stays within the picture and needs no border. Otherwise the result grows
    // by w on each side: a 10 x 10 picture with width 3 gives 16 x 16.
    const int margin = contour_type == contour_inside ? 0 : w;
    const int out_w = in.width() + 2 * margin, out_h = in.height() + 2 * margin;
    auto out = new_image(out_w, out_h);
    // The offset tells where to draw the larger result relative to the source, (-3, -3) for width
    // 3. An inside contour leaves the caller's value untouched.
    if (contour_type != contour_inside && offset) *offset = ImagePoint(-w, -w);
    std::uint32_t* result = out->GetBits();
    if (w == 0 || in.width() <= 0 || in.height() <= 0 || !result) return out;
    // With threshold 0 every alpha counts as opaque, so there is no edge to trace and the whole
    // result is filled.
    if (threshold == 0) {
        out->Fill(colour.ToInt());
        return out;
    }
    const std::uint32_t rgb = rgb_of(colour);
    auto opaque = [&](int x, int y) { return in.alpha(x, y) >= threshold; };
    auto put = [&](int x, int y, std::uint32_t argb) {
        if (x >= 0 && y >= 0 && x < out_w && y < out_h)
            result[static_cast<std::size_t>(y) * out_w + x] = argb;
    };

    // One flag per source pixel, so a pixel found by both the row and the column scan is stamped
    // once.
    std::vector<char> edge(static_cast<std::size_t>(in.width()) * in.height(), 0);
    auto mark = [&](int x, int y) { edge[static_cast<std::size_t>(y) * in.width() + x] = 1; };
    // One scan line: the first and last opaque pixel of every opaque run.
    auto scan = [&](int count, auto point, bool paint) {
        bool inside = false;
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = point(i);
            const bool o = opaque(x, y);
            if (!inside) {
                if (o) {
                    mark(x, y);
                    // A run that starts on the last pixel of the line is already complete, so it
                    // is not left open.
                    inside = i != count - 1;
                }
            } else if (!o) {
                // The run ended one step earlier, so the previous pixel is its last. Opaque pixels
                // 2 to 5 mark 2 on entry and 5 when pixel 6 is reached.
                const auto [px, py] = point(i - 1);
                mark(px, py);
                inside = false;
            } else if (i == count - 1) {
                mark(x, y);
                inside = false;
            }
            // Faint pixels below the threshold are recoloured but keep their own alpha, so soft
            // borders take the outline's colour.
            if (paint) {
                const std::uint32_t a = in.alpha(x, y);
                if (a > 0 && a < threshold) put(x + margin, y + margin, (a << 24) | rgb);
            }
        }
    };
    // Rows find left and right edges, columns find top and bottom ones. Only the row pass
    // recolours, since it already visits each pixel.
    for (int y = 0; y < in.height(); ++y)
        scan(in.width(), [y](int i) { return std::pair<int, int>(i, y); }, colorize);
    for (int x = 0; x < in.width(); ++x)
        scan(in.height(), [x](int i) { return std::pair<int, int>(x, i); }, false);

    const auto brush = make_radial_brush(colour, w);
    const std::uint32_t* brush_bits = brush->GetBits();
    const int bw = brush->GetWidth(), bh = brush->GetHeight();
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            if (!edge[static_cast<std::size_t>(y) * in.width() + x]) continue;
            for (int j = 0; j < bh; ++j)
                for (int i = 0; i < bw; ++i) {
                    // The brush's centre pixel, at (bw / 2, bh / 2), lands exactly on the edge
                    // pixel.
                    const int px = x - bw / 2 + i, py = y - bh / 2 + j;
                    // A negative coordinate turns into a huge unsigned value, so one comparison
                    // per axis rejects both sides.
                    const bool inside_picture = static_cast<unsigned>(px) < static_cast<unsigned>(in.width()) &&
                                                static_cast<unsigned>(py) < static_cast<unsigned>(in.height());
                    bool apply = true;
                    if (contour_type == contour_inside) apply = inside_picture && opaque(px, py);
                    else if (contour_type == contour_outside) apply = !inside_picture || !opaque(px, py);
                    if (!apply) continue;
                    const int ox = px + margin, oy = py + margin;
                    if (ox < 0 || oy < 0 || ox >= out_w || oy >= out_h) continue;
                    const std::uint32_t b = brush_bits[static_cast<std::size_t>(j) * bw + i];
                    std::uint32_t& target = result[static_cast<std::size_t>(oy) * out_w + ox];
                    // The stronger alpha wins instead of adding up: a stamp of 64 over 128 leaves
                    // 128. Neighbouring stamps therefore merge evenly, whatever order they come
                    // in.
                    if ((b >> 24) > (target >> 24)) target = b;
                }
        }
    out->BitsChanged();
    return out;
}

// Both positions are in screen coordinates. A larger step is faster but can miss small overlaps:
// step 4 looks only at offsets 0, 4, 8 and so on.
bool images_intersect(Sexy::Image& a, ImagePoint pa, Sexy::Image& b, ImagePoint pb,
                      std::uint8_t threshold, int step) {
    const Sexy::Rect r = rect_of(a, pa).Intersection(rect_of(b, pb));
    if (r.mWidth <= 0 || r.mHeight <= 0) return false;
    // A step of 0 or less would keep the loops from advancing.
    if (step <= 0) step = 1;
    const PixelReader ra(a), rb(b);
    for (int y = 0; y < r.mHeight; y += step)
        for (int x = 0; x < r.mWidth; x += step) {
            const int sx = r.mX + x, sy = r.mY + y;
            // Screen points are turned back into each picture's own pixels: with a at x = 100,
            // screen column 110 is its column 10.
            if (ra.alpha(sx - pa.x, sy - pa.y) >= threshold && rb.alpha(sx - pb.x, sy - pb.y) >= threshold)
                return true;
        }
    return false;
}

// Asks whether a hides b: the rectangle of b must lie within that of a, and wherever a sampled
// point of b is opaque, a must be opaque too. With clip_to_screen only the visible part of b has
// to be covered.
bool image_covers(Sexy::Image& a, ImagePoint pa, Sexy::Image& b, ImagePoint pb,
                  std::uint8_t threshold, bool clip_to_screen) {
    Sexy::Rect r = rect_of(a, pa).Intersection(rect_of(b, pb));
    Sexy::Rect rb_rect = rect_of(b, pb);
    if (!clip_to_screen) {
        if (r != rb_rect) return false;
    } else {
        int sw = 0, sh = 0;
        screen_size(sw, sh);
        const Sexy::Rect screen(0, 0, sw, sh);
        r = r.Intersection(screen);
        rb_rect = rb_rect.Intersection(screen);
        if (r != rb_rect) return false;
        // Nothing of b is left on the screen, so there is nothing that a would have to hide.
        if (r.mWidth <= 0 || r.mHeight <= 0) return true;
    }
    const PixelReader ra(a), rb(b);
    for (int y = 0; y < r.mHeight; y += 8)
        for (int x = 0; x < r.mWidth; x += 8) {
            const int sx = r.mX + x, sy = r.mY + y;
            // With threshold 128, a point where b has alpha 200 and a has 100 fails, while a point
            // where b has 50 passes whatever a holds.
            if (rb.alpha(sx - pb.x, sy - pb.y) >= threshold && ra.alpha(sx - pa.x, sy - pa.y) < threshold)
                return false;
        }
    return true;
}

namespace {

// Calls visit(x, y) for the screen points of the area that the picture
// covers with alpha >= threshold, every 8 pixels, until one returns true.
bool any_opaque_point(Sexy::Image& image, ImagePoint position, const Sexy::Rect& area,
                      std::uint8_t threshold, const std::function<bool(int, int)>& visit) {
    const PixelReader pixels(image);
    for (int y = 0; y < area.mHeight; y += 8)
        for (int x = 0; x < area.mWidth; x += 8) {
            const int sx = area.mX + x, sy = area.mY + y;
            // The alpha is tested first, so visit runs only for points the picture really covers.
            if (pixels.alpha(sx - position.x, sy - position.y) >= threshold && visit(sx, sy)) return true;
        }
    return false;
}

} // namespace

// The cheap refusals come first: no animation, or no overlap with its box. The threshold applies
// to the picture alone; the animation's own hit_test decides for its side.
bool image_hits_animation(Sexy::Image& image, ImagePoint position, const popcap::a3d::AnimationRender& animation,
                          std::uint8_t threshold) {
    if (!animation.has_animation()) return false;
    const Sexy::Rect area = rect_of(image, position).Intersection(animation.out_box());
    if (area.mWidth <= 0 || area.mHeight <= 0) return false;
    return any_opaque_point(image, position, area, threshold, [&](int x, int y) {
        return animation.hit_test(static_cast<float>(x), static_cast<float>(y)) != nullptr;
    });
}

// The comparison is strict, as the standard sorting routines need; equal depths count as neither
// less. Both pointers must be set.
bool renderable_depth_less(const BaseRenderablePtr& a, const BaseRenderablePtr& b) {
    return a->depth() < b->depth();
}

} // namespace orvex::popcap_game
