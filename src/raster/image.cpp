/*
 * Keeps an image's size, format, clip and colour key, and routes drawing operations to the right
 * code. Image::apply settles the rectangle, clips it and calls the operation's slot for the pixel
 * kind; blit prepares source and target for it, and fill and copy_from borrow an operation from
 * the context for one call. ImageRow supplies the memory: reset calls its release and allocate,
 * and pixel access goes through lock.
 */
#include "m/g/raster/image.h"

#include "m/exception.h"
#include "m/g/raster/op.h"

#include <climits>
#include <cstring>

namespace orvex::g {

namespace {

// Raises left and top to the clip, lowers right and bottom to it, and
// collapses an empty result onto its left (top) edge.
math::Rect2 clip_to(const math::Rect2& r, const math::Rect2& clip) {
    // With a clip of {0, 0, 8, 8}, {-5, 0, 10, 10} becomes {0, 0, 8, 8}, while {20, 0, 30, 8} lies
    // outside and becomes {20, 0, 20, 8}, of width 0.
    math::Rect2 c = r;
    if (c.left < clip.left) c.left = clip.left;
    if (c.top < clip.top) c.top = clip.top;
    if (c.right > clip.right) c.right = clip.right;
    if (c.bottom > clip.bottom) c.bottom = clip.bottom;
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Restores a pointer field when the scope ends, so no op keeps pointing at
// a local rectangle.
template <class T>
struct Restore {
    // A reference to the operation's own pointer, so the operation must outlive this object.
    T*& field;
    T* saved;
    explicit Restore(T*& f) : field(f), saved(f) {}
    ~Restore() { field = saved; }
};

}  // namespace

Image::Lock::~Lock() {
    if (bits && image)
        image->unlock(*this);
}

// key is a value in the image's own format, so the format must be set first; key_rgbx_ holds the
// same colour converted.
void Image::set_color_key(std::uint32_t key) {
    has_key_ = 1;
    key_ = key;
    key_rgbx_ = format_.convert(key, kind_rgbx8888);
}

void Image::clear_color_key() { has_key_ = 0; }

void Image::set_color_key_rgba(std::uint32_t colour) {
    const std::uint32_t native = format_.palette()
                                     ? std::uint32_t(format_.palette()->nearest_index(&colour))
                                     : format_.encode(&colour);
    set_color_key(native);
    // Must come after set_color_key, which fills key_rgbx_ from the native value; this puts back
    // the exact colour asked for.
    key_rgbx_ = colour;
}

// Returns the raw pixel value, not a converted colour. A result of 0 can also mean a position
// outside the image, an unsupported kind or a failed lock.
std::uint32_t Image::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const int kind = format_.kind();
    if (kind < kind_rgb888 || kind > kind_index8)
        return 0;
    const math::Rect2 r{x, y, x + 1, y + 1};
    Lock lk(*this, lock_read_only);
    lock(lk, &r, lock_read_only);
    if (!lk.bits)
        return 0;
    const std::uint8_t* p = lk.bits;
    switch (kind) {
    case kind_rgb888:
    // Reading an rgbx8888 pixel as Rgb888 leaves out its X byte.
    case kind_rgbx8888: return load_pel<Rgb888>(p);
    case kind_rgba8888: return load_pel<Rgba8888>(p);
    case kind_index8: return p[0];
    default: return load_pel<Rgb565>(p);
    }
}

math::Rect2 Image::rect() const { return {0, 0, width_, height_}; }

// Finds the smallest rectangle around the content, with right and bottom exclusive. An unsupported
// kind leaves out unchanged; an image without content gives all zeros.
void Image::content_bounds(math::Rect2& out) {
    const int kind = format_.kind();
    if (kind < kind_rgb888 || kind > kind_opaque2x8)
        return;
    Lock lk(*this, lock_read_only);
    lock(lk, nullptr, lock_read_only);
    out = {0, 0, 0, 0};
    if (!lk.bits || width_ <= 0 || height_ <= 0)
        return;
    std::uint32_t mask;
    switch (kind) {
    case kind_rgb888:
    case kind_rgbx8888: mask = 0x00FFFFFFu; break;
    case kind_rgbx5551: mask = 0x7FFFu; break;
    case kind_rgbx4444: mask = 0x0FFFu; break;
    case kind_index8: mask = 0xFFu; break;
    case kind_opaque32:
    case kind_rgba8888: mask = 0xFFFFFFFFu; break;
    default: mask = 0xFFFFu; break;
    }
    const int size = pel_size(kind);
    const std::uint32_t key = key_ & mask;
    // The limits start inverted so that the first content pixel sets all four, and max_x stays -1
    // if there is none.
    int min_x = width_, min_y = height_, max_x = -1, max_y = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = lk.bits + std::ptrdiff_t(y) * lk.pitch;
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, row + std::ptrdiff_t(x) * size, size);
            // For rgba8888 content means non-zero alpha and the key plays no part; other kinds
            // compare with the key under the mask, which drops X bits.
            const bool content = kind == kind_rgba8888 ? (v >> 24) != 0 : (v & mask) != key;
            if (!content)
                continue;
            if (x < min_x) min_x = x;
            if (x > max_x) max_x = x;
            if (y < min_y) min_y = y;
            if (y > max_y) max_y = y;
        }
    }
    if (max_x >= 0)
        out = {min_x, min_y, max_x + 1, max_y + 1};
}

ImageContext& Image::context() const { return ImageContext::instance(); }

// All checks come before release, so a rejected call leaves the image as it was.
void Image::reset(int width, int height, const PelFmt& format) {
    if (width < 0 || height < 0)
        throw orvex::Exception("invalid image size");
    if (format.kind() < kind_none || format.kind() > kind_opaque2x8)
        throw orvex::Exception("unknown pixel kind");
    // A row's byte length must fit the int pitch: at 4 bytes a pixel, a width of 536870911 passes
    // and 536870912 throws.
    if (std::int64_t(width) * pel_size(format.kind()) > INT_MAX)
        throw orvex::Exception("invalid image size");
    release();
    height_ = height;
    width_ = width;
    format_ = format;
    allocate();
    // An active clip is widened to the whole new image, as the old one belonged to the old size.
    if (clipping_)
        clip_ = {0, 0, width_, height_};
}

void Image::apply(Op& op) {
    // Below, op.rect may point at locals of this call; the old pointer, possibly null, comes back
    // on every way out.
    Restore<const math::Rect2> keep(op.rect);
    const math::Rect2 local{0, 0, width_, height_};
    if (!op.rect)
        op.rect = &local;
    math::Rect2 clipped;
    if (clipping_) {
        const math::Rect2& r = *op.rect;
        if (r.right - r.left < 1 || r.bottom - r.top < 1)
            return;
        // A rectangle wholly outside the clip comes out empty here and still reaches the
        // operation.
        clipped = clip_to(r, clip_);
        op.rect = &clipped;
    }
    // The palette is tested before the kind, so a paletted image never reaches on_index8.
    if (format_.palette()) {
        op.on_paletted();
        return;
    }
    switch (format_.kind()) {
    case kind_rgb888: op.on_rgb888(nullptr); break;
    case kind_rgbx8888: op.on_rgbx8888(nullptr); break;
    case kind_rgba8888: op.on_rgba8888(nullptr); break;
    case kind_rgb565: op.on_rgb565(nullptr); break;
    case kind_rgbx5551: op.on_rgbx5551(nullptr); break;
    case kind_rgba5551: op.on_rgba5551(nullptr); break;
    case kind_rgbx4444: op.on_rgbx4444(nullptr); break;
    case kind_rgba4444: op.on_rgba4444(nullptr); break;
    case kind_index8: op.on_index8(nullptr); break;
    case kind_opaque16: op.on_kind10(nullptr); break;
    case kind_opaque32: op.on_kind11(nullptr); break;
    case kind_opaque2x8: op.on_kind12(nullptr); break;
    default: break;
    }
}

// Both rectangles have to shrink together. With a clip starting at 0, a target of {-3, 0, 7, 10}
// loses 3 columns, so dx = 3, w = 7 and a source of {0, 0, 10, 10} becomes {3, 0, 10, 10}.
void Image::blit(const math::Rect2& target_rect, Image& source, const math::Rect2* source_rect, BOp& op) {
    math::Rect2 src = source_rect ? *source_rect : math::Rect2{0, 0, source.width(), source.height()};
    if (clipping_) {
        const math::Rect2 c = clip_to(target_rect, clip_);
        const int w = c.right - c.left, h = c.bottom - c.top;
        if (w <= 0 || h <= 0)
            return;
        const int dx = c.left - target_rect.left, dy = c.top - target_rect.top;
        src = {src.left + dx, src.top + dy, src.left + dx + w, src.top + dy + h};
    }
    const math::Rect2 target_copy = target_rect;
    Restore<const math::Rect2> keep_rect(op.rect);
    Restore<const math::Rect2> keep_source_rect(op.source_rect);
    // The unclipped target goes in; apply clips it with the same clip_, so its corner matches the
    // shifted source.
    op.rect = &target_copy;
    op.target = this;
    op.source = &source;
    op.source_rect = &src;
    apply(op);
}

namespace {

// Hands the operation back when the scope ends, also when drawing throws.
template <class O>
struct ReleaseOp {
    ImageContext& context;
    O* op;
    ~ReleaseOp() { context.release_op(op); }
};

}  // namespace

void Image::fill(std::uint32_t colour, const math::Rect2* rect) {
    ImageContext& ctx = context();
    ReleaseOp<UOpFillStd> op{ctx, ctx.new_fill(colour)};
    op.op->target = this;
    op.op->rect = rect;
    apply(*op.op);
}

// The target takes its size from the source rectangle, so nothing is scaled.
void Image::copy_from(int x, int y, Image& source, const math::Rect2* source_rect) {
    ImageContext& ctx = context();
    ReleaseOp<OpAssignStd> op{ctx, ctx.new_assign()};
    const math::Rect2 src = source_rect ? *source_rect : source.rect();
    const math::Rect2 target{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    blit(target, source, &src, *op.op);
}

void Image::set_clip_rect(const math::Rect2* clip) {
    if (clip) {
        clipping_ = 1;
        clip_ = *clip;
    } else {
        clipping_ = 0;
        clip_ = {};
    }
}

ImageRow::~ImageRow() {
    if (owns_bits_)
        delete[] bits_;
}

std::unique_ptr<Image> ImageRow::clone() {
    auto copy = std::make_unique<ImageRow>();
    copy->reset(width_, height_, format_);
    copy->copy_from(0, 0, *this, nullptr);
    return copy;
}

// Rows are packed without padding. With no pixels bits_ stays null, which lock passes on and the
// pixel loops check for.
void ImageRow::allocate() {
    const int size = pel_size(format_.kind());
    const std::size_t pitch = std::size_t(size) * std::size_t(width_ > 0 ? width_ : 0);
    const std::size_t total = pitch * std::size_t(height_ > 0 ? height_ : 0);
    if (owns_bits_)
        delete[] bits_;
    // Cleared before the new allocation, so a throw there leaves no dangling pointer.
    bits_ = nullptr;
    owns_bits_ = false;
    pitch_ = int(pitch);
    if (total == 0)
        return;
    // Fresh storage is cleared, so no pixel is ever read uninitialised.
    bits_ = new std::uint8_t[total]();
    owns_bits_ = true;
}

// This also drops the colour key, so a key has to be set after reset, not before.
void ImageRow::release() {
    if (owns_bits_)
        delete[] bits_;
    bits_ = nullptr;
    owns_bits_ = false;
    has_key_ = 0;
}

// bits points at the rectangle's top left pixel, so callers count rows from 0. The rectangle is
// not checked here and must lie inside the image.
void ImageRow::lock(Lock& lk, const math::Rect2* rect, int mode) {
    const math::Rect2 r = rect ? *rect : math::Rect2{0, 0, width_, height_};
    lk.left = r.left;
    lk.top = r.top;
    lk.right = r.right;
    lk.bottom = r.bottom;
    lk.mode = mode;
    lk.pitch = pitch_;
    lk.bits = bits_ ? bits_ + std::ptrdiff_t(r.top) * pitch_ + std::ptrdiff_t(r.left) * pel_size(format_.kind())
                    : nullptr;
}

// The pixels stay in plain memory between locks, so there is nothing to give back.
void ImageRow::unlock(Lock&) {}

}  // namespace orvex::g
