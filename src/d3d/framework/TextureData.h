#pragma once
// An image cut into Direct3D texture pieces: piece sizes within the device's
// limits, one of three pixel formats chosen from the image's content and
// flags, upload with one repeated column and row, and the piece of a point.

#include "d3d/Device.h"
#include "sexy/Rect.h"
#include "sexy/SexyMatrix.h"

#include <cstdint>
#include <vector>

namespace Sexy {

class Graphics;
class MemoryImage;
class D3DInterface;
struct TriVertex;

// Pixel formats of texture pieces (bits of the supported-format set).
enum TextureFormat : int {
    texture_format_none = 0,
    texture_format_a8r8g8b8 = 1,
    texture_format_a4r4g4b4 = 2,
    texture_format_r5g6b5 = 4,
};

// The process-wide texture limits, set when the 3D interface makes its device.
struct TextureLimits {
    int min_width = 64;
    int min_height = 64;
    int max_width = 64;
    int max_height = 64;
    int max_aspect = 1;
    bool power_of_two = false;
    int formats = 0;
    // The filter last set on sampler 0.
    bool linear_filter = false;
};
TextureLimits& texture_limits();
// The values before any device exists.
void reset_texture_limits();
// The values of a device: sizes 2 to its maximum (at most 2048; 64 and an
// aspect of 1 when it reports no maximum), its aspect ratio (65536 for 0),
// power of two with POW2 or NONPOW2CONDITIONAL, all three formats.
void set_texture_limits(const D3DCAPS9& caps);

// The good piece size of a wanted size 0 to 2047 (see best_texture_size).
int good_texture_size(int size);
// Adjusts a wanted piece size to the limits: 64 x 64 with image flag 2;
// powers of two (edge pieces, flag 1) or good sizes when power_of_two; then
// the size limits and the aspect ratio.
void best_texture_size(int& width, int& height, bool edge, bool power_of_two, int image_flags);

// The Direct3D format and bytes per pixel of a piece format.
D3DFORMAT texture_d3d_format(int format);
int texture_format_bytes(int format);
// One 0xAARRGGBB colour in a piece format.
std::uint32_t texture_pixel_value(std::uint32_t argb, int format);

// Uploads the image's area at (x, y) into level 0 of a piece; true when the
// texture could not be locked.
bool copy_image_to_texture(IDirect3DTexture9* texture, MemoryImage* image, int x, int y, int piece_width,
                           int piece_height, int format);

class TextureData {
public:
    struct Piece {
        IDirect3DTexture9* texture = nullptr; // owned
        int width = 0;
        int height = 0;
    };

    TextureData() = default;
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    ~TextureData() { release_textures(); }

    void create_pieces(MemoryImage* image);
    void create_direct3d_textures(MemoryImage* image, orvex::g::d3d::Device& device, IDirect3D9* d3d);
    // The piece holding image point (x, y): shortens width and height to what
    // it holds from the point on and gives that part's texture coordinates.
    IDirect3DTexture9* piece_at(int x, int y, int& width, int& height, float& left_u, float& top_v,
                                float& right_u, float& bottom_v) const;
    void release_textures();
    // A single piece over a texture the image owns (its reference raised).
    void wrap_texture(IDirect3DTexture9* texture, int width, int height);

    // Piece drawing.
    void draw(orvex::g::d3d::Device& device, float x, float y, const Rect& source, std::uint32_t colour,
              Graphics* g);
    void draw_transformed(orvex::g::d3d::Device& device, const SexyMatrix3& matrix, const Rect& source,
                          std::uint32_t colour, Graphics* g, const Rect* clip, float x, float y, bool centred);
    void fill_batch_t(D3DInterface& iface, const TriVertex (*triangles)[3], int count, std::uint32_t colour,
                      Graphics* g, float offset_x, float offset_y, float u_offset, float v_offset, float u_scale,
                      float v_scale, float u2_offset, float v2_offset, float u2_scale, float v2_scale);
    void fill_batch_ut(D3DInterface& iface, const TriVertex (*triangles)[3], int count, std::uint32_t colour,
                       Graphics* g, float offset_x, float offset_y, float u_offset, float v_offset, float u_scale,
                       float v_scale, float u2_offset, float v2_offset, float u2_scale, float v2_scale);

    bool valid() const { return format != texture_format_none; }
    const Piece& piece(int column, int row) const { return pieces[std::size_t(row * pieces_across + column)]; }

    std::vector<Piece> pieces;
    int image_width = 0;
    int image_height = 0;
    int pieces_across = 0;
    int pieces_down = 0;
    int piece_width = 0;
    int piece_height = 0;
    std::uint32_t bits_version = 0;
    int texture_bytes = 0;
    float max_u = 0;
    float max_v = 0;
    int format = texture_format_none;
    int image_flags = 0;
    bool source_one = false;
};

// Installs the packed-bits coder, the texture-piece pixel read and the
// texture memory count into the framework's memory images.
void install_memory_image_hooks();

} // namespace Sexy
