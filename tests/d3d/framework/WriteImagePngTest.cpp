#include "d3d/framework/ImageFiles.h"

#include "sexy/MemoryImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// An image whose lock hands out rows wider than the picture, as a padded
// read-back surface does, or no pixels at all.
class PaddedImage : public Sexy::Image {
public:
    // Padding keeps the 0xDEADBEEF fill, so a writer that ignores the pitch puts visibly wrong
    // pixels into the file.
    PaddedImage(int w, int h, int pitchPixels, bool noPixels = false)
        : mPitchPixels(pitchPixels), mNoPixels(noPixels),
          mStore(size_t(pitchPixels * h), 0xDEADBEEF) {
        mWidth = w;
        mHeight = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) mStore[size_t(y * pitchPixels + x)] = pixel(x, y);
    }
    static uint32_t pixel(int x, int y) { return 0x80000000u | uint32_t(x * 30) << 16 | uint32_t(y * 60); }

    void do_lock(Lock& lock, const Sexy::Rect& rect, int) override {
        lock.mRect = rect;
        // The lock's pixel pointer is left unset, which is how the writer learns that there is
        // nothing to write.
        if (mNoPixels) return;
        lock.mBits = mStore.data() + rect.mY * mPitchPixels + rect.mX;
        // The pitch is in bytes: 9 pixels make 36, against 20 for the 5 visible ones.
        lock.mPitch = mPitchPixels * 4;
    }
    void do_unlock(Lock&) override { ++unlocks; }

    int unlocks = 0;

private:
    int mPitchPixels;
    bool mNoPixels;
    std::vector<uint32_t> mStore;
};

class WriteImagePng : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bv_write_image_png_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(WriteImagePng, MemoryImageRoundTripCreatesFolders) {
    Sexy::MemoryImage image(3, 2);
    // Low and zero alpha values are included because the colours must survive unscaled by alpha.
    const uint32_t px[6] = {0xFF0000FF, 0x8000FF00, 0x00000000, 0xFFFFFFFF, 0x7F123456, 0x01020304};
    image.SetBits(px, 3, 2);
    const std::string path = (dir_ / "a" / "b" / "shot.png").string();
    ASSERT_TRUE(ImageLib::write_image_png(image, path));
    ImageLib::ImagePtr back = ImageLib::GetPNGImage(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<uint32_t>(back->mBits, back->mBits + 6), std::vector<uint32_t>(px, px + 6));
}

TEST_F(WriteImagePng, PaddedLockIsNotSheared) {
    PaddedImage image(5, 3, 9);
    const std::string path = (dir_ / "padded.png").string();
    ASSERT_TRUE(ImageLib::write_image_png(image, path));
    // The lock has to be released exactly once.
    EXPECT_EQ(image.unlocks, 1);
    ImageLib::ImagePtr back = ImageLib::GetPNGImage(path);
    ASSERT_TRUE(back);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back->mBits[y * 5 + x], PaddedImage::pixel(x, y));
}

TEST_F(WriteImagePng, ImageWithoutPixelsWritesNothing) {
    PaddedImage image(4, 4, 4, true);
    const std::string path = (dir_ / "none.png").string();
    EXPECT_FALSE(ImageLib::write_image_png(image, path));
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
