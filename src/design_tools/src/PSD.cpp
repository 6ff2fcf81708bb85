/*
 * Turns a tree of layers into a Photoshop file in memory and puts it on disk in one replacement.
 * save_psd flattens the tree into records, and write_psd locks their pictures, adds up the size of
 * the layer section, refuses what the format's fields cannot hold, and only then appends header,
 * resources, layer records, layer channels and merged preview in that order. The size sum must
 * agree byte for byte with write_record and write_channels, because lengths are written ahead of
 * the data they describe.
 */
#include "orvex/popcap/PSD.h"

#include <m/file_system.h>
#include <m/log.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace orvex::popcap {

namespace {

// A record stores its name behind a single length byte, which can count no further than this.
constexpr std::size_t max_name_bytes = 255;

// At most 255 bytes, cut at a character boundary.
std::string stored_name(const std::string& name) {
    if (name.size() <= max_name_bytes) return name;
    // name[end] is the first byte left out. While it is a UTF-8 continuation byte the cut would
    // split a character, so it moves back to the lead byte: with a two-byte character at 254 and
    // 255, end drops to 254 and the whole character goes.
    std::size_t end = max_name_bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::string record_name(const std::string& name) { return name.empty() ? "Unnamed" : stored_name(name); }

// Nested groups are handled by recursion, so their records lie between the divider and folder of
// the outer group. A null pointer or a node of neither type fails both casts and adds nothing.
void flatten(const BasePSDLayerPtr& node, std::vector<PSDLayerRecord>& out) {
    if (const auto* layer = dynamic_cast<const PSDLayer*>(node.get())) {
        out.push_back({record_name(layer->name()), layer->image(), layer->position(), layer->visible(),
                       layer->opacity(), false, false});
    } else if (const auto* group = dynamic_cast<const PSDLayersGroup*>(node.get())) {
        out.push_back({"</Layer group>", nullptr, {0, 0}, true, 255, false, true});
        for (const BasePSDLayerPtr& child : group->children()) flatten(child, out);
        out.push_back({record_name(group->name()), nullptr, {0, 0}, group->visible(), 255, true, false});
    }
}

// Appends numbers to a growing byte buffer with the high byte first, as the format requires on any
// host: u32(28) adds 00 00 00 1C. Signed values keep their two's complement bits.
class BigEndian {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v));
    }
    void s16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void text(std::string_view t) { bytes.insert(bytes.end(), t.begin(), t.end()); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    std::vector<std::uint8_t> bytes;
};

struct Extent {
    int w = 0, h = 0;
};

// A record's pixels, read through the picture's own read lock for the whole
// write: an image-link view reads its rectangle of the picture it is cut
// from, a purged picture is unpacked for the write alone and stays purged, a
// render target is read back from the device. A picture that cannot be read
// (failed, empty, a view past its picture) is an empty layer.
class RecordPixels {
public:
    explicit RecordPixels(const PSDLayerRecord& r) {
        if (!r.image) return;
        const int w = r.image->GetWidth(), h = r.image->GetHeight();
        if (w <= 0 || h <= 0) return;
        lock_ = std::make_unique<Sexy::Image::Lock>(r.image.get(), Sexy::Rect(0, 0, w, h), 1);
        // The pitch is in bytes and a pixel takes four, so a shorter pitch cannot hold a row.
        // Leaving here keeps the extent at 0 by 0, and loops bounded by the extent then never call
        // row(), which needs a valid lock.
        if (!lock_->mBits || lock_->mPitch < 4 * w) return;
        extent_ = {w, h};
    }
    const Extent& extent() const { return extent_; }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(lock_->mBits) +
                                                      static_cast<std::size_t>(y) * lock_->mPitch);
    }

private:
    std::unique_ptr<Sexy::Image::Lock> lock_;
    Extent extent_;
};

// Size of the length byte plus the name, rounded up to a multiple of four: 3 gives 4, 4 gives 8, 7
// gives 8.
std::size_t padded_name(std::size_t n) { return (n & ~std::size_t{3}) + 4; }

// Bits 24-31 alpha, 16-23 red, 8-15 green, 0-7 blue: the shift of the
// channel in file order alpha, red, green, blue.
constexpr int channel_shift[4] = {24, 16, 8, 0};

// Writes the description of one layer; its pixels follow later from write_channels. The name must
// already be at most 255 bytes, which write_psd ensures. A change in the number of bytes written
// here needs the same change in write_psd's size sum.
void write_record(BigEndian& out, const PSDLayerRecord& r, const Extent& e) {
    const std::uint32_t area = static_cast<std::uint32_t>(e.w) * static_cast<std::uint32_t>(e.h);
    // The rectangle goes out as top, left, bottom, right, with bottom and right exclusive. An
    // empty layer has equal opposite sides.
    out.s32(r.position.y);
    out.s32(r.position.x);
    out.s32(r.position.y + e.h);
    out.s32(r.position.x + e.w);
    out.u16(4);
    // Channel -1 is alpha, then red, green and blue, the same order as channel_shift. Each length
    // counts the two-byte compression field along with one byte per pixel.
    for (std::int16_t id : {-1, 0, 1, 2}) {
        out.s16(id);
        out.u32(area + 2);
    }
    out.text("8BIMnorm");
    out.u8(r.opacity);
    out.u8(0);
    // Bit 1 hides the layer, so the two values differ only by 2.
    out.u8(r.visible ? 8 : 10);
    out.u8(0);
    const std::size_t n = r.name.size();
    const bool section = r.folder || r.divider;
    // Counts what follows in this record: two length fields of 4, 40 bytes of ranges, the padded
    // name, and 16 bytes for a group marker. A folder with a 7-byte name gives 4 + 52 + 16 = 72.
    out.u32(static_cast<std::uint32_t>((n & ~std::size_t{3}) + 52 + (section ? 16 : 0)));
    out.u32(0);
    out.u32(40);
    // Ten pairs of two-byte values make up the 40 bytes announced just above.
    for (int i = 0; i < 10; ++i) {
        out.u16(0x0000);
        out.u16(0xFFFF);
    }
    out.u8(static_cast<std::uint8_t>(n));
    out.text(r.name);
    out.zeros(padded_name(n) - 1 - n);
    if (section) {
        out.text("8BIMlsct");
        out.u32(4);
        // Type 2 is a closed folder and type 3 the hidden divider that bounds the group from
        // below.
        out.u32(r.folder ? 2 : 3);
    }
}

void write_channels(BigEndian& out, const RecordPixels& pixels) {
    const Extent& e = pixels.extent();
    // Each channel is a full plane with its own compression field, 0 for raw bytes. A pixel
    // 0x80FF4020 puts 0x80 in the alpha plane, then 0xFF, 0x40 and 0x20 in the colour planes.
    for (int shift : channel_shift) {
        out.u16(0);
        const std::size_t start = out.bytes.size();
        out.bytes.resize(start + static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h));
        // Taken after the resize, which may move the buffer.
        std::uint8_t* to = out.bytes.data() + start;
        for (int y = 0; y < e.h; ++y) {
            const std::uint32_t* row = pixels.row(y);
            for (int x = 0; x < e.w; ++x) *to++ = static_cast<std::uint8_t>(row[x] >> shift);
        }
    }
}

// The two rounded terms of a blend by alpha: ours[alpha][v] is
// trunc(v * a + 0.5) and theirs[alpha][old] trunc(old * (1 - a) + 0.5), with
// a = alpha / 255 as a float; each term is rounded on its own.
struct BlendTerms {
    std::uint8_t ours[256][256];
    std::uint8_t theirs[256][256];
};

const BlendTerms& blend_terms() {
    // Built on the first call and shared by later ones, so a blend costs two lookups per colour
    // instead of float arithmetic.
    static const std::unique_ptr<BlendTerms> terms = [] {
        auto t = std::make_unique<BlendTerms>();
        for (int alpha = 0; alpha < 256; ++alpha) {
            const float a = static_cast<float>(alpha) / 255.0f;
            for (int v = 0; v < 256; ++v) {
                t->ours[alpha][v] = static_cast<std::uint8_t>(std::trunc(static_cast<float>(v) * a + 0.5f));
                t->theirs[alpha][v] =
                    static_cast<std::uint8_t>(std::trunc(static_cast<float>(v) * (1.0f - a) + 0.5f));
            }
        }
        return t;
    }();
    return *terms;
}

// Red, green, blue and alpha planes of the visible pictures over white.
void write_merged(BigEndian& out, int width, int height, const std::vector<PSDLayerRecord>& records,
                  const std::vector<RecordPixels>& pixels) {
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Here one compression field serves all four planes, unlike the layer channels, where each has
    // its own.
    out.u16(0);
    // Opaque white, blended into in place.
    const std::size_t start = out.bytes.size();
    out.bytes.resize(start + 4 * plane, 255);
    std::uint8_t* const merged = out.bytes.data() + start;
    const BlendTerms& terms = blend_terms();
    // Records run bottom first, so each picture blends over what the lower ones left. Dividers and
    // folders have an empty extent and draw nothing.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PSDLayerRecord& r = records[i];
        const Extent& e = pixels[i].extent();
        if (!r.visible) continue;
        for (int row = 0; row < e.h; ++row) {
            // Added in 64 bits because a position near the int limit plus a row could overflow.
            // Pixels outside the canvas are skipped, so layers may hang over its edges.
            const std::int64_t y = std::int64_t{r.position.y} + row;
            if (y < 0 || y >= height) continue;
            const std::uint32_t* bits = pixels[i].row(row);
            for (int col = 0; col < e.w; ++col) {
                const std::int64_t x = std::int64_t{r.position.x} + col;
                if (x < 0 || x >= width) continue;
                const std::uint32_t pixel = bits[col];
                const std::uint8_t* ours = terms.ours[pixel >> 24];
                const std::uint8_t* theirs = terms.theirs[pixel >> 24];
                const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                // Only the three colour planes change, hence c + 1 to step over alpha; the fourth
                // plane stays 255. A colour value of 100 with alpha 51 over white gives 20 + 204 =
                // 224.
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& old = merged[c * plane + at];
                    const int blended = ours[(pixel >> channel_shift[c + 1]) & 0xFF] + theirs[old];
                    old = static_cast<std::uint8_t>(std::min(blended, 255));
                }
            }
        }
    }
}

} // namespace

std::vector<PSDLayerRecord> flatten_psd_layers(const std::vector<BasePSDLayerPtr>& layers) {
    std::vector<PSDLayerRecord> records;
    for (const BasePSDLayerPtr& node : layers) flatten(node, records);
    return records;
}

bool write_psd(int width, int height, const std::vector<PSDLayerRecord>& given, const std::string& file) {
    // Copied so that names can be shortened for callers who did not use flatten_psd_layers. An
    // empty name stays empty here.
    std::vector<PSDLayerRecord> records = given;
    for (PSDLayerRecord& r : records) r.name = stored_name(r.name);
    width = std::max(width, 0);
    height = std::max(height, 0);
    BigEndian out;
    out.text("8BPS");
    out.u16(1);
    out.zeros(6);
    out.u16(4);
    out.u32(static_cast<std::uint32_t>(height));
    out.u32(static_cast<std::uint32_t>(width));
    out.u16(8);
    out.u16(3);
    out.u32(0);
    // Length of the single resource that follows: 4 + 2 + 2 + 4 bytes of heading and 16 of data,
    // the data being two runs of 8 bytes from the loop.
    out.u32(28);
    out.text("8BIM");
    out.u16(1005);
    out.u16(0);
    out.u32(16);
    for (int i = 0; i < 2; ++i) {
        out.u32(0x0047FFB8);
        out.u16(1);
        out.u16(2);
    }
    // The locks last until the function returns, so the extents measured below are those written
    // later. Being declared after records, they are released while the records still own the
    // pictures.
    std::vector<RecordPixels> pixels;
    pixels.reserve(records.size());
    for (const PSDLayerRecord& r : records) pixels.emplace_back(r);
    // The file stores the layer count in 16 bits, lengths and rectangle sides in 32.
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
    // Starts at 2 for the layer count field.
    std::size_t info = 2;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PSDLayerRecord& r = records[i];
        const Extent& e = pixels[i].extent();
        // The constant 118 is the 110 bytes write_record needs for an empty name plus four 2-byte
        // compression fields. A 10 by 10 picture named "Unnamed" adds 4 + 118 + 400 = 522.
        info += (r.name.size() & ~std::size_t{3}) + 118 + 4 * static_cast<std::size_t>(e.w) * e.h +
                (r.folder || r.divider ? 16 : 0);
        if (std::int64_t{r.position.x} + e.w > most || std::int64_t{r.position.y} + e.h > most ||
            std::int64_t{r.position.x} < least || std::int64_t{r.position.y} < least) {
            ORVEX_LOG(general_error_channel()) << "\"" << file << "\" not written: the layer \"" << r.name
                                               << "\" lies outside what the file can hold" << std::endl;
            return false;
        }
    }
    const std::size_t merged = 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (records.size() > 0x7FFF || info + 8 > 0xFFFFFFFFu || merged > 0xFFFFFFFFu) {
        ORVEX_LOG(general_error_channel()) << "\"" << file << "\" not written: " << records.size()
                                           << " layers of " << info << " bytes are more than the file can hold"
                                           << std::endl;
        return false;
    }
    // Header and resources so far, the layer information, the global mask
    // length and the merged picture.
    out.bytes.reserve(out.bytes.size() + 8 + info + 4 + 2 + merged);
    // The outer length also covers the inner length field and the global mask length, 4 bytes
    // each.
    out.u32(static_cast<std::uint32_t>(info + 8));
    out.u32(static_cast<std::uint32_t>(info));
    // A negative count tells readers that the merged picture's first extra plane is its
    // transparency; three records are stored as -3.
    out.s16(static_cast<std::int16_t>(-static_cast<int>(records.size())));
    for (std::size_t i = 0; i < records.size(); ++i) write_record(out, records[i], pixels[i].extent());
    for (const RecordPixels& p : pixels) write_channels(out, p);
    out.u32(0);
    write_merged(out, width, height, records, pixels);

    // Replaced crash-safely: a failed write is logged and leaves the previous file.
    return replace_file(file, std::string_view(reinterpret_cast<const char*>(out.bytes.data()), out.bytes.size()));
}

bool save_psd(int width, int height, const std::vector<BasePSDLayerPtr>& layers, const std::string& file) {
    const std::vector<PSDLayerRecord> records = flatten_psd_layers(layers);
    // A tree without records returns false with nothing logged. An empty group still yields a
    // divider and a folder, so it is written.
    return !records.empty() && write_psd(width, height, records, file);
}

} // namespace orvex::popcap
