#pragma once
// The framework's image loader: decoders and writers over plain 32-bit
// 0xAARRGGBB pixels. Files are read through the package file hooks
// (sexy/FileHooks.h) and treated as untrusted: every decoder bounds the
// picture size and fails cleanly on truncated or damaged data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// Largest side and largest pixel buffer a decoder will allocate.
constexpr int kMaxImageSide = 16384;
constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;
// Largest file a loader reads into memory.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

// True when a width x height picture fits the limits above.
bool SizeAllowed(int64_t width, int64_t height);

// A decoded picture: width x height pixels, rows top-down, no padding.
class Image {
public:
    int mWidth = 0;
    int mHeight = 0;
    // Owned, new[]-allocated, one word longer than the pixels: a memory
    // image takes the buffer over whole (MemoryImage::TakeBits).
    uint32_t* mBits = nullptr;

    Image() = default;
    // Zeroed storage of width x height pixels; both must pass SizeAllowed.
    Image(int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits; }
    const uint32_t* GetBits() const { return mBits; }
    size_t PixelCount() const { return size_t(mWidth) * size_t(mHeight); }
    // Gives up the buffer (PixelCount() + 1 words); the picture is left empty.
    uint32_t* ReleaseBits();
};

using ImagePtr = std::unique_ptr<Image>;

// Makes a zeroed picture, or null when the size is out of bounds; a decoder
// that writes every pixel asks for one whose pixels are not set.
ImagePtr MakeImage(int64_t width, int64_t height, bool zeroed = true);

// Process-wide loader settings. Automatic alpha: look for separate alpha
// pictures (true by default). Alpha compose colour: the RGB given to a
// picture that exists only as an alpha picture (0xFFFFFF by default).
bool AutoLoadAlpha();
void SetAutoLoadAlpha(bool on);
uint32_t AlphaComposeColor();
void SetAlphaComposeColor(uint32_t rgb);

// Loading a picture by the name a data file gives it (a font's sheet, say).
// The layer that owns image files (their extension order and separate alpha
// pictures) installs its loader at start-up; until then nothing loads by
// name. Null clears it.
using PictureLoader = ImagePtr (*)(const std::string& name);
void SetPictureLoader(PictureLoader loader);
PictureLoader GetPictureLoader();

// Why the last decode or write of this thread failed (empty after success).
const std::string& LastError();

// Decoders over bytes in memory; null on any failure.
ImagePtr DecodePNG(const uint8_t* data, size_t size);
ImagePtr DecodeJPEG(const uint8_t* data, size_t size);
ImagePtr DecodeGIF(const uint8_t* data, size_t size);  // first frame
ImagePtr DecodeTGA(const uint8_t* data, size_t size);
ImagePtr DecodeWebP(const uint8_t* data, size_t size);

// Loaders: read the whole file through the file hooks, then decode.
ImagePtr GetPNGImage(const std::string& path);
ImagePtr GetJPEGImage(const std::string& path);
ImagePtr GetGIFImage(const std::string& path);
ImagePtr GetTGAImage(const std::string& path);
ImagePtr GetWebPImage(const std::string& path);

// Writers to a disk file. pitchBytes is the distance between rows in bytes
// (0 means width x 4); it must be at least width x 4.
bool WritePNGImage(const std::string& path, const uint32_t* bits, int width, int height,
                   int pitchBytes = 0);
bool WritePNGImage(const std::string& path, const Image& image);
// quality 0..100.
bool WriteJPEGImage(const std::string& path, const uint32_t* bits, int width, int height,
                    int pitchBytes, int quality);
bool WriteJPEGImage(const std::string& path, const Image& image, int quality);

// Encoders to memory, for callers that store pictures elsewhere.
bool EncodePNG(const uint32_t* bits, int width, int height, int pitchBytes,
               std::string& out);
bool EncodeJPEG(const uint32_t* bits, int width, int height, int pitchBytes, int quality,
                std::string& out);

} // namespace ImageLib
