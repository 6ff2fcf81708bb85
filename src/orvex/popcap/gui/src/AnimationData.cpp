/*
 * Builds tables of animation frames, each a source rectangle with an offset, either by cutting a
 * picture into equal cells or by reading a binary file. save writes the layout that load reads: a
 * lead byte, a count, fixed-size records and the frame size. load checks the length first and
 * replaces the table at the very end.
 */
#include "orvex/popcap/AnimationData.h"

#include "orvex/popcap/xml/XmlText.h"

#include <m/file_system.h>
#include <m/log.h>

#include <sexy/Image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvex::popcap {

namespace {

// A count field with this value means that the real count is in the next four bytes.
constexpr std::uint32_t count_escape = 0xFFFFFFFEu;
// One lead byte and six 32-bit fields: 1 + 6 * 4 = 25.
constexpr std::size_t record_size = 25;

LogChannel& animation_channel() {
    static LogChannel channel("animations", log_warning);
    return channel;
}

// Little-endian fields of a byte buffer; every read checks the bytes left.
class ByteReader {
public:
    explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}
    // Cannot wrap below zero, because skip and u32 move at_ only after checking that enough bytes
    // are left.
    std::size_t left() const { return bytes_.size() - at_; }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        at_ += n;
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        // Runs from the highest byte down: the bytes 01 02 00 00 give 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += 4;
        return true;
    }
    bool i32(int& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        // Keeps the bit pattern, so FF FF FF FF reads as -1 and negative offsets survive a save
        // and a load.
        v = static_cast<int>(u);
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

const AnimationFrame& AnimationTable::frame(int index) const {
    if (index >= 0 && index < static_cast<int>(frames_.size())) return frames_[static_cast<std::size_t>(index)];
    // An index out of range gets a zero frame. It is static so that the returned reference stays
    // valid, and it is shared by such calls.
    static AnimationFrame zero;
    zero = AnimationFrame();
    return zero;
}

AnimationRegularData::AnimationRegularData(const Sexy::Image* image) {
    if (image) build(image->GetWidth(), image->GetHeight(), image->mNumCols, image->mNumRows);
}

AnimationRegularData::AnimationRegularData(std::pair<int, int> image_size, std::pair<int, int> cell_grid) {
    build(image_size.first, image_size.second, cell_grid.first, cell_grid.second);
}

void AnimationRegularData::build(int width, int height, int columns, int rows) {
    frames_.clear();
    // An empty grid gives an empty table.
    if (columns <= 0 || rows <= 0) {
        frame_size_ = {0, 0};
        return;
    }
    // A grid finer than the picture (damaged cols or rows) is cut to one
    // cell per pixel: its table would otherwise be as large as the product.
    if (columns > std::max(width, 1) || rows > std::max(height, 1)) {
        ORVEX_LOG(animation_channel()) << "a grid of " << columns << " x " << rows << " cells on a picture of "
                                       << width << " x " << height << " is cut to the picture's pixels"
                                       << std::endl;
        // For example, 100 columns on a picture 64 pixels wide become 64 columns of one pixel
        // each. The lower bound of 1 keeps the divisions below from dividing by zero when the
        // picture is empty.
        columns = std::min(columns, std::max(width, 1));
        rows = std::min(rows, std::max(height, 1));
    }
    // The division rounds down: 100 pixels in 3 columns give cells of 33, and the last pixel
    // column belongs to no frame.
    const int fw = width / columns, fh = height / rows;
    frame_size_ = {fw, fh};
    frames_.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Frames are numbered down each column first. With 3 rows, index 4 is column 1, row 1.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            frames_.push_back({{0, 0}, math::Rect2(c * fw, r * fh, (c + 1) * fw, (r + 1) * fh)});
}

bool AnimationOptimizedData::load(const std::string& path) {
    std::string bytes;
    if (!xml::read_pak_file(path, bytes)) return false;
    ByteReader in(bytes);
    std::uint32_t count = 0;
    // The lead byte is skipped whatever its value.
    if (!in.skip(1) || !in.u32(count)) return false;
    if (count == count_escape && !in.u32(count)) return false;
    // The records and the frame size must all be there before anything is reserved.
    if (count > (in.left() >= 8 ? (in.left() - 8) / record_size : 0) || in.left() < 8) return false;
    std::vector<AnimationFrame> frames;
    frames.reserve(count);
    // The length check above covers the reads in this loop and the two after it, so their results
    // are not tested. With 58 bytes left it allows (58 - 8) / 25 = 2 records; dividing the bytes
    // left, and not multiplying the count, keeps a huge count from overflowing.
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimationFrame f;
        in.skip(1);
        in.i32(f.source.left);
        in.i32(f.source.top);
        in.i32(f.source.right);
        in.i32(f.source.bottom);
        in.i32(f.offset.x);
        in.i32(f.offset.y);
        frames.push_back(f);
    }
    int width = 0, height = 0;
    in.i32(width);
    in.i32(height);
    // The members change only here, so a failed load leaves the previous table in place.
    frames_ = std::move(frames);
    frame_size_ = {width, height};
    return true;
}

bool AnimationOptimizedData::save(const std::string& path) const {
    std::string out;
    out.push_back('\0');
    // The count is written directly, without the escape form. An empty table gives 1 + 4 + 8 = 13
    // bytes.
    put_u32(out, static_cast<std::uint32_t>(frames_.size()));
    for (const AnimationFrame& f : frames_) {
        out.push_back('\0');
        for (int v : {f.source.left, f.source.top, f.source.right, f.source.bottom, f.offset.x, f.offset.y})
            put_u32(out, static_cast<std::uint32_t>(v));
    }
    put_u32(out, static_cast<std::uint32_t>(frame_size_.width));
    put_u32(out, static_cast<std::uint32_t>(frame_size_.height));
    return replace_file(path, out);
}

} // namespace orvex::popcap
