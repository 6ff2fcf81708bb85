/*
 * Draws the darkness that a lantern's ray cuts into, and the pictures that show only under such a
 * ray. Both follow the cursor through a weakly held source and have a plain path for when it is
 * gone. The darkness uses the ray as a mask texture at drawing time, while the ultraviolet picture
 * is composed pixel by pixel during the update into a work image. The darkness and its ray are
 * first padded to sides that are powers of two.
 */
#include "orvex/brisvale/LanternRenderables.h"

#include <m/log.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/utils.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <win/user.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

LogChannel& lantern_log() {
    static LogChannel channel("lantern_pictures", log_warning);
    return channel;
}

const char* const darkness_size_message = "Размер картинки темноты должен быть кратный степени двойки";
const char* const lantern_size_message = "Размер картинки фонаря должен быть кратный степени двойки";

// Gives 300 -> 512, 512 -> 512 and 0 -> 1. A side beyond 2^31 comes back unchanged, which ends the
// loop without overflow.
std::int64_t power_of_two_at_least(std::int64_t side) {
    std::int64_t p = 1;
    while (p < side && p < (std::int64_t(1) << 31)) p <<= 1;
    return p < side ? side : p;
}

math::Point2<int> cursor_of(const CursorSource& source, bool& known) {
    const auto handler = source.lock();
    // known tells a missing source apart from a cursor that really stands at (0, 0).
    known = handler != nullptr;
    return handler ? math::Point2<int>{handler->x(), handler->y()} : math::Point2<int>{0, 0};
}

} // namespace

popcap_game::ImagePtr pad_to_power_of_two(const popcap_game::ImagePtr& image, const char* message) {
    if (!image) return {};
    const int w = image->GetWidth(), h = image->GetHeight();
    const auto w2 = power_of_two_at_least(w), h2 = power_of_two_at_least(h);
    // An image that already fits is returned itself, not copied, so the caller may share it with
    // others.
    if (w2 == w && h2 == h) return image;
    if (popcap::debug_design_mode()) MessageBoxA(nullptr, message, "Error", MB_OK | MB_ICONERROR);
    auto padded = std::make_shared<Sexy::MemoryImage>(int(w2), int(h2));
    // The picture goes to the top left corner, and the clear leaves the added strip on the right
    // and below empty. A 300 by 256 image becomes 512 by 256 with 212 empty columns.
    padded->Clear();
    Sexy::Graphics g(padded.get());
    popcap::draw_image(image, &g, 0, 0);
    return padded;
}

DarknessSceneObjectRenderable::DarknessSceneObjectRenderable(popcap_game::ImagePtr darkness, std::int32_t depth)
    : SceneObjectRenderable(nullptr, nullptr, std::weak_ptr<properties::PropertyHolder>(), depth) {
    set_image(pad_to_power_of_two(darkness, darkness_size_message));
}

void DarknessSceneObjectRenderable::set_ray(popcap_game::ImagePtr ray, float scale) {
    // 0, a negative or no number would lose the ray (and light everything on
    // one drawing path only).
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        ORVEX_LOG(lantern_log()) << "lantern ray scale " << scale << " is no positive number: 1 is used" << std::endl;
        scale = 1.0f;
    }
    ray_scale_ = scale;
    ray_ = pad_to_power_of_two(ray, lantern_size_message);
}

void DarknessSceneObjectRenderable::on_draw(Sexy::Graphics& g) {
    if (!lantern_on_) {
        SceneObjectRenderable::on_draw(g);
        return;
    }
    Sexy::Image* darkness = image().get();
    if (!darkness || !ray_) return;
    bool known = false;
    const math::Point2<int> cursor = cursor_of(cursor_, known);
    if (!known) {
        // No cursor to centre the ray on: the darkness whole.
        SceneObjectRenderable::on_draw(g);
        return;
    }
    const float cx = float(cursor.x), cy = float(cursor.y);
    // The mask and the wrap flags belong to the shared Graphics, so they are kept here and put
    // back after the triangles. Otherwise later drawing would go through the ray as well.
    Sexy::Image* kept_mask = g.GetMaskImage();
    const bool kept_u = g.mWrapU1, kept_v = g.mWrapV1;
    // The ray's coordinates run far outside 0 to 1 over most of a large darkness. With wrapping
    // on, the ray would repeat there.
    g.SetWrap(1, false, false);
    g.SetMaskImage(ray_.get());
    const float rw = float(ray_->GetWidth()) * ray_scale_, rh = float(ray_->GetHeight()) * ray_scale_;
    const float dw = float(darkness->GetWidth()), dh = float(darkness->GetHeight());
    // Maps the darkness onto the ray so that the cursor falls on the ray's middle. With cx 400 and
    // rw 256, tu0 is -272 / 256 = -1.0625, and at x = 400 the coordinate is -1.0625 + 400 / 256 =
    // 0.5. For dw 1024 the right edge gets 4 - 1.0625 = 2.9375.
    const float tu0 = -(cx - rw * 0.5f) / rw, tv0 = -(cy - rh * 0.5f) / rh;
    const float tu1 = dw / rw + tu0, tv1 = dh / rh + tv0;
    // The alpha goes into the top byte over white, so it must lie within 0 to 1. A value of 0.5
    // gives 0x7FFFFFFF.
    const std::uint32_t colour = (std::uint32_t(alpha() * 255.0f) << 24) | 0xFFFFFFu;
    const auto vertex = [&](float x, float y, float u, float v, float u2, float v2) {
        Sexy::TriVertex t;
        t.x = x;
        t.y = y;
        t.u = u;
        t.v = v;
        t.u2 = u2;
        t.v2 = v2;
        t.color = colour;
        return t;
    };
    // Two triangles share the diagonal from (0, 0) to (dw, dh) and cover the darkness from the
    // origin, whatever position() says.
    const Sexy::TriVertex triangles[2][3] = {
        {vertex(0, 0, 0, 0, tu0, tv0), vertex(0, dh, 0, 1, tu0, tv1), vertex(dw, dh, 1, 1, tu1, tv1)},
        {vertex(dw, dh, 1, 1, tu1, tv1), vertex(dw, 0, 1, 0, tu1, tv0), vertex(0, 0, 0, 0, tu0, tv0)}};
    g.DrawTrianglesTex(darkness, triangles, 2);
    g.SetMaskImage(kept_mask);
    g.SetWrap(1, kept_u, kept_v);
}

UltraVioletSceneObjectRenderable::UltraVioletSceneObjectRenderable(popcap_game::ImagePtr image, std::int32_t depth)
    : SceneObjectRenderable(std::move(image), nullptr, std::weak_ptr<properties::PropertyHolder>(), depth) {}

void UltraVioletSceneObjectRenderable::on_update(float seconds) {
    SceneObjectRenderable::on_update(seconds);
    if (!lantern_on_ || !is_visible()) {
        lit_ = false;
        return;
    }
    if (!source_) {
        // The picture given at construction becomes the source, since set_image() below puts the
        // work image in its place. From then on image() is the composed result and source_ the
        // untouched original.
        source_ = image();
        work_.reset();
        if (!source_) return;
    }
    bool known = false;
    const math::Point2<int> c = cursor_of(cursor_, known);
    // Without a cursor the last work image stays; before the first one the
    // whole source would show, so nothing is lit.
    if (!known) {
        lit_ = work_ != nullptr;
        return;
    }
    lit_ = true;
    if (c == last_cursor_) return;
    last_cursor_ = c;
    const int sw = source_->GetWidth(), sh = source_->GetHeight();
    const int rw = ray_ ? ray_->GetWidth() : 0, rh = ray_ ? ray_->GetHeight() : 0;
    if (!work_) {
        work_ = std::make_shared<Sexy::MemoryImage>(sw, sh);
        work_->Clear();
        set_image(work_);
    }
    std::uint32_t* bits = work_->GetBits();
    if (!bits) {
        // A picture too large to copy shows nothing under the ray.
        lit_ = false;
        return;
    }
    bool changed = false;
    // dirty_ holds left, top, right and bottom of the area lit last time, in picture coordinates
    // with the right and bottom excluded. Clearing just that area avoids wiping the whole work
    // image on each cursor move.
    if (dirty_[2] - dirty_[0] >= 1 && dirty_[3] - dirty_[1] >= 1) {
        for (int y = dirty_[1]; y < dirty_[3]; ++y)
            std::fill(bits + std::size_t(y) * sw + dirty_[0], bits + std::size_t(y) * sw + dirty_[2], 0u);
        std::fill(std::begin(dirty_), std::end(dirty_), 0);
        changed = true;
    }
    const math::Point2<int> p = position();
    const int left = c.x - rw / 2, top = c.y - rh / 2;
    // Screen rectangle shared by ray and picture. For a 200 by 100 picture at (100, 50), a 64 by
    // 64 ray and the cursor at (110, 90), the ray starts at (78, 58) and the overlap is x 100 to
    // 142, y 58 to 122. dirty_ becomes 0, 8, 42, 72 and the ray is read from (22, 0).
    const int x0 = std::max(left, p.x), x1 = std::min(left + rw, p.x + sw);
    const int y0 = std::max(top, p.y), y1 = std::min(top + rh, p.y + sh);
    // A missing ray has size 0 and leaves here too, so ray_ is not null at the lock below.
    // BitsChanged() is still needed if the old area was cleared.
    if (x1 - x0 < 1 || y1 - y0 < 1) {
        lit_ = false;
        if (changed) work_->BitsChanged();
        return;
    }
    dirty_[0] = x0 - p.x;
    dirty_[1] = y0 - p.y;
    dirty_[2] = x1 - p.x;
    dirty_[3] = y1 - p.y;
    const Sexy::Rect source_rect(dirty_[0], dirty_[1], x1 - x0, y1 - y0);
    const Sexy::Rect ray_rect(x0 - left, y0 - top, x1 - x0, y1 - y0);
    Sexy::Image::Lock source_lock(source_.get(), source_rect, 1);
    Sexy::Image::Lock ray_lock(ray_.get(), ray_rect, 1);
    if (source_lock.mBits && ray_lock.mBits) {
        for (int row = 0; row < y1 - y0; ++row) {
            // Rows are stepped in bytes by mPitch, which need not equal the width times four. The
            // work image is addressed by its full width sw instead.
            const auto* s = reinterpret_cast<const std::uint32_t*>(
                reinterpret_cast<const char*>(source_lock.mBits) + std::ptrdiff_t(row) * source_lock.mPitch);
            const auto* r = reinterpret_cast<const std::uint32_t*>(
                reinterpret_cast<const char*>(ray_lock.mBits) + std::ptrdiff_t(row) * ray_lock.mPitch);
            std::uint32_t* w = bits + std::size_t(dirty_[1] + row) * sw + dirty_[0];
            for (int x = 0; x < x1 - x0; ++x) {
                // The two alphas are multiplied and rounded: 200 under a ray alpha of 128 gives
                // 100. The colour comes from the source alone.
                const std::uint32_t a =
                    std::uint32_t(std::floor(double(s[x] >> 24) * double(r[x] >> 24) / 255.0 + 0.5));
                w[x] = (a << 24) | (s[x] & 0xFFFFFFu);
            }
        }
    }
    work_->BitsChanged();
}

void UltraVioletSceneObjectRenderable::on_draw(Sexy::Graphics& g) {
    if (lit_) SceneObjectRenderable::on_draw(g);
}

} // namespace orvex::brisvale
