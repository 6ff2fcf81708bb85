/*
 * Cuts a memory image into Direct3D textures that fit the device, fills them, and finds the piece
 * that holds a given image point. The device's caps go into one process-wide TextureLimits, which
 * best_texture_size consults, so the limits have to be set before an image is cut.
 * create_direct3d_textures picks a pixel format, has create_pieces lay out the grid when something
 * relevant changed, and copies the pixels in. piece_at then maps image coordinates to a piece and
 * its texture coordinates. The hooks at the end let memory images pack their bits and read pixels
 * back from these textures.
 */
#include "d3d/framework/TextureData.h"

#include "d3d/framework/D3DInterface.h"
#include "d3d/framework/lz.h"

#include "sexy/MemoryImage.h"

#include <m/clock.h>
#include <m/g/raster/pel_fmt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace Sexy {

namespace {

bool is_power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 or 1 gives 1. The bound
// at 1 << 30 stops the shift before it would overflow an int.
int next_power_of_two(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// Table of piece sizes by wanted size, built once on first use. A size within 64 of the next power
// of two takes that power and accepts the padding, so 450 gives 512; other sizes are cut into
// smaller pieces.
const std::array<int, 2048>& good_sizes() {
    static const std::array<int, 2048> table = [] {
        std::array<int, 2048> t{};
        for (int i = 0; i < 2048; ++i) {
            const int p = next_power_of_two(i);
            if (p - i <= 64) {
                t[std::size_t(i)] = p;
                continue;
            }
            // Halves the piece until the remainder is at most 63 or itself a power of two, so that
            // the edge piece wastes little. 400 leaves 144 at 256, then 16 at 128, so it is cut at
            // 128; 384 leaves 128 at 256 and stops there.
            int d = p / 2;
            while (d > 1 && i % d > 63 && !is_power_of_two(i % d)) d /= 2;
            t[std::size_t(i)] = d;
        }
        return t;
    }();
    return table;
}

// The 32-bit pixels of an image (through its colour table when it is held
// palettised only); null when it has none.
struct PixelSource {
    const std::uint32_t* bits = nullptr;
    const std::uint8_t* indices = nullptr;
    const std::uint32_t* table = nullptr;
    // Row length in pixels, not bytes.
    int pitch = 0;

    // Needs either bits, or both indices and table; the caller checks this before the first read.
    std::uint32_t at(int x, int y) const {
        const std::size_t i = std::size_t(y) * std::size_t(pitch) + std::size_t(x);
        return bits ? bits[i] : table[indices[i]];
    }
};

// Borrows the image's own pointers, so the result holds only while the image keeps those buffers.
// The colour table is used just when there are neither plain nor packed bits, which spares a
// GetBits call for a palettised image.
PixelSource pixels_of(MemoryImage* image) {
    PixelSource s;
    s.pitch = image->mWidth;
    if (!image->mBits && !image->mPackedBits && image->mColorIndices && image->mColorTable) {
        s.indices = image->mColorIndices;
        s.table = image->mColorTable;
    } else {
        s.bits = image->GetBits();
    }
    return s;
}

} // namespace

TextureLimits& texture_limits() {
    static TextureLimits limits;
    return limits;
}

void reset_texture_limits() { texture_limits() = TextureLimits{}; }

void set_texture_limits(const D3DCAPS9& caps) {
    TextureLimits& limits = texture_limits();
    if (caps.MaxTextureWidth == 0) {
        limits.min_width = limits.min_height = 64;
        limits.max_width = limits.max_height = 64;
        limits.max_aspect = 1;
    } else {
        limits.min_width = limits.min_height = 2;
        // The cap of 2048 matches the table of good sizes, whose last index is 2047: a size at or
        // above the maximum is settled in best_texture_size before the lookup.
        limits.max_width = int(std::min<DWORD>(caps.MaxTextureWidth, 2048));
        limits.max_height = int(std::min<DWORD>(caps.MaxTextureHeight, 2048));
        limits.max_aspect = caps.MaxTextureAspectRatio ? int(std::min<DWORD>(caps.MaxTextureAspectRatio, 65536)) : 65536;
    }
    limits.power_of_two = (caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) != 0;
    limits.formats = texture_format_a8r8g8b8 | texture_format_a4r4g4b4 | texture_format_r5g6b5;
    limits.linear_filter = false;
}

// The clamp keeps the index inside the table: a negative size reads entry 0, which is 1, and a
// size past the end reads entry 2047, which is 2048.
int good_texture_size(int size) { return good_sizes()[std::size_t(std::clamp(size, 0, 2047))]; }

// Rounding comes first, then the size limits, then the aspect ratio, since each step may change
// what the one before it chose. Flag 2 skips them all.
void best_texture_size(int& width, int& height, bool edge, bool power_of_two, int image_flags) {
    if (image_flags & D3DImageFlag_Use64By64Subdivisions) {
        width = height = 64;
        return;
    }
    const TextureLimits& l = texture_limits();
    if (power_of_two) {
        auto round = [&](int v, int maximum) {
            if (v >= maximum) return maximum;
            // An edge piece must hold the whole remainder, so it rounds up. A good size can be
            // smaller than what was asked (300 gives 256) and would leave pixels without a
            // texture.
            if (edge || (image_flags & D3DImageFlag_MinimizeNumSubdivisions)) return next_power_of_two(v);
            return good_texture_size(v);
        };
        width = round(width, l.max_width);
        height = round(height, l.max_height);
    }
    width = std::min(std::max(width, l.min_width), l.max_width);
    height = std::min(std::max(height, l.min_height), l.max_height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    const long long aspect = std::max(l.max_aspect, 1);
    // Doubles the shorter side until the ratio fits, which keeps a power of two a power of two.
    // With a limit of 8, 1024 x 32 grows to 1024 x 128.
    if (width > height) {
        while (aspect * height < width) height *= 2;
    } else if (height > width) {
        while (aspect * width < height) width *= 2;
    }
}

D3DFORMAT texture_d3d_format(int format) {
    switch (format) {
    case texture_format_a4r4g4b4: return D3DFMT_A4R4G4B4;
    case texture_format_r5g6b5: return D3DFMT_R5G6B5;
    default: return D3DFMT_A8R8G8B8;
    }
}

int texture_format_bytes(int format) { return format == texture_format_a8r8g8b8 ? 4 : 2; }

// Keeps the top bits of each channel without rounding. 0xFF8040C0 becomes 0xF84C in A4R4G4B4 and
// 0x8218 in R5G6B5, where alpha is dropped.
std::uint32_t texture_pixel_value(std::uint32_t c, int format) {
    switch (format) {
    case texture_format_a4r4g4b4:
        return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
    case texture_format_r5g6b5: return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    default: return c;
    }
}

bool copy_image_to_texture(IDirect3DTexture9* texture, MemoryImage* image, int x, int y, int piece_width,
                           int piece_height, int format) {
    D3DLOCKED_RECT locked{};
    if (CheckDXError(texture->LockRect(0, &locked, nullptr, 0), "Lock Texture")) return true;
    // A piece may reach past the image's right or bottom edge, so only the overlap is copied.
    const int copy_width = std::min(image->mWidth - x, piece_width);
    const int copy_height = std::min(image->mHeight - y, piece_height);
    const PixelSource src = pixels_of(image);
    auto* base = static_cast<std::uint8_t*>(locked.pBits);
    if (copy_width >= 1 && copy_height >= 1 && (src.bits || src.indices) && base) {
        for (int row = 0; row < copy_height; ++row) {
            // Rows are stepped by the locked pitch in bytes, which the driver may make larger than
            // the piece's width.
            std::uint8_t* line = base + std::size_t(row) * std::size_t(locked.Pitch);
            if (format == texture_format_a8r8g8b8) {
                auto* out = reinterpret_cast<std::uint32_t*>(line);
                if (src.bits) {
                    std::memcpy(out, src.bits + std::size_t(y + row) * std::size_t(src.pitch) + std::size_t(x),
                                std::size_t(copy_width) * 4);
                } else {
                    for (int i = 0; i < copy_width; ++i) out[i] = src.at(x + i, y + row);
                }
                // Repeats the last column once, so that filtering at the image's edge blends with
                // the same colour instead of a texel that was not written. Texels further right
                // are left alone.
                if (copy_width < piece_width) out[copy_width] = out[copy_width - 1];
            } else {
                auto* out = reinterpret_cast<std::uint16_t*>(line);
                for (int i = 0; i < copy_width; ++i)
                    out[i] = std::uint16_t(texture_pixel_value(src.at(x + i, y + row), format));
                if (copy_width < piece_width) out[copy_width] = out[copy_width - 1];
            }
        }
        // Repeats the last row in the same way. It runs after the row loop and copies a whole
        // pitch, so the repeated column is carried into the corner too.
        if (copy_height < piece_height)
            std::memcpy(base + std::size_t(copy_height) * std::size_t(locked.Pitch),
                        base + std::size_t(copy_height - 1) * std::size_t(locked.Pitch), std::size_t(locked.Pitch));
    }
    CheckDXError(texture->UnlockRect(0), "Texture Unlock");
    return false;
}

// Leaves format and the image size as they are; the empty piece list is what makes
// create_direct3d_textures build again.
void TextureData::release_textures() {
    for (Piece& p : pieces)
        if (p.texture) p.texture->Release();
    pieces.clear();
    texture_bytes = 0;
}

// texture_bytes stays 0, so a wrapped texture adds nothing to the memory count given by the hook.
// A null texture still makes one piece, but valid() is then false.
void TextureData::wrap_texture(IDirect3DTexture9* texture, int width, int height) {
    release_textures();
    if (texture) texture->AddRef();
    pieces.push_back({texture, width, height});
    image_width = piece_width = width;
    image_height = piece_height = height;
    pieces_across = pieces_down = 1;
    max_u = max_v = 1.0f;
    format = texture ? texture_format_a8r8g8b8 : texture_format_none;
}

// Lays out the grid without making textures; image_flags must already be set. With power-of-two
// sizes, a 2048 maximum and no flags, a 300 x 300 image gets 256 x 256 pieces, a remainder of 44
// rounded to 64, and so a 2 x 2 grid with a 64 x 256 right column, a 256 x 64 bottom row and a 64
// x 64 corner.
void TextureData::create_pieces(MemoryImage* image) {
    const int w = image->mWidth, h = image->mHeight;
    pieces.clear();
    pieces_across = pieces_down = 0;
    if (w <= 0 || h <= 0) return; // nothing to cut; the data stays invalid
    const bool pow2 = texture_limits().power_of_two;
    int pw = w, ph = h;
    best_texture_size(pw, ph, false, pow2, image_flags);
    piece_width = pw;
    piece_height = ph;
    int col_w = pw, col_h = ph;
    if (w % pw != 0) {
        col_w = w % pw;
        best_texture_size(col_w, col_h, true, pow2, image_flags);
    }
    int row_w = pw, row_h = ph;
    if (h % ph != 0) {
        row_h = h % ph;
        best_texture_size(row_w, row_h, true, pow2, image_flags);
    }
    // The corner takes the column's width and the row's height, and the pair goes through the
    // limits again because together they may break the aspect ratio.
    int corner_w = col_w, corner_h = row_h;
    best_texture_size(corner_w, corner_h, true, pow2, image_flags);
    pieces_across = (w + pw - 1) / pw;
    pieces_down = (h + ph - 1) / ph;
    pieces.assign(std::size_t(pieces_across) * std::size_t(pieces_down), Piece{nullptr, pw, ph});
    // Last column, last row, then corner: the row loop overwrites the corner piece, so its size
    // has to be set after both.
    for (int r = 0; r < pieces_down; ++r) {
        Piece& p = pieces[std::size_t(r * pieces_across + pieces_across - 1)];
        p.width = col_w;
        p.height = col_h;
    }
    for (int c = 0; c < pieces_across; ++c) {
        Piece& p = pieces[std::size_t((pieces_down - 1) * pieces_across + c)];
        p.width = row_w;
        p.height = row_h;
    }
    pieces.back().width = corner_w;
    pieces.back().height = corner_h;
    // Image size in units of a full piece, so it exceeds 1 when there are several: 300 over 256
    // gives about 1.17.
    max_u = float(w) / float(pw);
    max_v = float(h) / float(ph);
}

// Rebuilds the pieces only when size, format or flags differ from the last call or there are none;
// otherwise it uploads the new pixels into the existing textures.
void TextureData::create_direct3d_textures(MemoryImage* image, orvex::g::d3d::Device& device, IDirect3D9*) {
    ORVEX_PROFILE("TextureData::create_direct3d_textures");
    const int w = image->mWidth, h = image->mHeight;
    if (w <= 0 || h <= 0) {
        release_textures();
        format = texture_format_none;
        return;
    }
    // Pending flag changes are committed before HasAlpha and HasTrans are asked, since the format
    // choice rests on them.
    if (image->mFlagsDirty) image->CommitBits();
    const int supported = texture_limits().formats;
    int chosen = texture_format_a8r8g8b8;
    // Sixteen bits shift an opaque picture's colours: R5G6B5 only on a device
    // without 32-bit textures.
    if (!(supported & texture_format_a8r8g8b8) && !image->HasAlpha() && !image->HasTrans() &&
        (supported & texture_format_r5g6b5) && !(image->mD3DFlags & D3DImageFlag_UseA8R8G8B8))
        chosen = texture_format_r5g6b5;
    // A4R4G4B4 is taken on request, and also as the last resort without 32-bit textures, for
    // images that have alpha or ask for A8R8G8B8.
    if (chosen == texture_format_a8r8g8b8) {
        if (image->mD3DFlags & D3DImageFlag_UseA4R4G4B4) {
            if ((supported & texture_format_a4r4g4b4) || !(supported & texture_format_a8r8g8b8))
                chosen = texture_format_a4r4g4b4;
        } else if (!(supported & texture_format_a8r8g8b8)) {
            chosen = texture_format_a4r4g4b4;
        }
    }
    bool create = false;
    if (image_width != w || image_height != h || chosen != format || image->mD3DFlags != image_flags ||
        pieces.empty()) {
        release_textures();
        format = chosen;
        // Stored before create_pieces, which reads the member and not the image's flags.
        image_flags = image->mD3DFlags;
        image_width = w;
        image_height = h;
        create_pieces(image);
        create = true;
    }
    std::size_t index = 0;
    // Walks the image in the row-major order create_pieces used, so index and the point (x, y)
    // stay in step.
    for (int y = 0; y < h; y += piece_height) {
        for (int x = 0; x < w; x += piece_width, ++index) {
            Piece& p = pieces[index];
            if (create) {
                if (device.texture(0)) device.set_texture(0, nullptr);
                try {
                    // With D3DPOOL_MANAGED, Direct3D keeps a system-memory copy and restores the
                    // texture after a device reset. A thrown error is turned into a null texture
                    // and handled below.
                    p.texture = device.create_direct3d_texture(p.width, p.height, 1, 0, texture_d3d_format(chosen),
                                                               D3DPOOL_MANAGED);
                } catch (const orvex::Exception&) {
                    p.texture = nullptr;
                }
                if (!p.texture) {
                    // Makes valid() false. Pieces already made stay owned, and the next call sees
                    // a different format, releases them and starts over.
                    format = texture_format_none;
                    return;
                }
                texture_bytes += p.width * p.height * texture_format_bytes(chosen);
            }
            if (p.texture) copy_image_to_texture(p.texture, image, x, y, p.width, p.height, chosen);
        }
    }
    image_width = w;
    image_height = h;
    // Reached only when each piece has a texture, so a failed build does not record the new
    // version.
    bits_version = image->GetBitsVersion();
    format = chosen;
}

// Works inside one piece, so a caller covering a larger area has to step on by the returned width
// and height. With 256 and 64 wide columns, x 250 and width 20 give width 6 and u from 250/256 to
// 1; the remaining 14 start at x 256 in the next piece.
IDirect3DTexture9* TextureData::piece_at(int x, int y, int& width, int& height, float& left_u, float& top_v,
                                         float& right_u, float& bottom_v) const {
    if (pieces.empty() || piece_width <= 0 || piece_height <= 0) {
        width = height = 0;
        return nullptr;
    }
    const int column = std::clamp(x / piece_width, 0, pieces_across - 1);
    const int row = std::clamp(y / piece_height, 0, pieces_down - 1);
    const Piece& p = piece(column, row);
    const int lx = x - column * piece_width, ly = y - row * piece_height;
    // Limited by this piece's own size, as edge pieces can be smaller than piece_width. A point
    // beyond the piece gives a width or height of zero or less, which read_texture_pixel rejects.
    const int right = std::min(lx + width, p.width);
    const int bottom = std::min(ly + height, p.height);
    width = right - lx;
    height = bottom - ly;
    left_u = float(lx) / float(p.width);
    top_v = float(ly) / float(p.height);
    right_u = float(right) / float(p.width);
    bottom_v = float(bottom) / float(p.height);
    return p.texture;
}

// ---- Memory image hooks ----

namespace {

// Stores a compressed copy in the image and leaves mBits in place. On false the image's earlier
// packed data is untouched.
bool pack_image_bits(MemoryImage* image) {
    ORVEX_PROFILE("MemoryImage::PurgeBits:qlz_compress");
    const std::size_t size = std::size_t(image->mWidth) * std::size_t(image->mHeight) * 4;
    if (!image->mBits || size == 0) return false;
    // Data that does not compress can come out larger than it went in, hence the extra room. The
    // result is then copied into a buffer of its exact size.
    auto buffer = std::make_unique<std::uint8_t[]>(size + lz_overhead);
    auto state = std::make_unique<LzCompressState>();
    const std::size_t block = lz_compress(image->mBits, buffer.get(), size, *state);
    // A block larger than the plain pixels is not worth keeping.
    if (block == 0 || block > size) return false;
    auto* packed = new std::uint8_t[block];
    std::memcpy(packed, buffer.get(), block);
    delete[] image->mPackedBits;
    image->mPackedBits = packed;
    image->mPackedSize = block;
    return true;
}

bool unpack_image_bits(MemoryImage* image, std::uint32_t* dest) {
    ORVEX_PROFILE("MemoryImage::GetBits::qlz_decompressed");
    std::size_t block = 0, unpacked = 0;
    const std::size_t size = std::size_t(image->mWidth) * std::size_t(image->mHeight) * 4;
    // The block's own unpacked size must match the image before anything is written, because dest
    // has room for just width x height pixels.
    if (!lz_block_sizes(image->mPackedBits, image->mPackedSize, block, unpacked) || unpacked != size) return false;
    auto state = std::make_unique<LzDecompressState>();
    return lz_decompress(image->mPackedBits, dest, *state) == size;
}

// Reads one pixel back from the texture, converted to 32 bits from whichever format the piece has.
// False means no textures, a point outside the pieces or a failed read, and argb is then
// unchanged.
bool read_texture_pixel(MemoryImage* image, int x, int y, std::uint32_t& argb) {
    const TextureData* data = image->mTextureData;
    if (!data || !data->valid()) return false;
    int w = 1, h = 1;
    float u0, v0, u1, v1;
    IDirect3DTexture9* texture = data->piece_at(x, y, w, h, u0, v0, u1, v1);
    if (!texture || w < 1 || h < 1) return false;
    IDirect3DSurface9* level = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &level)) || !level) return false;
    orvex::g::d3d::Surface surface(level, nullptr);
    // The same offset inside the piece that piece_at works out, as each piece starts at a multiple
    // of the full piece size.
    const int lx = x % data->piece_width, ly = y % data->piece_height;
    std::uint32_t raw = 0;
    try {
        raw = surface.pixel(lx, ly);
    } catch (const orvex::Exception&) {
        return false;
    }
    argb = surface.format().convert(raw, orvex::g::kind_rgba8888);
    return true;
}

} // namespace

// Gives the memory images their link to this code through function pointers; an image without
// texture data counts as 0 bytes.
void install_memory_image_hooks() {
    MemoryImageHooks hooks;
    hooks.pack_bits = pack_image_bits;
    hooks.unpack_bits = unpack_image_bits;
    hooks.texture_pixel = read_texture_pixel;
    hooks.texture_bytes = [](const MemoryImage* image) -> size_t {
        return image->mTextureData ? size_t(image->mTextureData->texture_bytes) : 0;
    };
    set_memory_image_hooks(std::move(hooks));
}

} // namespace Sexy
