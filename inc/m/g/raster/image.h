// The software image interface, its scoped pixel window and the memory image.
#pragma once

#include "m/g/raster/pel_fmt.h"
#include "m/geometry.h"

#include <cstdint>
#include <memory>

namespace orvex::g {

class Op;
class BOp;
class ImageContext;

// Access modes of a lock.
enum : int {
    lock_read_write = 0,
    lock_read_only = 1,
    lock_read_write_glyphs = 2,
    lock_write_all = 3,
};

// A rectangle of pixels of one format with an optional colour key and an
// optional clip rectangle. Pixels are reached only through locks.
class Image {
public:
    // A scoped window onto a rectangle of an image's pixels; unlocks the
    // image when destroyed, if the lock delivered pixels.
    class Lock {
    public:
        Lock(Image& image, int mode) : image(&image), mode(mode) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        virtual ~Lock();

        Image* image;
        int left = 0, top = 0, right = 0, bottom = 0;
        int mode;
        std::uint8_t* bits = nullptr;
        int pitch = 0;
    };

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    // A new image of the same size, format and pixels (keyed pixels are not copied).
    virtual std::unique_ptr<Image> clone() = 0;
    virtual void allocate() = 0;
    virtual void release() = 0;
    // Fills the lock for a rectangle (null: the whole image) in an access mode.
    virtual void lock(Lock& lock, const math::Rect2* rect, int mode) = 0;
    virtual void unlock(Lock& lock) = 0;

    // Native pixel value (an index when paletted).
    virtual void set_color_key(std::uint32_t key);
    virtual void clear_color_key();
    // Raw pixel at (x, y); 0 outside the image and for kinds without channels.
    virtual std::uint32_t pixel(int x, int y);
    virtual math::Rect2 rect() const;
    // Smallest rectangle holding every pixel that differs from the key
    // (for Rgba8888: every pixel with alpha); {0, 0, 0, 0} when none does.
    virtual void content_bounds(math::Rect2& out);
    virtual ImageContext& context() const;

    // Key from an Rgba8888 colour: the nearest palette index, or the colour
    // encoded into this image's kind.
    void set_color_key_rgba(std::uint32_t colour);

    // New size and format; frees earlier storage and allocates fresh storage.
    void reset(int width, int height, const PelFmt& format);
    // Runs an operation on this image.
    void apply(Op& op);
    // Runs a binary operation from a source rectangle (null: the whole
    // source) into this image at the target rectangle's top-left.
    void blit(const math::Rect2& target_rect, Image& source, const math::Rect2* source_rect, BOp& op);
    // Fills a rectangle (null: the whole image) with a native pixel value.
    void fill(std::uint32_t colour, const math::Rect2* rect);
    // Copies a source rectangle (null: the whole source) to (x, y), converting formats.
    void copy_from(int x, int y, Image& source, const math::Rect2* source_rect);

    // Makes this image a copy of the source resized to width x height, with
    // filter 0 nearest pixel, 1 average clamped, 2 average wrapping left and
    // right, 3 wrapping top and bottom, 4 wrapping on both axes. Keyed pixels
    // are left out of averages; a pixel without samples gets the key.
    void assign_scaled(Image& source, int width, int height, int filter);

    // Limits operations to a rectangle; null turns clipping off.
    void set_clip_rect(const math::Rect2* clip);

    int width() const { return width_; }
    int height() const { return height_; }
    const PelFmt& format() const { return format_; }
    int kind() const { return format_.kind(); }
    bool has_key() const { return has_key_ != 0; }
    std::uint32_t key() const { return key_; }
    std::uint32_t key_rgbx() const { return key_rgbx_; }
    bool clipping() const { return clipping_ != 0; }
    const math::Rect2& clip_rect() const { return clip_; }

protected:
    // Paints the whole image with another image's key and takes that key.
    void fill_with_key_of(const Image& keyed);

    int width_ = 0;
    int height_ = 0;
    PelFmt format_;
    int has_key_ = 0;
    std::uint32_t key_rgbx_ = 0;
    std::uint32_t key_ = 0;
    int clipping_ = 0;
    math::Rect2 clip_{};
};

// A memory image: rows stored top to bottom, pitch = pixel size * width.
class ImageRow : public Image {
public:
    ImageRow() = default;
    ~ImageRow() override;

    std::unique_ptr<Image> clone() override;
    void allocate() override;
    void release() override;
    void lock(Lock& lock, const math::Rect2* rect, int mode) override;
    void unlock(Lock& lock) override;

    std::uint8_t* bits() const { return bits_; }
    int pitch() const { return pitch_; }

private:
    std::uint8_t* bits_ = nullptr;
    int pitch_ = 0;
    bool owns_bits_ = false;
};

// One scaled copy between pixel buffers of one kind (see Image::assign_scaled).
void assign_scaled_keyed(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, int filter,
                         const std::uint8_t* src, int src_pitch, int src_width, int src_height, int kind,
                         std::uint32_t key);
void assign_scaled_unkeyed(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, int filter,
                           const std::uint8_t* src, int src_pitch, int src_width, int src_height, int kind);

}  // namespace orvex::g
