// VP8 videos in IVF files: opened as the video image opens a clip, every frame
// read and copied into a picture of the stream's size.
#include "fuzz_support.h"

#include "d3d/framework/VP8VideoImage.h"
#include "vp8_clip.h"

#include <sexy/MemoryImage.h>

#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        bv::fuzz::scratch_file("input.ivf", std::string_view(reinterpret_cast<const char*>(data), size));
    Sexy::VP8Stream stream;
    try {
        stream.open(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    BV_FUZZ_CHECK(std::isfinite(stream.frame_duration()) && stream.frame_duration() > 0.0f);
    BV_FUZZ_CHECK(std::isfinite(stream.total_duration()) && stream.total_duration() >= 0.0f);
    // The header's size is the caller's picture size; a huge one is not a
    // reader fault, so only sizes a game would use get a picture.
    const int width = stream.width(), height = stream.height();
    const bool copy = width > 0 && height > 0 && width <= 1024 && height <= 1024;
    Sexy::MemoryImage picture;
    if (copy) picture.Create(width, height);
    for (int frame = 0; frame < 200 && stream.read_frame(); ++frame)
        if (copy) stream.copy_frame(&picture);
    stream.close();
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    vp8clip::Clip plain;
    plain.frames = 3;
    plain.width = 32;
    plain.height = 16;
    write_seed(folder, "three_frames.ivf", vp8clip::encode(plain));
    vp8clip::Clip stamped = plain;
    stamped.ms_stamps = true;
    stamped.width = 17;
    write_seed(folder, "ms_stamps_odd_width.ivf", vp8clip::encode(stamped));
}
