/*
 * Converts single pixels between formats and keeps the palettes that give index pixels their
 * colours. PelFmt sends a value through its palette when it has one and otherwise through
 * convert_pixel, which works on bytes stored lowest first. A Palette also keeps its entries
 * converted to one other format at a time, and a copied PelFmt owns its own palette.
 */
#include "m/g/raster/pel_fmt.h"

#include <algorithm>

namespace orvex::g {

std::uint32_t convert_pixel(const std::uint8_t* src, int source_kind, int target_kind) {
    // Stays the result if with_colour_format does not call the lambda for the source kind.
    std::uint32_t result = 0;
    with_colour_format(source_kind, [&](auto tag) {
        using S = typename decltype(tag)::type;
        result = convert_pixel<S>(src, target_kind);
    });
    return result;
}

Palette::Palette(int entry_kind, unsigned count, const std::uint8_t* entries)
    : entry_kind_(entry_kind), count_(count) {
    // The entries are copied; a null pointer gives a palette of count zeroed entries.
    const std::size_t n = std::size_t(count) * std::size_t(pel_size(entry_kind));
    if (n != 0 && entries)
        entries_.assign(entries, entries + n);
    else
        entries_.assign(n, 0);
}

Palette::Palette(const Palette& other) { *this = other; }

Palette& Palette::operator=(const Palette& other) {
    if (this == &other)
        return *this;
    entries_.clear();
    entry_kind_ = other.entry_kind_;
    count_ = other.count_;
    const std::size_t n = std::size_t(count_) * std::size_t(pel_size(entry_kind_));
    entries_.assign(other.entries_.begin(),
                    other.entries_.begin() + std::min(n, other.entries_.size()));
    // Pads with zeros, so that every index below count_ has its bytes. The converted cache is
    // dropped rather than copied, which ends pointers handed out by entries_as.
    entries_.resize(n, 0);
    cache_.clear();
    cache_kind_ = 0;
    return *this;
}

void Palette::rgb(std::uint8_t out[4], int index) const {
    if (index < 0 || unsigned(index) >= count_ ||
        (entry_kind_ != kind_rgbx8888 && entry_kind_ != kind_rgba8888)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Entries lie in memory as blue, green, red, and out receives red first. For kind_rgbx8888
    // out[3] keeps the caller's value.
    const std::uint8_t* e = entries_.data() + std::size_t(index) * 4;
    out[0] = e[2];
    out[1] = e[1];
    out[2] = e[0];
    if (entry_kind_ == kind_rgba8888)
        out[3] = e[3];
}

// The returned pointer leads into cache_ and holds until a call with a different kind or an
// assignment. A cache_kind_ of 0 marks an empty cache.
const std::uint8_t* Palette::entries_as(int kind) {
    if (cache_kind_ != 0 && cache_kind_ == kind)
        return cache_.data();
    cache_.clear();
    cache_kind_ = 0;
    const int size = pel_size(kind);
    std::vector<std::uint8_t> built(std::size_t(count_) * std::size_t(size), 0);
    const int entry_size = pel_size(entry_kind_);
    for (unsigned i = 0; i < count_; ++i) {
        const std::uint32_t v = convert_pixel(entries_.data() + std::size_t(i) * entry_size, entry_kind_, kind);
        // Stores the value lowest byte first: 0xF81F in a 2-byte format becomes 1F, F8.
        for (int b = 0; b < size; ++b)
            built[std::size_t(i) * size + b] = std::uint8_t(v >> (8 * b));
    }
    cache_ = std::move(built);
    cache_kind_ = kind;
    return cache_.data();
}

std::uint32_t Palette::entry_as(unsigned index, int target_kind) const {
    if (index >= count_)
        return 0;
    return convert_pixel(entries_.data() + std::size_t(index) * pel_size(entry_kind_), entry_kind_, target_kind);
}

int Palette::nearest_index(const std::uint32_t* colour) const {
    if (count_ == 0)
        return 0;
    const int cb = int(*colour & 0xFF), cg = int((*colour >> 8) & 0xFF), cr = int((*colour >> 16) & 0xFF);
    int best = 0;
    // Only squared distances below 10000 can win; when no entry is that near, the answer is index
    // 0. Equal distances keep the lower index.
    int best_distance = 10000;
    for (unsigned i = 0; i < count_; ++i) {
        const std::uint32_t e = entry_as(i, kind_rgbx8888);
        const int db = int(e & 0xFF) - cb, dg = int((e >> 8) & 0xFF) - cg, dr = int((e >> 16) & 0xFF) - cr;
        const int d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return int(i);
        if (d < best_distance) {
            best_distance = d;
            best = int(i);
        }
    }
    return best;
}

PelFmt::PelFmt(const PelFmt& other) { *this = other; }

PelFmt& PelFmt::operator=(const PelFmt& other) {
    if (this == &other)
        return *this;
    // The copy is made before the old palette goes, so a throwing allocation leaves this object
    // unchanged. The copy constructor comes here too, so drop_palette must find its fields
    // initialised.
    Palette* copy = other.palette_ ? new Palette(*other.palette_) : nullptr;
    drop_palette();
    kind_ = other.kind_;
    palette_ = copy;
    owns_palette_ = copy ? 1 : 0;
    return *this;
}

PelFmt::~PelFmt() { drop_palette(); }

void PelFmt::drop_palette() {
    // A palette that is not owned is only forgotten. Clearing both fields lets this run again
    // without a second delete.
    if (owns_palette_)
        delete palette_;
    palette_ = nullptr;
    owns_palette_ = 0;
}

std::uint32_t PelFmt::convert(std::uint32_t value, int target_kind) const {
    // With a palette the value is an index, and one beyond its end gives 0.
    if (palette_)
        return palette_->entry_as(value, target_kind);
    std::uint8_t buf[4];
    for (int b = 0; b < 4; ++b)
        buf[b] = std::uint8_t(value >> (8 * b));
    return convert_pixel(buf, kind_, target_kind);
}

// Runs the opposite way to convert: an 8888 colour goes in, and this format's pixel value or
// nearest palette index comes out.
std::uint32_t PelFmt::encode(const std::uint32_t* colour) const {
    if (palette_)
        return std::uint32_t(palette_->nearest_index(colour));
    std::uint8_t buf[4];
    for (int b = 0; b < 4; ++b)
        buf[b] = std::uint8_t(*colour >> (8 * b));
    return convert_pixel<Rgba8888>(buf, kind_);
}

}  // namespace orvex::g
