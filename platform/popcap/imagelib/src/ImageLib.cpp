/*
 * Holds what the codecs share: the size limits, the pixel buffer's ownership, the error text and
 * the paths between files and memory. A load reads the whole file, hands the bytes to one decoder
 * and puts the path in front of any error. A write encodes completely in memory and touches the
 * disk only when that worked. Errors are kept per thread, while the load settings are process-wide
 * atomics.
 */
#include "Codec.h"

#include <m/file_system.h>

#include "sexy/FileHooks.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

namespace ImageLib {
namespace {

std::atomic<bool> g_auto_alpha{true};
std::atomic<uint32_t> g_compose_color{0xFFFFFF};
std::atomic<PictureLoader> g_picture_loader{nullptr};

// LastError returns a reference to this string, so a caller that wants to keep the text must copy
// it before the thread's next operation changes it.
std::string& error_text() {
    thread_local std::string text;
    return text;
}

} // namespace

bool SizeAllowed(int64_t width, int64_t height) {
    // The order matters: the sign and side tests come first, so the product is taken only of
    // positive, bounded numbers. A negative side cast to unsigned would be huge.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           uint64_t(width) * uint64_t(height) * 4 <= kMaxImageBytes;
}

Image::Image(int width, int height) {
    if (!SizeAllowed(width, height)) return;
    // One word more than the pixels is allocated, so 4x3 takes 13 words; the parentheses zero them
    // all. A refused size returns before this and allocates nothing.
    mBits = new uint32_t[size_t(width) * size_t(height) + 1]();
    mWidth = width;
    mHeight = height;
}

Image::~Image() { delete[] mBits; }

// The caller becomes the owner and must free the array with delete[]. The size drops to 0x0 along
// with the pointer, so the two stay in step.
uint32_t* Image::ReleaseBits() {
    uint32_t* bits = mBits;
    mBits = nullptr;
    mWidth = mHeight = 0;
    return bits;
}

// Takes 64-bit sizes so that a decoder's unsigned values are checked before they are narrowed to
// int. Unlike the sized constructor, it turns failed allocation into null plus an error. With
// zeroed false the words hold garbage until the caller writes them.
ImagePtr MakeImage(int64_t width, int64_t height, bool zeroed) {
    if (!SizeAllowed(width, height)) {
        detail::Fail("picture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " out of bounds");
        return nullptr;
    }
    ImagePtr image(new (std::nothrow) Image());
    if (!image) return detail::Fail("out of memory");
    const size_t words = size_t(width) * size_t(height) + 1;
    image->mBits = zeroed ? new (std::nothrow) uint32_t[words]() : new (std::nothrow) uint32_t[words];
    if (!image->mBits) return detail::Fail("out of memory");
    image->mWidth = int(width);
    image->mHeight = int(height);
    return image;
}

bool AutoLoadAlpha() { return g_auto_alpha.load(); }
void SetAutoLoadAlpha(bool on) { g_auto_alpha.store(on); }
uint32_t AlphaComposeColor() { return g_compose_color.load(); }
// Only the low 24 bits are kept: 0x80FF0000 is stored as 0xFF0000.
void SetAlphaComposeColor(uint32_t rgb) { g_compose_color.store(rgb & 0xFFFFFF); }
void SetPictureLoader(PictureLoader loader) { g_picture_loader.store(loader); }
PictureLoader GetPictureLoader() { return g_picture_loader.load(); }

const std::string& LastError() { return error_text(); }

ImagePtr GetPNGImage(const std::string& path) { return detail::LoadWith(path, DecodePNG); }
ImagePtr GetJPEGImage(const std::string& path) { return detail::LoadWith(path, DecodeJPEG); }
ImagePtr GetGIFImage(const std::string& path) { return detail::LoadWith(path, DecodeGIF); }
ImagePtr GetTGAImage(const std::string& path) { return detail::LoadWith(path, DecodeTGA); }
ImagePtr GetWebPImage(const std::string& path) { return detail::LoadWith(path, DecodeWebP); }

bool WritePNGImage(const std::string& path, const Image& image) {
    // A pitch of 0 stands for rows without padding; WritableArgs turns it into width * 4.
    return WritePNGImage(path, image.mBits, image.mWidth, image.mHeight, 0);
}

bool WriteJPEGImage(const std::string& path, const Image& image, int quality) {
    return WriteJPEGImage(path, image.mBits, image.mWidth, image.mHeight, 0, quality);
}

bool WritePNGImage(const std::string& path, const uint32_t* bits, int width, int height,
                   int pitchBytes) {
    std::string bytes;
    // If encoding fails, && skips the write and a file already at this path is left alone.
    return EncodePNG(bits, width, height, pitchBytes, bytes) &&
           detail::WriteFileBytes(path, bytes);
}

bool WriteJPEGImage(const std::string& path, const uint32_t* bits, int width, int height,
                    int pitchBytes, int quality) {
    std::string bytes;
    return EncodeJPEG(bits, width, height, pitchBytes, quality, bytes) &&
           detail::WriteFileBytes(path, bytes);
}

namespace detail {

std::nullptr_t Fail(const std::string& why) {
    error_text() = why;
    return nullptr;
}

void ClearError() { error_text().clear(); }

ImagePtr LoadWith(const std::string& path, Decoder decode) {
    std::vector<uint8_t> bytes;
    if (!Sexy::ReadWholeFile(path, bytes, kMaxFileBytes))
        return Fail("can't read " + path);
    ImagePtr image = decode(bytes.data(), bytes.size());
    // The decoder's own reason is kept: "not a GIF file" becomes "a.gif: not a GIF file".
    if (!image) error_text() = path + ": " + error_text();
    return image;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Crash-safe: an existing picture stays whole until the new one is on disk.
    if (orvex::replace_file(path, bytes)) return true;
    Fail("can't write " + path);
    return false;
}

// pitchBytes is read and written: callers must go on with the value it holds afterwards.
bool WritableArgs(const uint32_t* bits, int width, int height, int& pitchBytes) {
    if (!bits || !SizeAllowed(width, height)) {
        Fail("nothing to write");
        return false;
    }
    if (pitchBytes == 0) pitchBytes = width * 4;
    // For width 10, a pitch of 40 or 48 passes; 36 and negative values are too short, and 42 would
    // split a 4-byte pixel between rows.
    if (pitchBytes < width * 4 || pitchBytes % 4 != 0) {
        Fail("row pitch " + std::to_string(pitchBytes) + " too small for width " +
             std::to_string(width));
        return false;
    }
    ClearError();
    return true;
}

} // namespace detail
} // namespace ImageLib
