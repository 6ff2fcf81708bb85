// JPEG through libjpeg. Its errors long-jump back into the function that
// set the jump buffer, so no object with a destructor lives across setjmp:
// the buffers are owned by the caller's frame.

#include "Codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace ImageLib {
namespace {

// Progressive files may carry huge numbers of scans that each cost a pass
// over the whole picture; real pictures have a handful.
constexpr int kMaxScans = 256;

// mgr must stay the first member: the handlers get only a jpeg_error_mgr pointer and cast it back
// to the whole struct.
struct ErrorManager {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler never returns. The text is formatted before the jump, because
// the codec object is destroyed at the landing point.
void on_error(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

void on_message(j_common_ptr, int) {} // warnings are not printed

// libjpeg calls this again and again while it works, also while it takes in the scans of a
// progressive file, so the limit bites before all of them are processed. Scan 256 passes and scan
// 257 stops the decode.
void on_progress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (info->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(err->message, sizeof err->message, "too many progressive scans");
        longjmp(err->jump, 1);
    }
}

void install_errors(ErrorManager& err) {
    // Fills in the whole default handler table, so the two overrides must come after it.
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = on_message;
    err.message[0] = 0;
}

// Decodes into image, which the caller has sized after the header was read.
// Returns false with err.message set on failure.
bool decode(const uint8_t* data, size_t size, ErrorManager& err, jpeg_decompress_struct& info,
            jpeg_progress_mgr& progress, Image* volatile& image, std::vector<uint8_t>& row) {
    // setjmp returns 0 when first called and 1 when a handler jumps back, so all later libjpeg
    // errors end up in this branch. The picture, if already made, is left for the caller to free.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Memory limit and progress hook are set after jpeg_create_decompress, which resets the struct
    // and sets up its memory manager.
    info.mem->max_memory_to_use = long(kMaxImageBytes) * 2;
    progress.progress_monitor = on_progress;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these files are read as CMYK
    // and converted by hand below. Other files come out directly as BGRA with opaque alpha.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    if (!SizeAllowed(info.image_width, info.image_height)) {
        std::snprintf(err.message, sizeof err.message, "JPEG size out of bounds");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Ownership goes into the caller's raw pointer at once, since a long jump would skip the
    // destructor of an ImagePtr held here.
    image = MakeImage(info.image_width, info.image_height).release();
    if (!image) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (cmyk) row.resize(size_t(image->mWidth) * 4);
    while (info.output_scanline < info.output_height) {
        // The target row is worked out before the read, because jpeg_read_scanlines advances
        // output_scanline.
        uint32_t* out = image->mBits + size_t(info.output_scanline) * size_t(image->mWidth);
        JSAMPROW rows[1] = {cmyk ? row.data() : reinterpret_cast<JSAMPROW>(out)};
        jpeg_read_scanlines(&info, rows, 1);
        if (cmyk) {
            // Adobe writes inverted CMYK; both kinds become RGB = (1 - C)(1 - K) etc.
            const bool inverted = info.saw_Adobe_marker;
            for (int x = 0; x < image->mWidth; ++x) {
                int c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
                // After this step 255 means no ink in both kinds, so a plain product gives the
                // colour.
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                // Adding 127 rounds to the nearest value. Plain C = 0, K = 127 becomes 255 and
                // 128, and (255 * 128 + 127) / 255 gives red 128.
                uint32_t r = uint32_t(c * k + 127) / 255, g = uint32_t(m * k + 127) / 255,
                         b = uint32_t(y * k + 127) / 255;
                out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool encode(const uint32_t* bits, int width, int height, int pitchBytes, int quality,
            ErrorManager& err, jpeg_compress_struct& info, unsigned char*& buffer,
            unsigned long& size) {
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so
    // jpeg_set_quality must follow.
    jpeg_set_defaults(&info);
    // Quality is clamped to 0..100, so -5 acts as 0 and 250 as 100. TRUE keeps the quantisation
    // tables within baseline JPEG's 8-bit range.
    jpeg_set_quality(&info, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Steps by the pitch, not the width: with width 10 and pitch 48 the 8 padding bytes of
        // each row are skipped.
        const auto* src = reinterpret_cast<const uint8_t*>(bits) +
                          size_t(info.next_scanline) * size_t(pitchBytes);
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(src)};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out the last bytes and stores the final buffer and size, which aren't meaningful
    // before this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

ImagePtr DecodeJPEG(const uint8_t* data, size_t size) {
    if (!data || size == 0) return detail::Fail("empty JPEG");
    ErrorManager err;
    install_errors(err);
    jpeg_decompress_struct info;
    // Cleared so that the destroy call finds no memory manager if creation itself fails. The error
    // manager is attached before creation for the same reason: creation can already report errors.
    std::memset(&info, 0, sizeof info);
    info.err = &err.mgr;
    jpeg_progress_mgr progress{};
    // Assigned after setjmp and read after a possible long jump; volatile keeps the latest value
    // from being lost in a register.
    Image* volatile raw = nullptr;
    std::vector<uint8_t> row;
    const bool ok = decode(data, size, err, info, progress, raw, row);
    // Wrapped before ok is tested, so a half-decoded picture is freed on failure.
    ImagePtr image(raw);
    if (!ok) return detail::Fail(std::string("bad JPEG: ") + err.message);
    detail::ClearError();
    return image;
}

bool EncodeJPEG(const uint32_t* bits, int width, int height, int pitchBytes, int quality,
                std::string& out) {
    out.clear();
    if (!detail::WritableArgs(bits, width, height, pitchBytes)) return false;
    ErrorManager err;
    install_errors(err);
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    info.err = &err.mgr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encode(bits, width, height, pitchBytes, quality, err, info, buffer, size);
    // The bytes are copied out first; the buffer was allocated by libjpeg with malloc, hence free
    // and not delete.
    if (ok) out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    if (!ok) detail::Fail(std::string("JPEG write failed: ") + err.message);
    return ok;
}

} // namespace ImageLib
